// The day files' line reader: any bytes, in either encoding, up to the read bound.
#include "FuzzSupport.h"

#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A day file is never read past the bound; -max_len decides how far the fuzzer reaches.
    if (qint64(size) > platform::kDayFileMaxBytes)
        return 0;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QStringList lines = platform::splitTextLines(bytes);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));

    // What a save writes reads back as the same lines, and is written the same again.
    const QByteArray written = platform::joinTextLines(lines);
    FUZZ_CHECK(platform::splitTextLines(written) == lines);
    FUZZ_CHECK(platform::joinTextLines(platform::splitTextLines(written)) == written);

    // Well-formed UTF-8 (up to a zero byte) reads as UTF-8; every byte of the single-byte set
    // comes back from its character.
    const QByteArray text = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    // A byte-order mark at the start is no character of the text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString strict = utf8(text);
    if (!utf8.hasError())
        FUZZ_CHECK(platform::decodeText(text) == strict);
    // A stray byte before the text changes nothing of it; a byte-order mark after it is text.
    const QString mark = text.startsWith("\xEF\xBB\xBF") ? QStringLiteral("\uFEFF") : QString();
    FUZZ_CHECK(platform::decodeText("\x80" + text) == u'€' + mark + platform::decodeText(text));
    FUZZ_CHECK(platform::encodeWindows1252(platform::decodeWindows1252(bytes)) == bytes);
    return 0;
}
