// Tavel.ini and tavel99.ini: any bytes read, one value written back, and read again.
#include "FuzzSupport.h"

#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/TextLines.h"

#include <optional>

namespace {

struct Entry {
    QString section, key;
};

// The program's two settings, and one the input names.
const Entry kProgramEntries[] = {
    {QStringLiteral("Propriétés"), QStringLiteral("apropos")},
    {QStringLiteral("Rappels"), QStringLiteral("actifs")},
};

const fuzz::ScratchFolder* folder = nullptr;

// A name that a "[section]" or "key=" line can hold as it is.
bool usableName(const QString& name)
{
    if (name.isEmpty() || name != name.trimmed() || name.startsWith(u';'))
        return false;
    for (const QChar c : name) {
        if (c == u'[' || c == u']' || c == u'=' || c == u'\r' || c == u'\n' || c == QChar(0))
            return false;
    }
    return true;
}

QString singleLine(QString text)
{
    return text.remove(u'\r').remove(u'\n').remove(QChar(0));
}

std::optional<int> integerOf(const std::optional<QString>& text)
{
    int value = 0;
    if (text && platform::ini::parseInteger(*text, &value))
        return value;
    return std::nullopt;
}

bool sameEntry(const Entry& a, const Entry& b)
{
    return a.section.compare(b.section, Qt::CaseInsensitive) == 0
        && a.key.compare(b.key, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::fixEnvironment(argc, argv, false);
    static const fuzz::ScratchFolder scratch;
    folder = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int choice = input.ConsumeIntegralInRange(0, 2);
    Entry entry {platform::decodeWindows1252(fuzz::bytesOf(input.ConsumeRandomLengthString(24))),
        platform::decodeWindows1252(fuzz::bytesOf(input.ConsumeRandomLengthString(24)))};
    if (choice < 2 || !usableName(entry.section) || !usableName(entry.key))
        entry = kProgramEntries[choice % 2];
    const QString value
        = singleLine(platform::decodeWindows1252(fuzz::bytesOf(input.ConsumeRandomLengthString(40))));
    const QByteArray bytes = fuzz::bytesOf(input.ConsumeRemainingBytesAsString());

    // The one value written reads back, trimmed; writing it again changes no byte.
    const QByteArray after = platform::ini::withValue(bytes, entry.section, entry.key, value);
    FUZZ_CHECK(platform::ini::findValue(after, entry.section, entry.key) == value.trimmed());
    FUZZ_CHECK(platform::ini::withValue(after, entry.section, entry.key, value) == after);
    // The program's other setting keeps its meaning.
    for (const Entry& other : kProgramEntries) {
        if (!sameEntry(other, entry))
            FUZZ_CHECK(integerOf(platform::ini::findValue(after, other.section, other.key))
                == integerOf(platform::ini::findValue(bytes, other.section, other.key)));
    }

    // The same through the file, as the program reads and writes its settings.
    folder->clear();
    const QString path = folder->path() + QStringLiteral("/Tavel.ini");
    folder->write(QStringLiteral("Tavel.ini"), bytes);
    const platform::IniFile file(path);
    const bool was = file.readBool(entry.section, entry.key, false);
    FUZZ_CHECK(
        was == (integerOf(platform::ini::findValue(bytes, entry.section, entry.key)).value_or(0) != 0));
    platform::IniFile(path).writeBool(entry.section, entry.key, !was);
    FUZZ_CHECK(file.readBool(entry.section, entry.key, was) == !was);
    QFile written(path);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly));
    FUZZ_CHECK(written.readAll()
        == platform::ini::withValue(
            bytes, entry.section, entry.key, was ? QStringLiteral("0") : QStringLiteral("1")));
    return 0;
}
