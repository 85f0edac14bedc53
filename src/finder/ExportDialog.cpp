/*
 * Lets the user pick a date range and a format, then writes the pad's day files in that range to
 * one file. The constructor builds the form and sets the range to the month of the page. The
 * export button opens a save window through chooseFileAndExport, which hands the chosen path to
 * exportTo. exportTo refuses a target named like a day file, gathers the days with collectDays and
 * renders them as iCalendar or Markdown. It then saves the bytes atomically and shows how many
 * days were written and how many files were skipped.
 */
#include "finder/ExportDialog.h"

#include "dates/Language.h"
#include "pad/TCalendarPad.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Regional.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TextLines.h"
#include "platform/gui/ErrorDisplay.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

ExportDialog::ExportDialog(TCalendarPad* pad, daynotes::CalendarIdentity identity, QWidget* parent)
    : QDialog(parent)
    , m_pad(pad)
    , m_identity(std::move(identity))
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
    , m_format(new QComboBox(this))
    , m_status(new QLabel(this))
{
    const TLanguage language = m_pad->Language();
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(WordFor(Word::ExportTitle, language));
    m_from->setObjectName(QStringLiteral("from"));
    m_to->setObjectName(QStringLiteral("to"));
    m_format->setObjectName(QStringLiteral("format"));
    m_status->setObjectName(QStringLiteral("status"));
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        // Both date edits show dates in the short format of the regional settings.
        edit->setDisplayFormat(platform::regionalSettings().shortDateFormat);
    }
    // The combo's row order stands for the format: row 0 is iCalendar and row 1 is Markdown, which
    // setFormat and exportTo both rely on.
    m_format->addItem(WordFor(Word::ExportICalendar, language));
    m_format->addItem(WordFor(Word::ExportMarkdown, language));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save
        = buttons->addButton(WordFor(Word::ExportButton, language), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("export"));
    buttons->addButton(WordFor(Word::CloseButton, language), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("close"));
    // Only the button's click is wired and the box's accepted signal is not, so the dialog stays
    // open after an export and its status can be read.
    connect(save, &QPushButton::clicked, this, &ExportDialog::chooseFileAndExport);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(WordFor(Word::ExportFrom, language), m_from);
    form->addRow(WordFor(Word::ExportTo, language), m_to);
    form->addRow(WordFor(Word::ExportFormat, language), m_format);
    form->addRow(m_status);
    form->addRow(buttons);

    // If the pad's date cannot be parsed, today is kept.
    QDate page = platform::today();
    try {
        page = platform::parseDateText(m_pad->Date());
    } catch (const platform::Error&) {
    }
    // The range covers the whole month of that date: a page in February of a leap year gives the
    // 1st to the 29th.
    setRange(QDate(page.year(), page.month(), 1), QDate(page.year(), page.month(), page.daysInMonth()));
}

void ExportDialog::setRange(const QDate& from, const QDate& to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

void ExportDialog::setFormat(Format format)
{
    m_format->setCurrentIndex(format == Format::ICalendar ? 0 : 1);
}

void ExportDialog::chooseFileAndExport()
{
    const bool ics = m_format->currentIndex() == 0;
    // The suggestion lies in the pad's folder and carries the range's first day in ISO form, then
    // ics or md after the dot.
    const QString suggested
        = QDir(m_pad->Directory())
              .filePath(QStringLiteral("tavel99-%1.%2")
                            .arg(m_from->date().toString(Qt::ISODate), ics ? "ics" : "md"));
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), suggested,
        ics ? QStringLiteral("iCalendar (*.ics)") : QStringLiteral("Markdown (*.md *.txt)"));
    // An empty path means the save window was cancelled, and nothing is written.
    if (!path.isEmpty())
        exportTo(path);
}

bool ExportDialog::exportTo(const QString& path)
{
    return platform::reportErrors([&] {
        // A link chosen in the file window is followed, but never onto a day file: that would
        // replace the notes behind it.
        const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).canonicalFilePath() : path;
        // Both the chosen name and the name the link leads to are tested, so a freely named link
        // that points at a day file is refused too.
        if (daynotes::isDayFileName(QFileInfo(path).fileName(), m_pad->ExtensionFile())
            || daynotes::isDayFileName(QFileInfo(target).fileName(), m_pad->ExtensionFile()))
            throw platform::fileCreateError(QDir::toNativeSeparators(path),
                QStringLiteral("C'est le nom d'un fichier de notes : l'export ne le remplace pas."));
        // A range entered backwards is put in order, so a from date later than the to date still
        // exports the days between them.
        const QDate from = std::min(m_from->date(), m_to->date());
        const QDate to = std::max(m_from->date(), m_to->date());
        const daynotes::DayFolder folder {m_pad->Directory(), m_pad->ExtensionFile(), m_pad->StartTime()};
        const daynotes::ExportDays days = daynotes::collectDays(folder, from, to);
        const QByteArray bytes = m_format->currentIndex() == 0
            ? daynotes::iCalendarOf(days.days, folder.firstHour,
                QDateTime(platform::today(), platform::currentTime()), m_identity)
            : daynotes::markdownOf(days.days, folder.firstHour, m_pad->Language());
        // The save follows a link at path; the day-file test above has already refused any link
        // whose target is named like a day file.
        platform::saveBytesAtomically(path, bytes, platform::Links::Follow);
        const TLanguage language = m_pad->Language();
        QStringList status {
            CountFor(int(days.days.size()), Word::OneDayExported, Word::DaysExported, language)};
        if (days.unreadable > 0)
            status << CountFor(days.unreadable, Word::OneFileSkipped, Word::FilesSkipped, language);
        m_status->setText(status.join(QStringLiteral(" · ")));
    });
}
