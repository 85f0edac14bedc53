// A day with the synchronisers' conflict copies beside it: the copies read as other versions,
// taken into the page and saved, which removes them.
#include "FuzzSupport.h"

#include "daynotes/DayDocument.h"
#include "platform/core/TextLines.h"

namespace {

// The day that the files written below belong to.
const QString kDate = QStringLiteral("06/03/1998");

// One spelling per synchroniser, and this program's own.
const QString kCopyNames[] = {
    QStringLiteral("060398%1.sync-conflict-20261213-101530-ABCDEFG.tav"),
    QStringLiteral("060398%1 (conflicted copy 2026-12-13 101530).tav"),
    QStringLiteral("060398%1 (Laptop's conflicted copy 2026-12-13).tav"),
    QStringLiteral("060398%1.sync-conflict-20261212-080000-TAVEL99.tav"),
};

// Set once by LLVMFuzzerInitialize and used by every input.
const fuzz::ScratchFolder* folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::fixEnvironment(argc, argv, true);
    static const fuzz::ScratchFolder scratch;
    folder = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The notes copy and the hours copy may take different spellings; %1 becomes N or T.
    const QString notesCopy = kCopyNames[input.ConsumeIntegralInRange(0, 3)].arg(u'N');
    const QString hoursCopy = kCopyNames[input.ConsumeIntegralInRange(0, 3)].arg(u'T');
    const QByteArray dayNotes = fuzz::bytesOf(input.ConsumeRandomLengthString());
    const QByteArray dayHours = fuzz::bytesOf(input.ConsumeRandomLengthString());
    const QByteArray copyNotes = fuzz::bytesOf(input.ConsumeRandomLengthString());
    // The last file takes whatever bytes remain.
    const QByteArray copyHours = fuzz::bytesOf(input.ConsumeRemainingBytesAsString());
    folder->clear();
    folder->write(QStringLiteral("060398N.tav"), dayNotes);
    folder->write(QStringLiteral("060398T.tav"), dayHours);
    folder->write(notesCopy, copyNotes);
    folder->write(hoursCopy, copyHours);

    daynotes::DayDocument document;
    daynotes::DayPage shown;
    // shown acts as the displayed page: pageReplaced fills it and the working copy reads it back,
    // so the taking-in below is judged by what reaches the page.
    QObject::connect(&document, &daynotes::DayDocument::pageReplaced,
        [&shown](const daynotes::DayPage& page) { shown = page; });
    document.setWorkingCopy([&shown] { return shown; });
    document.setDirectory(folder->path());
    document.setExtension(QStringLiteral("tav"));
    document.setDate(kDate);
    document.load();

    const daynotes::DayPage stored = document.storedCopy();
    // Each listed version must hold its copy's lines, the hours in their written form, and must
    // differ from the stored file; a copy equal to it is not listed.
    for (const daynotes::OtherVersion& other : document.otherVersions()) {
        const bool notes = other.which == daynotes::DayFile::Notes;
        const QStringList lines = platform::splitTextLines(notes ? copyNotes : copyHours);
        FUZZ_CHECK(other.lines == (notes ? lines : daynotes::pageAsWritten({{}, lines}).hours));
        FUZZ_CHECK(other.lines != (notes ? stored.notes : stored.hours));
    }
    // Nothing can be taken in without versions or on a read-only page.
    if (document.otherVersions().isEmpty() || document.isReadOnly())
        return 0;

    const QList<daynotes::OtherVersion> others = document.otherVersions();
    // The expected page is computed from the list as it stood before takeInOtherVersions.
    const daynotes::DayPage merged = daynotes::takeIn(stored, others);
    document.takeInOtherVersions();
    FUZZ_CHECK(shown == merged);
    FUZZ_CHECK(document.hasTakenIn());
    // Inputs stay far below the bound: any failure of the save is a fault.
    document.save();
    // The reloaded page equals the merge in its written form, and the save removed every copy.
    FUZZ_CHECK(daynotes::loadDayPage(folder->path(), QStringLiteral("tav"), kDate)
        == daynotes::pageAsWritten(merged));
    for (const daynotes::OtherVersion& other : others)
        FUZZ_CHECK(!QFile::exists(other.path));
    return 0;
}
