// The whole program against a bare Qt window, each started as its own process in a real X
// server, alternately in one run so that both meet the same machine load; the figures that
// matter are the ratios. A third window, Qt's widgets for a page and nothing else, shows what
// part of the difference any such window pays. Then one session of the program: its wake-ups and processor
// share with the main window alone, with the About window shown and hidden again, and the time from the first
// page turn's click to its sound request. Needs DISPLAY (scripts/test.sh or any desktop session), xdotool, a
// window manager and, when no session bus is given, dbus-daemon.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 21;
constexpr int kSpanMs = 10000; // each wake-up count
// Left alone this long, the program's text carets stop blinking (platform::CaretRest).
constexpr int kSettleMs = 11000;

QByteArray runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(5000);
    return tool.exitCode() == 0 ? tool.readAllStandardOutput().trimmed() : QByteArray();
}

// Top-level windows appearing on the display, seen from the X server's own notices: waiting costs
// the programs being timed no processor time, and a window counts from the moment the notice of
// its mapping arrives. (Asking xdotool every few milliseconds took most of a core of a two-core
// machine away from them, and added its own delay.)
class WindowWatch {
public:
    WindowWatch()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_netWmName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~WindowWatch() { xcb_disconnect(m_connection); }

    // A viewable window of that title, as xdotool names windows, and when it was first seen on
    // the given clock: as the mapping notice that showed it arrived, or now for one already there.
    struct Seen {
        QByteArray window;
        double ms = 0;
    };
    std::optional<Seen> waitFor(const QString& title, const QElapsedTimer& clock, int timeoutMs = 20000)
    {
        if (xcb_connection_has_error(m_connection))
            return std::nullopt;
        const QByteArray wanted = title.toUtf8();
        QElapsedTimer waited;
        waited.start();
        double noticed = double(clock.nsecsElapsed()) / 1e6;
        while (true) {
            if (const xcb_window_t found = find(wanted))
                return Seen {QByteArray::number(found), noticed};
            // Until a window is mapped somewhere, nothing can have changed.
            bool mapped = false;
            while (!mapped) {
                while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !mapped) {
                        mapped = true;
                        noticed = double(clock.nsecsElapsed()) / 1e6;
                    }
                    std::free(event);
                }
                if (mapped)
                    break;
                const qint64 left = timeoutMs - waited.elapsed();
                if (left <= 0 || xcb_connection_has_error(m_connection))
                    return std::nullopt;
                pollfd entry {xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&entry, 1, int(left));
            }
        }
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // Looks through the top-level windows and the windows inside them (a reparenting window
    // manager puts each program window in a frame of its own); each level's questions go out
    // together.
    xcb_window_t find(const QByteArray& title)
    {
        std::vector<xcb_window_t> level {m_root};
        for (int depth = 0; depth < 2 && !level.empty(); ++depth) {
            std::vector<xcb_query_tree_cookie_t> trees;
            for (const xcb_window_t window : level)
                trees.push_back(xcb_query_tree(m_connection, window));
            std::vector<xcb_window_t> children;
            for (const auto cookie : trees) {
                if (xcb_query_tree_reply_t* reply = xcb_query_tree_reply(m_connection, cookie, nullptr)) {
                    const xcb_window_t* list = xcb_query_tree_children(reply);
                    children.insert(children.end(), list, list + xcb_query_tree_children_length(reply));
                    std::free(reply);
                }
            }
            std::vector<xcb_get_window_attributes_cookie_t> attributes;
            std::vector<xcb_get_property_cookie_t> names;
            for (const xcb_window_t child : children) {
                attributes.push_back(xcb_get_window_attributes(m_connection, child));
                names.push_back(xcb_get_property(m_connection, 0, child, m_netWmName, m_utf8, 0, 256));
            }
            level.clear();
            xcb_window_t found = 0;
            for (size_t i = 0; i < children.size(); ++i) {
                xcb_get_window_attributes_reply_t* state
                    = xcb_get_window_attributes_reply(m_connection, attributes[i], nullptr);
                xcb_get_property_reply_t* name = xcb_get_property_reply(m_connection, names[i], nullptr);
                const bool viewable = state && state->map_state == XCB_MAP_STATE_VIEWABLE;
                if (viewable && !found && name
                    && QByteArray(static_cast<const char*>(xcb_get_property_value(name)),
                           xcb_get_property_value_length(name))
                        == title)
                    found = children[i];
                else if (viewable)
                    level.push_back(children[i]);
                std::free(state);
                std::free(name);
            }
            if (found)
                return found;
        }
        return 0;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE, m_utf8 = XCB_ATOM_NONE;
};

WindowWatch& windowWatch()
{
    static WindowWatch watch;
    return watch;
}

QByteArray waitForWindow(const QString& title, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    const auto seen = windowWatch().waitFor(title, clock, timeoutMs);
    return seen ? seen->window : QByteArray();
}

// One line of /proc/<pid>/status (or a thread's), as a number.
double statusField(const QString& path, const QByteArray& field)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

double peakKiB(qint64 pid)
{
    return statusField(QStringLiteral("/proc/%1/status").arg(pid), "VmHWM");
}

// Voluntary context switches of the main thread (where the timers run) and of all threads,
// and the processor time used, in seconds.
struct Activity {
    double mainSwitches = 0, allSwitches = 0, cpuSeconds = 0;
};

Activity activityOf(qint64 pid)
{
    Activity a;
    a.mainSwitches
        = statusField(QStringLiteral("/proc/%1/task/%1/status").arg(pid), "voluntary_ctxt_switches");
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        a.allSwitches
            += statusField(tasks.filePath(task + QStringLiteral("/status")), "voluntary_ctxt_switches");
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // Fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            a.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return a;
}

struct Rates {
    double mainPerMinute = 0, allPerMinute = 0, cpuShare = 0;
};

Rates measureSpan(qint64 pid)
{
    const Activity before = activityOf(pid);
    QElapsedTimer span;
    span.start();
    QThread::msleep(kSpanMs);
    const Activity after = activityOf(pid);
    const double minutes = double(span.elapsed()) / 60000.0;
    return {(after.mainSwitches - before.mainSwitches) / minutes,
        (after.allSwitches - before.allSwitches) / minutes,
        (after.cpuSeconds - before.cpuSeconds) / (minutes * 60.0)};
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A fresh start directory and settings folder; the About window ticked off at exit.
struct Surroundings {
    QTemporaryDir startDir, configDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Surroundings()
    {
        useOwnFontCache();
        QFile ini(configDir.filePath(QStringLiteral("Tavel.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Propri\xE9t\xE9s]\r\napropos=1\r\n");
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir.path());
        // The moments the program reports, stamped on the same clock as QElapsedTimer's.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tavel.timing.debug=true"));
        env.insert(
            QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{category} %{message}"));
    }

    // The system's font set-up with a font cache of our own, made before any timing. Programs run
    // under a faked clock (the real-window tests, perhaps at this very moment) leave the shared
    // cache looking stale, and the next program that draws text rebuilds it: a hundred
    // milliseconds and more that a desktop whose cache is current never spends.
    void useOwnFontCache()
    {
        const QString conf = configDir.filePath(QStringLiteral("fonts.conf"));
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                  "<fontconfig>\n"
                                  "  <dir>/usr/share/fonts</dir>\n"
                                  "  <dir>/usr/local/share/fonts</dir>\n"
                                  "  <dir prefix=\"xdg\">fonts</dir>\n"
                                  "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                                  "  <cachedir>%1</cachedir>\n"
                                  "</fontconfig>\n")
                       .arg(configDir.filePath(QStringLiteral("fontcache")))
                       .toUtf8());
        file.close();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        QProcess cache;
        cache.setProcessEnvironment(env);
        cache.start(QStringLiteral("fc-cache"), {});
        cache.waitForFinished(60000);
    }

    void prepare(QProcess& process) const
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(startDir.path());
    }
};

void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
}

// Start-up to a window on screen, and peak memory once it has settled.
std::optional<std::pair<double, double>> startOnce(
    const Surroundings& where, const QString& program, const QString& title)
{
    QProcess process;
    where.prepare(process);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    const auto seen = process.waitForStarted() ? windowWatch().waitFor(title, clock) : std::nullopt;
    if (!seen) {
        stop(process);
        return std::nullopt;
    }
    const double ms = seen->ms;
    QThread::msleep(300); // the first paint and the timers settle
    const double peak = peakKiB(process.processId());
    stop(process);
    return std::pair {ms, peak};
}

bool haveDisplay(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("DISPLAY is not set");
        return false;
    }
    return true;
}

void BM_StartUpAgainstBareWindow(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const Surroundings where;
    std::vector<double> tavelMs, bareMs, tavelKiB, bareKiB, ratios, widgetsRatios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Each round starts both, the one or the other first, so that neither always meets the
            // machine as the other left it.
            std::optional<std::pair<double, double>> bare, tavel, widgets;
            const auto startBare = [&] {
                bare = startOnce(where, QStringLiteral(MINIMAL_WINDOW_PROGRAM), QStringLiteral("Minimal"));
            };
            const auto startTavel = [&] {
                tavel = startOnce(where, QStringLiteral(TAVEL_PROGRAM), QStringLiteral("Tavel 99"));
            };
            if (round % 2 == 0) {
                startBare();
                startTavel();
            } else {
                startTavel();
                startBare();
            }
            widgets = startOnce(where, QStringLiteral(WIDGETS_WINDOW_PROGRAM), QStringLiteral("Widgets"));
            if (!bare || !tavel || !widgets) {
                state.SkipWithError("a window did not appear");
                return;
            }
            bareMs.push_back(bare->first);
            bareKiB.push_back(bare->second);
            tavelMs.push_back(tavel->first);
            tavelKiB.push_back(tavel->second);
            ratios.push_back(tavel->first / bare->first);
            widgetsRatios.push_back(widgets->first / bare->first);
        }
        state.SetIterationTime(median(tavelMs) / 1000.0);
    }
    state.counters["tavel_ms"] = median(tavelMs);
    state.counters["bare_ms"] = median(bareMs);
    // The ratio of each round's pair: a machine whose load drifts during the run moves both.
    state.counters["startup_ratio"] = median(ratios);
    state.counters["ratio_of_medians"] = median(tavelMs) / median(bareMs);
    // Qt's own price for a menu bar and two text fields, against the same bare window.
    state.counters["widgets_window_ratio"] = median(widgetsRatios);
    state.counters["tavel_peak_KiB"] = median(tavelKiB);
    state.counters["bare_peak_KiB"] = median(bareKiB);
    state.counters["memory_ratio"] = median(tavelKiB) / median(bareKiB);
}

// The program's report of a moment, on the boot clock, after the given one.
std::optional<double> reportedAt(QProcess& process, const QByteArray& what, double after, QByteArray& log)
{
    QElapsedTimer waited;
    waited.start();
    const QRegularExpression line(QStringLiteral("^\\s*(\\d+\\.\\d+) tavel.timing (.*)$"));
    while (waited.elapsed() < 5000) {
        process.waitForReadyRead(50);
        log += process.readAllStandardError();
        for (const QByteArray& entry : log.split('\n')) {
            const auto match = line.match(QString::fromUtf8(entry));
            if (match.hasMatch() && match.captured(2).toUtf8() == what) {
                const double at = match.captured(1).toDouble() * 1000.0;
                if (at >= after)
                    return at;
            }
        }
    }
    return std::nullopt;
}

// Window-relative position of the pad's next-day corner: the pad fills the window below the menu.
QStringList onNextCorner(const QByteArray& window)
{
    const QByteArray geometry = runTool({QStringLiteral("getwindowgeometry"), QString::fromLatin1(window)});
    const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const auto match = size.match(QString::fromLatin1(geometry));
    const int menu = match.hasMatch() ? match.captured(2).toInt() - 278 : 20;
    return {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
        QStringLiteral("366"), QString::number(menu + 259)};
}

// The first page turn of a fresh program: from the click to the sound request. With a pause on
// the corner before the click (as a hand does), or clicked as soon as the pointer lands.
std::optional<double> firstTurn(bool pauseOnCorner)
{
    Surroundings where;
    QProcess process;
    where.prepare(process);
    process.start(QStringLiteral(TAVEL_PROGRAM), {});
    const QByteArray window = waitForWindow(QStringLiteral("Tavel 99"));
    if (window.isEmpty()) {
        stop(process);
        return std::nullopt;
    }
    QThread::msleep(500);
    QStringList command = onNextCorner(window);
    if (pauseOnCorner) {
        runTool(command);
        QThread::msleep(300);
        command.clear();
    }
    command << QStringLiteral("click") << QStringLiteral("1");
    QElapsedTimer now;
    now.start();
    const double clickedAt = double(now.msecsSinceReference());
    runTool(command);
    QByteArray log;
    const auto requested = reportedAt(process, "page sound requested", clickedAt, log);
    stop(process);
    if (!requested)
        return std::nullopt;
    return *requested - clickedAt;
}

void BM_WakeUpsAndFirstTurn(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    Surroundings where;
    for (auto _ : state) {
        // The bare window's own idle wake-ups, the floor of any Qt program.
        QProcess bare;
        where.prepare(bare);
        bare.start(QStringLiteral(MINIMAL_WINDOW_PROGRAM), {});
        if (waitForWindow(QStringLiteral("Minimal")).isEmpty()) {
            state.SkipWithError("the bare window did not appear");
            return;
        }
        QThread::msleep(1000);
        const Rates bareIdle = measureSpan(bare.processId());
        stop(bare);

        QProcess process;
        where.prepare(process);
        process.start(QStringLiteral(TAVEL_PROGRAM), {});
        const QByteArray window = waitForWindow(QStringLiteral("Tavel 99"));
        if (window.isEmpty()) {
            state.SkipWithError("the main window did not appear");
            return;
        }
        QThread::msleep(kSettleMs);
        const Rates alone = measureSpan(process.processId());

        // "&Aide", "&A propos": the About window, modal, its animations running.
        runTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(window)});
        runTool({QStringLiteral("key"), QStringLiteral("--window"), QString::fromLatin1(window),
            QStringLiteral("alt+a")});
        QThread::msleep(300);
        // Timed from the key's sending: xdotool may still be running when the window maps.
        QElapsedTimer aboutClock;
        aboutClock.start();
        runTool({QStringLiteral("key"), QStringLiteral("a")});
        const auto seen = windowWatch().waitFor(QStringLiteral("A propos"), aboutClock);
        const QByteArray about = seen ? seen->window : QByteArray();
        const double aboutMs = seen ? seen->ms : -1;
        if (about.isEmpty()) {
            stop(process);
            state.SkipWithError("the About window did not appear");
            return;
        }
        QThread::msleep(500);
        const Rates shown = measureSpan(process.processId());

        // "Cliquez ici" closes it; the program is back to its main window alone.
        runTool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(about),
            QStringLiteral("157"), QStringLiteral("326"), QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(kSettleMs);
        const Rates hidden = measureSpan(process.processId());
        const double peak = peakKiB(process.processId());
        stop(process);

        const auto paused = firstTurn(true);
        const auto straight = firstTurn(false);

        state.counters["bare_idle_wakeups_per_min"] = bareIdle.mainPerMinute;
        state.counters["idle_wakeups_per_min"] = alone.mainPerMinute;
        state.counters["idle_wakeups_all_threads_per_min"] = alone.allPerMinute;
        state.counters["about_shown_wakeups_per_min"] = shown.mainPerMinute;
        state.counters["about_shown_cpu_pct"] = shown.cpuShare * 100.0;
        state.counters["about_hidden_wakeups_per_min"] = hidden.mainPerMinute;
        state.counters["idle_cpu_pct"] = alone.cpuShare * 100.0;
        state.counters["about_from_menu_ms"] = aboutMs;
        state.counters["session_peak_KiB"] = peak;
        state.counters["first_turn_click_to_sound_ms"] = paused.value_or(-1);
        state.counters["first_turn_no_pause_ms"] = straight.value_or(-1);
        state.SetIterationTime(1);
    }
}

// A desktop session has a session bus, which every Qt program reaches at its first accessibility
// question. Without one, each start would instead try to launch a bus of its own and fail, a cost
// no desktop user pays: the programs get a bus of the run's own when the caller has none.
class SessionBus {
public:
    SessionBus()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(5000))
            return;
        const QByteArray address = m_daemon.readLine().trimmed();
        if (!address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    ~SessionBus()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        m_daemon.waitForFinished(2000);
    }

private:
    QProcess m_daemon;
};

} // namespace

BENCHMARK(BM_StartUpAgainstBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WakeUpsAndFirstTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const SessionBus bus;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
