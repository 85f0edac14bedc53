// A day's two files as the page loads them, and the save of what was loaded; with
// TAVEL_FUZZ_AT_BOUND, at the read bound and just past it.
#include "FuzzSupport.h"

#include "daynotes/DayNoteFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"

namespace {

const QString kDate = QStringLiteral("06/03/1998");
const QString kExtension = QStringLiteral("tav");
constexpr qint64 kBound = platform::kDayFileMaxBytes;

const fuzz::ScratchFolder* folder = nullptr;

// The input repeated to a length near the bound, where the reader's limit lies.
QByteArray nearBound(const QByteArray& bytes, int offset)
{
    const QByteArray unit = bytes.isEmpty() ? QByteArray("x") : bytes;
    QByteArray out = unit.repeated(int(kBound / unit.size()) + 2);
    out.truncate(kBound + offset);
    return out;
}

bool wholeText(const QByteArray& bytes)
{
    return !bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF");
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
    // fuzz_day_page_at_bound grows every input to the read bound, give or take a few bytes: a
    // megabyte written, read and saved costs as much as a thousand small inputs.
#ifdef TAVEL_FUZZ_AT_BOUND
    constexpr bool atBound = true;
#else
    constexpr bool atBound = false;
#endif
    const int offset = input.ConsumeIntegralInRange(-4, 4);
    QByteArray notes = fuzz::bytesOf(input.ConsumeRandomLengthString());
    const QByteArray hours = fuzz::bytesOf(input.ConsumeRemainingBytesAsString());
    if (atBound)
        notes = nearBound(notes, offset);
    folder->clear();
    folder->write(QStringLiteral("060398N.tav"), notes);
    folder->write(QStringLiteral("060398T.tav"), hours);

    bool whole = true;
    daynotes::DayPage page;
    try {
        page = daynotes::loadDayPage(folder->path(), kExtension, kDate, &whole);
    } catch (const platform::FileOpenError&) {
        FUZZ_CHECK(notes.size() > kBound || hours.size() > kBound);
        return 0;
    }
    FUZZ_CHECK(notes.size() <= kBound && hours.size() <= kBound);
    FUZZ_CHECK(page.notes == platform::splitTextLines(notes));
    FUZZ_CHECK(page.hours.size() == daynotes::kHourCount);
    FUZZ_CHECK(whole == (wholeText(notes) && wholeText(hours)));

    const daynotes::DayPage written = daynotes::pageAsWritten(page);
    FUZZ_CHECK(daynotes::pageAsWritten(written) == written);
    // A page not taken whole is never saved over its files.
    if (!whole)
        return 0;
    try {
        daynotes::saveDayPage(folder->path(), kExtension, kDate, page);
    } catch (const platform::FileCreateError&) {
        // Only a text that would grow past the bound is refused (single-byte text in UTF-8).
        FUZZ_CHECK(platform::joinTextLines(written.notes).size() > kBound
            || platform::joinTextLines(written.hours).size() > kBound);
        return 0;
    }
    FUZZ_CHECK(daynotes::loadDayPage(folder->path(), kExtension, kDate) == written);
    FUZZ_CHECK(daynotes::saveDayPage(folder->path(), kExtension, kDate, written) == 0);
    return 0;
}
