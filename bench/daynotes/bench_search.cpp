// The find window's search and the export, on a folder of ten years of notes: 4,000 day files,
// about 20 MB. The search is measured against `grep -ril` over the same folder in the same run,
// round by round, the one or the other first; what counts is the median of the rounds' ratios.
// "Cold" rounds first drop the folder's file contents from the page cache (posix_fadvise; the
// folder's names stay cached, for both alike).
#include "daynotes/DayExport.h"
#include "daynotes/DayNoteFiles.h"
#include "daynotes/DaySearch.h"
#include "platform/core/TextLines.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const QDate kToday(2000, 4, 1);
const QString kRareWord = QStringLiteral("dentiste");

const QStringList kWords {"réunion", "été", "marché", "courses", "appeler", "François", "école", "pain",
    "rendez-vous", "anniversaire", "voiture", "garage", "préparer", "lettre", "banque", "médecin", "jardin",
    "fête", "crèche", "piscine", "train", "billet", "vacances", "hôtel", "réserver", "payer", "facture",
    "travail", "projet", "dîner", "déjeuner", "cinéma", "théâtre", "livre", "bibliothèque", "musée", "forêt",
    "mer", "plage", "montagne", "neige", "pluie", "soleil", "printemps", "automne", "hiver", "Noël"};

// A folder of day files from five years back to five years ahead: notes every day (about 5 KB;
// one day in ten in the older single-byte set), hour entries one day in ten, the rare word one
// day in fifty.
class NotesFolder {
public:
    NotesFolder()
    {
        QRandomGenerator random(1998);
        const QDate first = kToday.addDays(-1825);
        for (int i = 0; i < 3650; ++i) {
            const QDate day = first.addDays(i);
            const QString key = day.toString(QStringLiteral("ddMMyy"));
            QStringList lines;
            for (int l = 0; l < 63; ++l) {
                QStringList words;
                for (int w = 0; w < 11; ++w)
                    words.append(kWords.at(random.bounded(kWords.size())));
                lines.append(words.join(u' '));
            }
            if (i % 50 == 7)
                lines[random.bounded(lines.size())] += u' ' + kRareWord;
            QByteArray notes = platform::joinTextLines(lines);
            if (i % 10 == 3)
                notes = platform::encodeWindows1252(
                    lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
            write(key + QStringLiteral("N.tav"), notes);
            if (i % 10 == 0) {
                QStringList hours(daynotes::kHourCount);
                hours[3] = QStringLiteral("réunion de projet");
                hours[9] = QStringLiteral("appeler la banque");
                write(key + QStringLiteral("T.tav"), platform::joinTextLines(hours));
            }
        }
    }

    QString path() const { return m_dir.path(); }
    qint64 bytes() const { return m_bytes; }
    int files() const { return m_files; }

    // Drops the files' contents from the page cache: the next read comes from the disk.
    void evict() const
    {
        for (const QString& name : QDir(path()).entryList(QDir::Files)) {
            const int fd = ::open(QFile::encodeName(QDir(path()).filePath(name)).constData(), O_RDONLY);
            if (fd < 0)
                continue;
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

private:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(path()).filePath(name));
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
            m_bytes += bytes.size();
            ++m_files;
        }
    }

    QTemporaryDir m_dir;
    qint64 m_bytes = 0;
    int m_files = 0;
};

const NotesFolder& folder()
{
    static const NotesFolder notes;
    return notes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// grep -ril WORD FOLDER in the given locale, its output thrown away; milliseconds.
double grepMs(const char* locale)
{
    const QByteArray dir = QFile::encodeName(folder().path());
    const QByteArray word = kRareWord.toUtf8();
    const QByteArray lcAll = QByteArray("LC_ALL=") + locale;
    char* argv[] = {const_cast<char*>("grep"), const_cast<char*>("-ril"), const_cast<char*>(word.constData()),
        const_cast<char*>(dir.constData()), nullptr};
    char* env[] = {const_cast<char*>(lcAll.constData()), const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, env) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = timer.nsecsElapsed() / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return ms;
}

double searchMs(size_t* found)
{
    QElapsedTimer timer;
    timer.start();
    const daynotes::SearchResult result
        = daynotes::searchDays({folder().path(), QStringLiteral("tav"), 7}, kRareWord, kToday);
    const double ms = timer.nsecsElapsed() / 1e6;
    *found = static_cast<size_t>(result.days.size());
    return ms;
}

void compareWithGrep(benchmark::State& state, bool cold)
{
    const ScopedRegional regional;
    size_t found = 0;
    searchMs(&found); // the folding table is built once per program, before the first keystroke
    std::vector<double> ours, grepUtf8, ratiosUtf8, ratiosC;
    for (auto _ : state) {
        for (int round = 0; round < 9; ++round) {
            const bool grepFirst = round % 2 == 0;
            double g = 0, c = 0, s = 0;
            const auto runGrep = [&] {
                if (cold)
                    folder().evict();
                g = grepMs("C.UTF-8");
                if (cold)
                    folder().evict();
                c = grepMs("C");
            };
            const auto runOurs = [&] {
                if (cold)
                    folder().evict();
                s = searchMs(&found);
            };
            if (grepFirst) {
                runGrep();
                runOurs();
            } else {
                runOurs();
                runGrep();
            }
            ours.push_back(s);
            grepUtf8.push_back(g);
            ratiosUtf8.push_back(s / g);
            ratiosC.push_back(s / c);
        }
        state.SetIterationTime(median(ours) / 1000.0);
    }
    state.counters["files"] = folder().files();
    state.counters["MB"] = folder().bytes() / 1e6;
    state.counters["days_found"] = static_cast<double>(found);
    state.counters["search_ms"] = median(ours);
    state.counters["grep_ms"] = median(grepUtf8);
    state.counters["ratio_to_grep"] = median(ratiosUtf8); // goal: at most 1.5
    state.counters["ratio_to_grep_C_locale"] = median(ratiosC);
}

void BM_SearchAgainstGrepWarm(benchmark::State& state)
{
    compareWithGrep(state, false);
}
BENCHMARK(BM_SearchAgainstGrepWarm)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SearchAgainstGrepCold(benchmark::State& state)
{
    compareWithGrep(state, true);
}
BENCHMARK(BM_SearchAgainstGrepCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A year of the same folder as iCalendar, from the listing to the bytes: goal under 50 ms.
void BM_ExportYear(benchmark::State& state)
{
    const ScopedRegional regional;
    const daynotes::DayFolder where {folder().path(), QStringLiteral("tav"), 7};
    const QDateTime stamp(kToday, QTime(12, 0), Qt::UTC);
    size_t bytes = 0;
    for (auto _ : state) {
        const daynotes::ExportDays days
            = daynotes::collectDays(where, QDate(2000, 1, 1), QDate(2000, 12, 31));
        const QByteArray ics = daynotes::iCalendarOf(days.days, 7, stamp, {"-//B//B//FR", "b"});
        bytes = static_cast<size_t>(ics.size());
        benchmark::DoNotOptimize(ics.constData());
    }
    state.counters["ics_KB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK(BM_ExportYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
