/*
 * Runs the program from a terminal: wantsCommandLine decides from the arguments whether the window
 * or the command line takes them, and runCommandLine parses the options, checks how they combine,
 * and hands off to the search, the export or the recording of a calendar folder. Every path
 * reports through Streams, whose fail prints the message with a hint and yields status 2, so each
 * check can return straight away. Statuses follow grep: 0 found or written, 1 nothing found, 2 on
 * any error, including day files skipped as unreadable.
 */
#include "shell/CommandLine.h"

#include "dates/DateArith.h"
#include "dates/HourLabel.h"
#include "daynotes/DayExport.h"
#include "daynotes/DaySearch.h"
#include "daynotes/SyncFiles.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"
#include "shell/CalendarChoice.h"
#include "shell/ExportIdentity.h"
#include "shell/StartFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace shell {

namespace {

    // Returned as the process status by runCommandLine(int, char*[]).
    constexpr int kFound = 0;
    constexpr int kNothingFound = 1;
    constexpr int kError = 2;

    // The toolkit's own options, which the window takes as it always did; those of the first
    // list carry a value ("-platform xcb" or "-platform=xcb").
    const QStringList kToolkitOptionsWithValue {QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"),
        QStringLiteral("session"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("display"), QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("visual")};
    // Toolkit options that take no value; wantsCommandLine steps over these alone.
    const QStringList kToolkitFlags {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
        QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};

    const char* const kHelp = R"(Usage: tavel99 [OPTION]...
Without options, opens the calendar on the day files of the current folder.

  --find TEXT        print the lines of every day holding all the words of TEXT,
                     nearest to today first, as "YYYY-MM-DD  HH:00  line" for an hour
                     entry and "YYYY-MM-DD  line" for the notes; letter case and
                     accents do not count ("ete" finds "Été")
  --export ics|md    write the days from --from to --to as iCalendar or as
                     Markdown text
  --from DATE        first day of the export
  --to DATE          last day of the export
  -o, --output FILE  write the export to FILE instead of standard output; FILE is
                     replaced whole, and never when it is a link, a day file or a
                     copy of one
  --choose-notes-folder [FOLDER]
                     ask in a window for a folder, opened at FOLDER, and print it
                     (the menu launcher keeps it as the folder of the day files)
  --calendar-folder FOLDER
                     keep the hours and notes of the current folder's days in step
                     with FOLDER, a calendar folder of .ics files that a CalDAV
                     synchroniser such as vdirsyncer keeps; "" forgets the choice
  -h, --help         show this help and exit
  -v, --version      show the version and exit

DATE is written YYYY-MM-DD, as 2000-04-01, in the years 1981 to 2099.
The day files are read in the current folder and never changed.
Exit status: 0 when something was found or written, 1 when --find found nothing,
2 on an error (a wrong option, a folder or day file that cannot be read).
)";

    // Holds references, so both devices must outlive it; fail returns kError so that callers can
    // write "return io.fail(...)".
    struct Streams {
        QIODevice& out;
        QIODevice& err;

        int fail(const QString& message) const
        {
            err.write(QStringLiteral("tavel99: %1\nTry 'tavel99 --help'.\n").arg(message).toUtf8());
            return kError;
        }
    };

    QDate isoDate(const QString& text)
    {
        // The shape check rejects "2000-4-1" or trailing text outright; a well-shaped but
        // impossible day such as 2000-02-30 passes it and gives an invalid QDate from fromString.
        static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        if (!shape.match(text).hasMatch())
            return {};
        return QDate::fromString(text, Qt::ISODate);
    }

    // The day files' names hold two-digit years: a date outside the years the program covers
    // would read another century's notes.
    QString dateError(const QString& text)
    {
        const QDate date = isoDate(text);
        // Covers both a wrong shape and an impossible day, so both get the same message.
        if (!date.isValid())
            return QStringLiteral("'%1' is no date of the form YYYY-MM-DD").arg(text);
        if (date.year() < kFirstYear || date.year() > kLastYear)
            return QStringLiteral("'%1' is outside the years %2 to %3")
                .arg(text)
                .arg(kFirstYear)
                .arg(kLastYear);
        return {};
    }

    // Whether a file name holds notes: a day file, a conflict copy of one, a copy recovered from
    // an interrupted save or such a save's temporary.
    bool holdsNotes(const QString& fileName)
    {
        // Direct cases first: a day file's own name, a save's temporary, or a recovered copy whose
        // target is a day file.
        if (daynotes::isDayFileName(fileName, kDayFileExtension) || platform::isSaveLeftover(fileName)
            || daynotes::isDayFileName(platform::recoveredCopyTarget(fileName), kDayFileExtension))
            return true;
        // Every day file's name is seven characters and its extension.
        const QString day = fileName.left(7) + u'.' + kDayFileExtension;
        return daynotes::isDayFileName(day, kDayFileExtension)
            && !daynotes::conflictCopiesAmong({fileName}, day).isEmpty();
    }

    // Why the export does not write to output; empty when it may. The export is written
    // atomically beside output and never through a link: a link planted or left in the folder
    // would have it replace the notes behind it.
    QString outputRefusal(const QString& output)
    {
        // Only the name is judged, so a day file's name is refused in any folder, not only the day
        // files' one.
        const QString name = QFileInfo(output).fileName();
        if (holdsNotes(name))
            return QStringLiteral("%1 is a day file or a copy of one; the export does not replace notes")
                .arg(output);
        // Links are reported as links and not followed, so a link to a regular file is still
        // refused.
        const platform::EntryKind kind = platform::entryKind(output, platform::Links::Refuse);
        if (kind == platform::EntryKind::Link)
            return QStringLiteral("%1 is a symbolic link; the export writes only to a regular file")
                .arg(output);
        // A missing file is allowed: the export creates it.
        if (kind != platform::EntryKind::Missing && kind != platform::EntryKind::Regular)
            return QStringLiteral("%1 is no regular file; the export writes only to a regular file")
                .arg(output);
        return {};
    }

    daynotes::DayFolder folderOf(const QString& startDirectory)
    {
        return {startDirectory, kDayFileExtension, kFirstHour};
    }

    // Skipped files are told, and make the status an error, as grep does.
    int reportSkipped(const Streams& io, int unreadable, int status)
    {
        // Results already printed stay printed; for example 3 days found with 1 file unreadable
        // prints the lines, then the count, and returns 2.
        if (unreadable == 0)
            return status;
        io.err.write(QStringLiteral("tavel99: %1 day file(s) could not be read and were skipped\n")
                         .arg(unreadable)
                         .toUtf8());
        return kError;
    }

    int find(const QString& text, const QString& startDirectory, const Streams& io)
    {
        // Text holding no searchable word, such as only spaces, fails before the folder is read.
        if (daynotes::searchWords(text).isEmpty())
            return io.fail(QStringLiteral("--find needs a text to look for"));
        const daynotes::SearchResult result
            = daynotes::searchDays(folderOf(startDirectory), text, platform::today());
        if (result.folderUnreadable)
            return io.fail(QStringLiteral("cannot read the folder %1").arg(startDirectory));
        // All lines are gathered and written in one call, after the search has finished.
        QByteArray lines;
        for (const daynotes::DayMatch& day : result.days) {
            for (const daynotes::SearchHit& hit : day.hits) {
                lines += day.date.toString(Qt::ISODate).toUtf8();
                // Field 0 is the day's notes and gets no hour column; any other field is an hour
                // entry and is labelled with hit.hour.
                if (hit.field > 0)
                    lines += "  " + ClockHourLabel(hit.hour).toUtf8();
                lines += "  " + hit.text.toUtf8() + '\n';
            }
        }
        io.out.write(lines);
        // Status 1 only when no day matched and nothing was skipped.
        return reportSkipped(io, result.unreadable, result.days.isEmpty() ? kNothingFound : kFound);
    }

    int chooseCalendarFolder(const QString& folder, const QString& startDirectory, const Streams& io)
    {
        // An empty folder skips the check and forgets the choice.
        if (!folder.isEmpty()) {
            const QString refusal = calendarFolderRefusal(folder);
            if (!refusal.isEmpty())
                return io.fail(refusal);
        }
        try {
            // Recorded against the current folder, the one whose day files the window opens
            // without options.
            setCalendarFolderFor(startDirectory, folder);
        } catch (const platform::Error& error) {
            return io.fail(error.message());
        }
        return kFound;
    }

    int exportDays(const QCommandLineParser& parser, const QString& startDirectory, const Streams& io)
    {
        const QString format = parser.value(QStringLiteral("export"));
        if (format != u"ics" && format != u"md")
            return io.fail(QStringLiteral("--export takes ics or md, not '%1'").arg(format));
        if (!parser.isSet(QStringLiteral("from")) || !parser.isSet(QStringLiteral("to")))
            return io.fail(QStringLiteral("--export needs --from DATE and --to DATE"));
        // Both dates are checked before either is used, and --from's error comes first when both
        // are wrong.
        for (const QString& option : {QStringLiteral("from"), QStringLiteral("to")}) {
            const QString error = dateError(parser.value(option));
            if (!error.isEmpty())
                return io.fail(error);
        }
        const QDate from = isoDate(parser.value(QStringLiteral("from")));
        const QDate to = isoDate(parser.value(QStringLiteral("to")));
        // An equal --from and --to is allowed and exports one day.
        if (from > to)
            return io.fail(QStringLiteral("--from comes after --to"));
        const QString output = parser.value(QStringLiteral("output"));
        // No --output, or "-", writes to standard output, where no refusal applies.
        const bool toFile = !output.isEmpty() && output != u"-";
        if (toFile) {
            const QString refusal = outputRefusal(output);
            if (!refusal.isEmpty())
                return io.fail(refusal);
        }

        const daynotes::DayFolder folder = folderOf(startDirectory);
        const daynotes::ExportDays days = daynotes::collectDays(folder, from, to);
        if (days.folderUnreadable)
            return io.fail(QStringLiteral("cannot read the folder %1").arg(startDirectory));
        // The iCalendar stamp is the current date and time; the Markdown text uses the default
        // language.
        const QByteArray bytes = format == u"ics"
            ? daynotes::iCalendarOf(days.days, folder.firstHour,
                QDateTime(platform::today(), platform::currentTime()), calendarIdentity())
            : daynotes::markdownOf(days.days, folder.firstHour, laDefault);
        if (!toFile) {
            io.out.write(bytes);
        } else {
            try {
                const QString kept = platform::saveBytesAtomically(output, bytes, platform::Links::Refuse);
                // A non-empty result means a file appeared at output during the save; it is kept
                // aside, and the export still counts as written.
                if (!kept.isEmpty())
                    io.err.write(
                        QStringLiteral("tavel99: a file that came in place of %1 meanwhile is kept as %2\n")
                            .arg(output, kept)
                            .toUtf8());
            } catch (const platform::Error& error) {
                return io.fail(QStringLiteral("cannot write %1: %2").arg(output, error.message()));
            }
        }
        // Reached after the bytes were written, so skipped day files turn a complete write into
        // status 2.
        return reportSkipped(io, days.unreadable, kFound);
    }

} // namespace

bool wantsCommandLine(const QStringList& arguments)
{
    // An empty list returns false, leaving the window in charge.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments.at(i);
        // Any argument not starting with a dash is positional and goes to the command line.
        if (!option.startsWith(u'-'))
            return true;
        // One or two dashes are removed, so "-platform" and "--platform" are matched alike; a lone
        // "-" becomes empty, matches nothing and goes to the command line.
        option.remove(0, option.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype equals = option.indexOf(u'=');
        // "-platform=xcb" carries its value in itself, so nothing further is skipped.
        if (equals >= 0 && kToolkitOptionsWithValue.contains(option.left(equals)))
            continue;
        if (kToolkitOptionsWithValue.contains(option)) {
            ++i; // its value
            continue;
        }
        // For example ["-platform", "xcb"] returns false, while ["-platform", "xcb", "--find",
        // "x"] returns true at "--find".
        if (!kToolkitFlags.contains(option))
            return true;
    }
    return false;
}

bool wantsCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    // argv[0], the program name, is left out, as the list form expects.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return wantsCommandLine(arguments);
}

int runCommandLine(
    const QStringList& arguments, const QString& startDirectory, QIODevice& out, QIODevice& err)
{
    const Streams io {out, err};
    QCommandLineParser parser;
    // "-find" is read as "--find"; one-letter names such as "-o" still match their short forms.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({
        {QStringLiteral("find"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("export"), QString(), QStringLiteral("FORMAT")},
        {QStringLiteral("from"), QString(), QStringLiteral("DATE")},
        {QStringLiteral("to"), QString(), QStringLiteral("DATE")},
        {{QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FILE")},
        {QStringLiteral("calendar-folder"), QString(), QStringLiteral("FOLDER")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {{QStringLiteral("v"), QStringLiteral("version")}, QString()},
    });
    // parse takes the first element as the program name, so one is put in front.
    if (!parser.parse(QStringList {QStringLiteral("tavel99")} + arguments))
        return io.fail(parser.errorText());
    // Help and version win over every other option and are not checked against them.
    if (parser.isSet(QStringLiteral("help"))) {
        out.write(kHelp);
        return kFound;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out.write(QStringLiteral("tavel99 %1\n").arg(kProgramVersion).toUtf8());
        return kFound;
    }
    if (parser.isSet(QStringLiteral("calendar-folder"))) {
        // optionNames lists each occurrence, so a repeated --calendar-folder or any other option
        // beside it is refused.
        if (parser.optionNames().size() != 1 || !parser.positionalArguments().isEmpty())
            return io.fail(QStringLiteral("--calendar-folder goes alone"));
        return chooseCalendarFolder(parser.value(QStringLiteral("calendar-folder")), startDirectory, io);
    }
    const bool finding = parser.isSet(QStringLiteral("find"));
    const bool exporting = parser.isSet(QStringLiteral("export"));
    if (finding && exporting)
        return io.fail(QStringLiteral("--find and --export do not go together"));
    // Only --find may take positional arguments; they join its text with spaces.
    if (finding) {
        if (parser.isSet(QStringLiteral("from")) || parser.isSet(QStringLiteral("to"))
            || parser.isSet(QStringLiteral("output")))
            return io.fail(QStringLiteral("--from, --to and --output belong to --export"));
        // "--find dentist Tuesday" looks for both words, as "--find 'dentist Tuesday'" does.
        return find(
            (QStringList {parser.value(QStringLiteral("find"))} + parser.positionalArguments()).join(u' '),
            startDirectory, io);
    }
    // Without --find, any positional argument is an error, whether or not --export is set.
    if (!parser.positionalArguments().isEmpty())
        return io.fail(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    if (exporting)
        return exportDays(parser, startDirectory, io);
    // Reached when only --from, --to or --output were given, or when the list is empty, which
    // wantsCommandLine keeps from happening.
    return io.fail(QStringLiteral("--from, --to and --output need --export"));
}

int runCommandLine(int argc, char* argv[])
{
    // Needed before QCoreApplication::arguments and the parser can be used; the program name is
    // then dropped with mid(1).
    const QCoreApplication app(argc, argv);
    QFile out, err;
    // QFile wraps the C streams; if either cannot be opened, nothing can be reported and the
    // status is 2.
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return kError;
    const int status
        = runCommandLine(QCoreApplication::arguments().mid(1), platform::workingDirectory(), out, err);
    // Flushed before returning, since the QFile buffers are not written until then or until their
    // destruction.
    out.flush();
    err.flush();
    return status;
}

} // namespace shell
