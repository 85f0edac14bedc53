// The page-turn sound: a sheet lifted (crinkle), swept through the air (band-passed
// noise whose centre rises and falls) and laid down (a soft low flap), then digital
// silence, because the player cuts off the last moments of a short sound.
#include "Art.h"
#include "Painting.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace artgen {
namespace {

    constexpr int kSampleRate = 22050;
    constexpr double kSoundSeconds = 0.42;
    constexpr double kSilenceSeconds = 0.30;

    // Chamberlin state-variable filter; band-pass output.
    class BandPass {
    public:
        double process(double input, double centreHz, double damping)
        {
            const double f = 2.0 * std::sin(std::numbers::pi * centreHz / kSampleRate);
            m_low += f * m_band;
            const double high = input - m_low - damping * m_band;
            m_band += f * high;
            return m_band;
        }

    private:
        double m_low = 0;
        double m_band = 0;
    };

    class LowPass {
    public:
        double process(double input, double cutoffHz)
        {
            const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / kSampleRate);
            m_state += a * (input - m_state);
            return m_state;
        }

    private:
        double m_state = 0;
    };

    double envelope(double t, double attack, double release, double end)
    {
        if (t < 0 || t > end)
            return 0;
        if (t < attack)
            return std::sin(0.5 * std::numbers::pi * t / attack);
        if (t > end - release)
            return std::pow(std::cos(0.5 * std::numbers::pi * (t - (end - release)) / release), 2);
        return 1;
    }

    std::vector<double> synthesise()
    {
        const int count = int(kSoundSeconds * kSampleRate);
        std::vector<double> out(size_t(count), 0.0);
        Random random(0x5eed1998u);

        BandPass swoosh;
        BandPass crinkleTone;
        LowPass flapFilter;
        double grain = 0; // decaying amplitude of the current crinkle grain
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / kSampleRate;
            const double noise = random.signedUnit();

            // The sweep: centre from 1.4 kHz up to 4.2 kHz at the middle of the turn and back.
            const double phase = std::clamp(t / 0.34, 0.0, 1.0);
            const double centre = 1400 + 2800 * std::sin(std::numbers::pi * phase);
            const double sweep = swoosh.process(noise, centre, 1.1) * envelope(t, 0.05, 0.16, 0.36)
                * (0.55 + 0.45 * std::sin(std::numbers::pi * phase));

            // Crinkles: short grains, dense while the sheet leaves the pad and as it lands.
            const double density
                = 0.0025 + 0.02 * std::exp(-t / 0.05) + 0.012 * std::exp(-std::pow((t - 0.31) / 0.03, 2));
            if (random.uniform() < density)
                grain = 0.4 + 0.6 * random.uniform();
            grain *= 0.985;
            const double crinkle = crinkleTone.process(noise * grain, 5200, 0.6) * 0.7;

            // The sheet lands: a dull, short puff.
            const double flap = flapFilter.process(noise, 320) * 5.0 * envelope(t - 0.30, 0.008, 0.07, 0.085);

            out[size_t(i)] = sweep + crinkle + flap;
        }

        double peak = 0;
        for (double v : out)
            peak = std::max(peak, std::abs(v));
        const double gain = peak > 0 ? 0.7 / peak : 0;
        const int fade = kSampleRate / 100;
        for (int i = 0; i < count; ++i) {
            out[size_t(i)] *= gain;
            if (i >= count - fade)
                out[size_t(i)] *= double(count - 1 - i) / fade; // ends exactly on zero
        }
        return out;
    }

} // namespace

void writePaperSound(const QString& resourcesDir)
{
    const std::vector<double> sound = synthesise();
    const int silence = int(kSilenceSeconds * kSampleRate);
    const quint32 frames = quint32(sound.size()) + quint32(silence);
    const quint32 dataBytes = frames * 2;

    const QString path = resourcesDir + QStringLiteral("/sound/paper.wav");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kSampleRate) << quint32(kSampleRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (double v : sound)
        out << qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    for (int i = 0; i < silence; ++i)
        out << qint16(0);
    if (out.status() != QDataStream::Ok || !file.flush()) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s (%u samples, %.2f s)\n", qPrintable(path), frames, double(frames) / kSampleRate);
}

} // namespace artgen
