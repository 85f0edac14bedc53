// The command line: any arguments, run in a folder of two days. It reads, prints and exports,
// and never writes a day file.
#include "FuzzSupport.h"

#include "daynotes/DaySearch.h"
#include "shell/CommandLine.h"

#include <QBuffer>

#include <unistd.h>

namespace {

const fuzz::ScratchFolder* folder = nullptr;

const QByteArray kNotes = QByteArrayLiteral("Réunion à Tavel\r\ndentiste\r\n");
const QByteArray kHours = QByteArrayLiteral("\r\n\r\ncafé\r\n");

QHash<QString, QByteArray> dayFiles()
{
    QHash<QString, QByteArray> files;
    QDir dir(folder->path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!daynotes::isDayFileName(name, QStringLiteral("tav")))
            continue;
        QFile file(dir.filePath(name));
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        files.insert(name, file.readAll());
    }
    return files;
}

} // namespace

// The settings file of the calendar choice lives in the scratch folder: the real one belongs to
// the window and its reminders, which this target does not link.
namespace shell {
QString remindersSettingsPath()
{
    return folder->path() + QStringLiteral("/tavel99.ini");
}
} // namespace shell

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::fixEnvironment(argc, argv, true);
    static const fuzz::ScratchFolder scratch;
    folder = &scratch;
    // An export to a file lands in the folder: arguments never name another (see below).
    FUZZ_CHECK(::chdir(QFile::encodeName(folder->path()).constData()) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Arguments as the system hands them over, each ended by a zero byte; none leaves the folder.
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (bytes.contains('/'))
        return 0;
    QStringList arguments;
    for (const QByteArray& argument : bytes.split('\0'))
        arguments.append(QString::fromLocal8Bit(argument));

    folder->clear();
    folder->write(QStringLiteral("131226N.tav"), kNotes);
    folder->write(QStringLiteral("131226T.tav"), kHours);
    const QHash<QString, QByteArray> before = dayFiles();

    // Whether main takes them for the command line or hands them to the window.
    shell::wantsCommandLine(arguments);

    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int status = shell::runCommandLine(arguments, folder->path(), out, err);
    // The statuses grep has; an error, and only an error, says why.
    FUZZ_CHECK(status == 0 || status == 1 || status == 2);
    FUZZ_CHECK((status == 2) == !err.data().isEmpty());
    FUZZ_CHECK(dayFiles() == before);
    return 0;
}
