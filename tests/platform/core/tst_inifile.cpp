/*
 * Qt tests for platform::IniFile and the byte-level platform::ini helpers behind it, building each
 * file in a temporary directory through writeBytes and readBytes. The reading cases show that
 * section and key match regardless of letter case or encoding of the section name, that only the
 * first matching section and key count, and how integer and bool values are parsed. The writing
 * cases show that only the key's own line changes or is added, that the section name is stored in
 * the single-byte set, and that a failed or needless write leaves the file as it was. Further
 * cases cover special files that must not be read, settings kept behind a symbolic link, the
 * settings path under XDG_CONFIG_HOME, and a seeded random round trip of reader and writer.
 */
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/RegularFile.h"

#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using platform::IniFile;

namespace {

// Section and key used throughout; the section name holds non-ASCII letters, so the tests exercise
// how it is encoded in the file.
const QString kSection = QString::fromUtf8("Propriétés");
const QString kKey = QStringLiteral("apropos");
// The section name as the file holds it: Windows-1252, é = 0xE9.
const QByteArray kHeader = QByteArrayLiteral("[Propri\xE9t\xE9s]");

// Root ignores folder permissions: for as long as it lives, this runs the process as "nobody"
// when it runs as root, so the read-only cases hold in CI too.
class AsNobodyWhenRoot {
public:
    AsNobodyWhenRoot()
    {
        // The switch happens only when the effective user is root; the group goes first, because
        // once the effective user is no longer root setegid would be refused.
        if (::geteuid() == 0)
            m_dropped = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsNobodyWhenRoot()
    {
        // Rights come back in reverse order, user first, since only root may set the group back to
        // 0; qFatal ends the process rather than let later tests run without root.
        if (m_dropped && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot take back the root rights");
    }
    AsNobodyWhenRoot(const AsNobodyWhenRoot&) = delete;
    AsNobodyWhenRoot& operator=(const AsNobodyWhenRoot&) = delete;

private:
    // Records whether the rights were switched, so the destructor restores them only in that case.
    bool m_dropped = false;
};

// Readable and searchable by everyone, writable by no one but root.
void makeReadOnly(const QString& folder)
{
    // Clearing every write bit on the folder means a user other than root cannot create, replace
    // or rename any entry inside it.
    QFile::setPermissions(folder,
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readsApropos_data();
    void readsApropos();
    void writeChangesOnlyItsLine_data();
    void writeChangesOnlyItsLine();
    void writeCreatesMissingFileAndDirectory();
    void writeThenReadRoundTrips();
    void failedWriteThrowsAndKeepsFile_data();
    void failedWriteThrowsAndKeepsFile();
    void sameBytesAreNotWrittenAgain();
    void specialFileIsReportedNotRead_data();
    void specialFileIsReportedNotRead();
    void linkedFileIsReadAndWrittenBehindTheLink();
    void settingsPathFollowsConfigHome();
    void randomInputNeverBreaksReaderOrWriter();

private:
    // One temporary directory shared by every test of the object; tests that reuse a file name in
    // it remove or overwrite that file first.
    QTemporaryDir m_dir;
};

// Integers are decimal or 0x/0X hexadecimal, with hex taken as 32 bits, so 0xFFFFFFFF reads as -1
// while 0x100000000 and 2147483648 do not fit and give the default; readBool is true for any
// nonzero integer such as 7 or -3 and gives the default for text that is not an integer, such as
// "yes".
void TestIniFile::readsApropos_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<int>("integer"); // readInteger with default -99
    QTest::addColumn<bool>("ticked"); // readBool with default false

    // The header in the single-byte set with CRLF line ends, as most rows use it.
    const QByteArray h = kHeader + "\r\n";
    QTest::newRow("one") << h + "apropos=1\r\n" << 1 << true;
    QTest::newRow("zero") << h + "apropos=0\r\n" << 0 << false;
    QTest::newRow("hex 0x1") << h + "apropos=0x1\r\n" << 1 << true;
    QTest::newRow("hex upper 0X1f") << h + "apropos=0X1f\r\n" << 31 << true;
    QTest::newRow("hex all bits is -1") << h + "apropos=0xFFFFFFFF\r\n" << -1 << true;
    QTest::newRow("seven") << h + "apropos=7\r\n" << 7 << true;
    QTest::newRow("negative") << h + "apropos=-3\r\n" << -3 << true;
    QTest::newRow("yes") << h + "apropos=yes\r\n" << -99 << false;
    QTest::newRow("empty value") << h + "apropos=\r\n" << -99 << false;
    QTest::newRow("bare 0x") << h + "apropos=0x\r\n" << -99 << false;
    QTest::newRow("hex too long") << h + "apropos=0x100000000\r\n" << -99 << false;
    QTest::newRow("decimal overflow") << h + "apropos=2147483648\r\n" << -99 << false;
    QTest::newRow("digits then junk") << h + "apropos=1x\r\n" << -99 << false;
    QTest::newRow("spaces around") << h + "  apropos  =  1  \r\n" << 1 << true;
    QTest::newRow("tabs around") << h + "\tapropos\t=\t7\t\r\n" << 7 << true;
    QTest::newRow("missing key") << h + "autre=1\r\n" << -99 << false;
    // A null array means no file is written at all, while the empty non-null array of the next row
    // writes a file of zero bytes.
    QTest::newRow("missing file") << QByteArray() << -99 << false;
    QTest::newRow("empty file") << QByteArray("") << -99 << false;
    QTest::newRow("key outside section") << QByteArray("apropos=1\r\n") << -99 << false;
    QTest::newRow("key in other section") << QByteArray("[Autre]\r\napropos=1\r\n") + h << -99 << false;
    QTest::newRow("letter case ignored") << QByteArray("[PROPRI\xC9T\xC9S]\r\nAPROPOS=1\r\n") << 1 << true;
    QTest::newRow("LF only, no final newline") << kHeader + "\napropos=1" << 1 << true;
    QTest::newRow("comment line ignored") << h + ";apropos=1\r\napropos=0\r\n" << 0 << false;
    QTest::newRow("first key wins") << h + "apropos=1\r\napropos=0\r\n" << 1 << true;
    // Only the first section with this name is searched, so the key inside its second copy is not
    // found.
    QTest::newRow("first section wins") << h + "autre=2\r\n" + h + "apropos=1\r\n" << -99 << false;
    // Saved by another editor in UTF-8.
    QTest::newRow("UTF-8 section name")
        << QByteArray("[Propri\xC3\xA9t\xC3\xA9s]\r\napropos=1\r\n") << 1 << true;
    QTest::newRow("UTF-8 section name, other case")
        << QByteArray("[PROPRI\xC3\x89T\xC3\x89S]\napropos=7\n") << 7 << true;
    QTest::newRow("byte-order mark, UTF-8 name")
        << QByteArray("\xEF\xBB\xBF[Propri\xC3\xA9t\xC3\xA9s]\r\napropos=1\r\n") << 1 << true;
    QTest::newRow("byte-order mark, single-byte name") << "\xEF\xBB\xBF" + h + "apropos=1\r\n" << 1 << true;
    // Only one byte-order mark at the very start is skipped; after a second one the first line is
    // no header, so no section is found.
    QTest::newRow("byte-order mark only at the start counts") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + h
            + "apropos=1\r\n" << -99 << false;
    // A UTF-8 sequence cut short matches the section name in neither encoding.
    QTest::newRow("broken UTF-8 is no match")
        << QByteArray("[Propri\xC3t\xC3\xA9s]\r\napropos=1\r\n") << -99 << false;
}

void TestIniFile::readsApropos()
{
    QFETCH(QByteArray, content);
    QFETCH(int, integer);
    QFETCH(bool, ticked);

    const QString path = m_dir.filePath(QStringLiteral("read.ini"));
    // Removed before each row, so a "missing file" row finds no file left by an earlier row.
    QFile::remove(path);
    if (!content.isNull())
        writeBytes(path, content);
    const IniFile ini(path);
    QCOMPARE(ini.readInteger(kSection, kKey, -99), integer);
    QCOMPARE(ini.readBool(kSection, kKey, false), ticked);
}

// Each row gives the bytes before and after writing 1 for kKey in kSection; every byte outside the
// changed or added line must stay the same.
void TestIniFile::writeChangesOnlyItsLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The existing line keeps its key spelling "Apropos" and the blanks before '='; only the value
    // and its trailing blank are replaced.
    QTest::newRow("value replaced in place, spacing and key spelling kept")
        << QByteArray("; r\xE9glages\r\n[Autre]\r\nx=5\r\n\r\n" + kHeader
               + "\r\nfoo = bar\r\nApropos = 0 \r\nzz=1\r\n\r\n[Fin]\r\ny=2\r\n")
        << QByteArray("; r\xE9glages\r\n[Autre]\r\nx=5\r\n\r\n" + kHeader
               + "\r\nfoo = bar\r\nApropos = 1\r\nzz=1\r\n\r\n[Fin]\r\ny=2\r\n");
    // The new line goes after the section's last non-blank line, so the blank line before [Fin]
    // still separates the sections.
    QTest::newRow("key added after the section's last line, before the blank")
        << QByteArray(kHeader + "\r\nfoo=bar\r\n\r\n[Fin]\r\ny=2\r\n")
        << QByteArray(kHeader + "\r\nfoo=bar\r\napropos=1\r\n\r\n[Fin]\r\ny=2\r\n");
    // A missing final newline is supplied in the file's own LF style before the new line, which
    // ends with LF too.
    QTest::newRow("key added at an unterminated end of file")
        << QByteArray(kHeader + "\nfoo=bar") << QByteArray(kHeader + "\nfoo=bar\napropos=1\n");
    // A new section is appended after one blank line, with LF line ends like the rest of the file.
    QTest::newRow("section appended after other content, LF kept")
        << QByteArray("[Autre]\nx=5") << QByteArray("[Autre]\nx=5\n\n" + kHeader + "\napropos=1\n");
    QTest::newRow("only the first of two sections is written")
        << QByteArray(kHeader + "\r\napropos=0\r\n" + kHeader + "\r\napropos=0\r\n")
        << QByteArray(kHeader + "\r\napropos=1\r\n" + kHeader + "\r\napropos=0\r\n");
    // Rewriting the UTF-8 header in the single-byte set leaves other UTF-8 text, such as the value
    // under [Autre], as it was.
    QTest::newRow("UTF-8 header spelt in the single-byte set, the rest kept")
        << QByteArray("[Autre]\r\nnom=Andr\xC3\xA9\r\n[Propri\xC3\xA9t\xC3\xA9s]\r\napropos=0\r\n")
        << QByteArray("[Autre]\r\nnom=Andr\xC3\xA9\r\n" + kHeader + "\r\napropos=1\r\n");
    // The mark goes with the rewritten header, and the existing section is reused rather than a
    // second one appended.
    QTest::newRow("byte-order mark dropped, no second section") << QByteArray(
        "\xEF\xBB\xBF[Propri\xC3\xA9t\xC3\xA9s]\r\n") << QByteArray(kHeader + "\r\napropos=1\r\n");
    QTest::newRow("byte-order mark before a single-byte header") << QByteArray(
        "\xEF\xBB\xBF" + kHeader + "\r\napropos=1\r\n") << QByteArray(kHeader + "\r\napropos=1\r\n");
    // Two marks leave the first line no header, so the old bytes stay as they are and a new
    // section with the key is appended.
    QTest::newRow("two byte-order marks kept: the first line stays no header")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" + kHeader + "\r\napropos=0\r\n")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" + kHeader + "\r\napropos=0\r\n\r\n" + kHeader
               + "\r\napropos=1\r\n");
    // A stray CR, high bytes and a NUL around the section pass through unchanged.
    QTest::newRow("odd bytes elsewhere untouched")
        << QByteArray("\x01\xFF junk\r\r\n") + kHeader + "\r\napropos=0\r\n" + QByteArray("\x80\x81\x00z", 4)
        << QByteArray("\x01\xFF junk\r\r\n") + kHeader + "\r\napropos=1\r\n" + QByteArray("\x80\x81\x00z", 4);
}

void TestIniFile::writeChangesOnlyItsLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString path = m_dir.filePath(QStringLiteral("write.ini"));
    writeBytes(path, before);
    IniFile(path).writeInteger(kSection, kKey, 1);
    QCOMPARE(readBytes(path), after);
}

void TestIniFile::writeCreatesMissingFileAndDirectory()
{
    // Two directory levels of this path do not exist yet and must be created by the write.
    const QString path = m_dir.filePath(QStringLiteral("new/deeper/Tavel.ini"));
    IniFile(path).writeBool(kSection, kKey, true);
    // Two lines, the section name in the single-byte set.
    QCOMPARE(readBytes(path), QByteArray("[Propri\xE9t\xE9s]\r\napropos=1\r\n"));
}

void TestIniFile::writeThenReadRoundTrips()
{
    const QString path = m_dir.filePath(QStringLiteral("round.ini"));
    QFile::remove(path);
    // The same object serves every write and read, and each read must see what the last write put
    // there.
    IniFile ini(path);
    ini.writeBool(kSection, kKey, true);
    QVERIFY(ini.readBool(kSection, kKey, false));
    ini.writeBool(kSection, kKey, false);
    QVERIFY(!ini.readBool(kSection, kKey, true));

    // A value cannot break out of its line and plant another key.
    ini.writeString(kSection, QStringLiteral("note"), QStringLiteral("a\r\napropos=1"));
    QVERIFY(!ini.readBool(kSection, kKey, true));
    // CR and LF in a written value become spaces, so "a\r\napropos=1" reads back with two spaces
    // on one line and kKey stays false.
    QCOMPARE(ini.readString(kSection, QStringLiteral("note"), QString()), QStringLiteral("a  apropos=1"));

    // Blanks a read drops are not added again by each write of the same value.
    ini.writeString(kSection, QStringLiteral("marge"), QStringLiteral(" \tx"));
    const QByteArray once = readBytes(path);
    ini.writeString(kSection, QStringLiteral("marge"), QStringLiteral(" \tx"));
    QCOMPARE(readBytes(path), once);
    QCOMPARE(ini.readString(kSection, QStringLiteral("marge"), QString()), QStringLiteral("x"));
}

// Three ways a write can fail: the folder is not writable, the parent path is a regular file, or
// the target path is a directory.
void TestIniFile::failedWriteThrowsAndKeepsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only directory") << QStringLiteral("readonly");
    QTest::newRow("parent is a file") << QStringLiteral("fileparent");
    QTest::newRow("target is a directory") << QStringLiteral("dirtarget");
}

void TestIniFile::failedWriteThrowsAndKeepsFile()
{
    QFETCH(QString, kind);
    QTemporaryDir scratch;
    QString path = scratch.filePath(QStringLiteral("Tavel.ini"));
    const QByteArray original = kHeader + "\r\napropos=0\r\n";

    if (kind == u"readonly") {
        writeBytes(path, original);
        makeReadOnly(scratch.path());
    } else if (kind == u"fileparent") {
        writeBytes(scratch.filePath(QStringLiteral("plain")), "x");
        path = scratch.filePath(QStringLiteral("plain/Tavel.ini"));
    } else {
        QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("Tavel.ini")));
    }

    QString message;
    try {
        // The rights are dropped only inside the try block, so root is back before the catch and
        // before the permissions are reset.
        const AsNobodyWhenRoot nobody;
        IniFile(path).writeInteger(kSection, kKey, 1);
    } catch (const platform::IniWriteError& error) {
        message = error.message();
    }
    // Write permission goes back on the folder so QTemporaryDir can remove it; message stays empty
    // if nothing was thrown, which fails the comparison below.
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The expected message holds the path in native separators.
    QCOMPARE(message, QString::fromUtf8("Ne peut écrire dans ") + QDir::toNativeSeparators(path));
    // Only the read-only case had a file before the write to compare against.
    if (kind == u"readonly")
        QCOMPARE(readBytes(path), original);
}

// A read-only file that already says what would be written is no failure, and keeps its date.
void TestIniFile::sameBytesAreNotWrittenAgain()
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("Tavel.ini"));
    const QByteArray original = kHeader + "\r\napropos=1\r\n";
    writeBytes(path, original);
    // Both file and folder are read-only; writing true repeats the bytes already there and must
    // pass, while writing false must throw IniWriteError.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    makeReadOnly(scratch.path());
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        const AsNobodyWhenRoot nobody;
        IniFile(path).writeBool(kSection, kKey, true);
        QVERIFY_THROWS_EXCEPTION(platform::IniWriteError, IniFile(path).writeBool(kSection, kKey, false));
    }
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(readBytes(path), original);
    // An unchanged modification time shows the file was not rewritten.
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

void TestIniFile::specialFileIsReportedNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "fifo"
                                << QString::fromUtf8("C'est un tube nommé, pas un fichier ordinaire.");
    QTest::newRow("link to an endless device")
        << "zero" << QString::fromUtf8("C'est un périphérique, pas un fichier ordinaire.");
    // The file is the header plus kSettingsFileMaxBytes semicolons, so it is over the bound by the
    // header's length.
    QTest::newRow("larger than the bound")
        << "huge" << QString::fromUtf8("Il dépasse la taille permise (1 Mo).");
}

void TestIniFile::specialFileIsReportedNotRead()
{
    // A pipe would block the start forever and /dev/zero would be read until memory runs out.
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tavel.ini"));
    // A named pipe that the process can read and write, made with mode 0600.
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        writeBytes(path, kHeader + "\r\n" + QByteArray(platform::kSettingsFileMaxBytes, ';'));
    try {
        IniFile(path).readBool(kSection, kKey, true);
        QFAIL("no error");
    } catch (const platform::FileOpenError& error) {
        // The message has the path on its first line and the reason of the row on the second.
        QCOMPARE(error.message(), "Ne peut ouvrir le fichier " + path + u'\n' + reason);
    }
    // A write is refused for each kind of special file too, as IniWriteError.
    QVERIFY_THROWS_EXCEPTION(platform::IniWriteError, IniFile(path).writeBool(kSection, kKey, true));
}

void TestIniFile::linkedFileIsReadAndWrittenBehindTheLink()
{
    // People keep their settings in a dotfile folder and link them.
    QTemporaryDir home, dotfiles;
    const QString target = dotfiles.filePath(QStringLiteral("Tavel.ini"));
    const QString link = home.filePath(QStringLiteral("Tavel.ini"));
    // toLatin1 gives the single-byte spelling of the section name, the same bytes as kHeader.
    writeBytes(target, "[" + kSection.toLatin1() + "]\r\napropos=1\r\n");
    QVERIFY(QFile::link(target, link));
    QCOMPARE(IniFile(link).readBool(kSection, kKey, false), true);
    IniFile(link).writeBool(kSection, kKey, false);
    // After the write the link must still be a link and the new bytes must be in the target.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(target), "[" + kSection.toLatin1() + "]\r\napropos=0\r\n");
}

void TestIniFile::settingsPathFollowsConfigHome()
{
    // The variable is saved and put back at the end, a null value meaning it was unset.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    QCOMPARE(
        platform::settingsFilePath(QStringLiteral("Tavel.ini")), m_dir.path() + QStringLiteral("/Tavel.ini"));

    // The testing override replaces the whole path whatever the name asked for, and an empty
    // string clears it.
    platform::setSettingsFilePathForTesting(QStringLiteral("/elsewhere/t.ini"));
    QCOMPARE(platform::settingsFilePath(QStringLiteral("Tavel.ini")), QStringLiteral("/elsewhere/t.ini"));
    platform::setSettingsFilePathForTesting(QString());
    QCOMPARE(
        platform::settingsFilePath(QStringLiteral("Tavel.ini")), m_dir.path() + QStringLiteral("/Tavel.ini"));

    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

// Random files built from the characters that matter to the format, and random damage to a good
// file: reading never fails, and a write is always read back, whatever surrounds it.
void TestIniFile::randomInputNeverBreaksReaderOrWriter()
{
    // The alphabet holds the format's special characters, blanks, line ends, the hex prefix, the
    // key in both cases and some high bytes; sizeof minus 1 drops the literal's terminating NUL
    // but keeps the explicit \x00 before it.
    static const char kChars[] = "[]=;\r\n \t0x1APROPOSapropos\xE9\xC9\xA0\x81\x00";
    const QByteArray alphabet(kChars, sizeof kChars - 1);
    const QByteArray good = kHeader + "\r\nfoo=bar\r\napropos=1\r\n[Fin]\r\ny=2\r\n";
    // A fixed seed draws the same 3000 inputs on every run, so a failing round repeats.
    QRandomGenerator random(20260101);

    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        // Even rounds build up to 79 random bytes, one in four drawn from all 256 values and the
        // rest from the alphabet; odd rounds apply 1 to 5 random edits to a valid file.
        if (round % 2 == 0) {
            const int length = random.bounded(80);
            for (int i = 0; i < length; ++i) {
                bytes += random.bounded(4) == 0 ? char(random.bounded(256))
                                                : alphabet.at(random.bounded(alphabet.size()));
            }
        } else {
            bytes = good;
            for (int edits = random.bounded(1, 6); edits > 0; --edits) {
                // at may equal the size, so an insert can append; a removal there removes nothing
                // and an overwrite is skipped.
                const int at = random.bounded(int(bytes.size()) + 1);
                switch (random.bounded(3)) {
                case 0:
                    bytes.insert(at, char(random.bounded(256)));
                    break;
                case 1:
                    bytes.remove(at, 1);
                    break;
                default:
                    if (at < bytes.size())
                        bytes[at] = char(random.bounded(256));
                    break;
                }
            }
        }

        // Reading only has to return; whatever value it finds and parses is ignored.
        int ignored = 0;
        const std::optional<QString> value = platform::ini::findValue(bytes, kSection, kKey);
        if (value)
            platform::ini::parseInteger(*value, &ignored);

        // generate returns 32 random bits, so the cast to int gives negative values as well.
        const int written = int(random.generate());
        const QByteArray rewritten
            = platform::ini::withValue(bytes, kSection, kKey, QString::number(written));
        const std::optional<QString> back = platform::ini::findValue(rewritten, kSection, kKey);
        // On failure the rewritten bytes are printed percent-encoded, so control and high bytes
        // can be seen.
        QVERIFY2(back && back->toInt() == written, rewritten.toPercentEncoding().constData());
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
