#include "platform/gui/Sound.h"

#include "platform/core/Log.h"

#include <QApplication>
#include <QAudioDevice>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

namespace {

    std::function<void(const QString&, unsigned)>& hook()
    {
        static std::function<void(const QString&, unsigned)> h;
        return h;
    }

    // A wave file starts "RIFF", four bytes of length, then "WAVE".
    bool looksLikeWave(const QString& fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray head = file.read(12);
        return head.size() == 12 && head.startsWith("RIFF") && head.endsWith("WAVE");
    }

    void beepInstead(const QString& fileName, const char* reason)
    {
        qCWarning(lcTavel).nospace() << "Cannot play sound " << fileName << ": " << reason;
        QApplication::beep();
    }

    // One effect for the whole run, so a new page sound cuts the previous one short.
    QSoundEffect* effect()
    {
        static QSoundEffect* e = [] {
            auto* created = new QSoundEffect(QCoreApplication::instance());
            // The file is read in the background: a failure shows only later, as a status.
            QObject::connect(created, &QSoundEffect::statusChanged, created, [created] {
                if (created->status() == QSoundEffect::Error)
                    beepInstead(created->source().toLocalFile(), "unreadable wave");
            });
            return created;
        }();
        return e;
    }

    // The user's input waits meanwhile, as it would behind a blocking call.
    void waitUntilSilent(QSoundEffect* sound)
    {
        const auto silent = [sound] { return !sound->isPlaying() || sound->status() == QSoundEffect::Error; };
        if (silent())
            return;
        QEventLoop loop;
        const auto quitWhenSilent = [&silent, &loop] {
            if (silent())
                loop.quit();
        };
        QObject::connect(sound, &QSoundEffect::playingChanged, &loop, quitWhenSilent);
        QObject::connect(sound, &QSoundEffect::statusChanged, &loop, quitWhenSilent);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

} // namespace

void playSound(const QString& fileName, unsigned flags)
{
    if (hook()) {
        hook()(fileName, flags);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (fileName.isEmpty() || !looksLikeWave(fileName)) {
        beepInstead(fileName, "no wave file");
        return;
    }
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        beepInstead(fileName, "no audio output");
        return;
    }
    QSoundEffect* sound = effect();
    sound->stop();
    const QUrl source = QUrl::fromLocalFile(fileName);
    // A file that failed to load is read again: it may have been replaced since.
    if (sound->status() == QSoundEffect::Error)
        sound->setSource(QUrl());
    if (sound->source() != source)
        sound->setSource(source);
    sound->play();
    if (!(flags & SoundAsync))
        waitUntilSilent(sound);
}

void setSoundHook(std::function<void(const QString& fileName, unsigned flags)> h)
{
    hook() = std::move(h);
}

} // namespace platform
