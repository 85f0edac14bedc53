#include "perpcal/TPerpetualCalendarDlg.h"

#include "ui_TPerpetualCalendarDlg.h"

#include "dates/DateArith.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/ErrorDisplay.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/WindowFrame.h"

#include <QShowEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kListItemHeight = 16;

// A glyph with its grey twin for the disabled state; a missing picture leaves the button bare.
QIcon buttonGlyph(const QString& normal, const QString& disabled)
{
    QIcon icon;
    const auto present = [](const QString& path) {
        return platform::entryKind(path, platform::Links::Follow) == platform::EntryKind::Regular;
    };
    if (present(normal))
        icon.addFile(normal, QSize(), QIcon::Normal);
    if (present(disabled))
        icon.addFile(disabled, QSize(), QIcon::Disabled);
    return icon;
}

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kListItemHeight};
    }
};

// The last day of a month by the program's month lengths. Outside 1901-2099 those can grant a
// 29 February the real calendar lacks, which the grid would refuse, so its calendar caps them.
int lastDay(int month, int year)
{
    const int days = DaysInMonth(static_cast<uint16_t>(month), year);
    const int real = TMonthGrid::monthLength(year, month);
    return real > 0 ? std::min(days, real) : days;
}

} // namespace

TPerpetualCalendarDlg::TPerpetualCalendarDlg(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TPerpetualCalendarDlg>())
{
    ui->setupUi(this);
    setFixedSize(193, 171);

    ui->Month->setFont(platform::fontOf(QStringLiteral("Arial"), 13));
    ui->Month->setItemDelegate(new FixedHeightDelegate(ui->Month));
    ui->Year->setFont(platform::fontOf(QStringLiteral("Arial"), 12));
    ui->Year->setRange(kFirstYear, kLastYear);
    ui->Year->setValue(kFirstYear);
    ui->BitBtn1->setFont(platform::fontOf(QStringLiteral("Arial"), 12));
    ui->BitBtn2->setFont(platform::fontOf(QStringLiteral("Arial"), 12));
    ui->BitBtn1->setIcon(
        buttonGlyph(QStringLiteral(":/art/tick.png"), QStringLiteral(":/art/tick_disabled.png")));
    ui->BitBtn2->setIcon(
        buttonGlyph(QStringLiteral(":/art/cross.png"), QStringLiteral(":/art/cross_disabled.png")));

    connect(ui->Month, &QComboBox::activated, this, &TPerpetualCalendarDlg::MonthChange);
    connect(ui->Year, &TYearSpinEdit::textChanged, this, &TPerpetualCalendarDlg::YearChange);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TPerpetualCalendarDlg::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TPerpetualCalendarDlg::BitBtn2Click);

    FormCreate();
}

TPerpetualCalendarDlg::~TPerpetualCalendarDlg() = default;

QString TPerpetualCalendarDlg::CancelCaption(TLanguage language)
{
    switch (EffectiveLanguage(language)) {
    case laDefault:
    case laEnglish:
        return QStringLiteral("&Cancel");
    case laGerman:
        return QStringLiteral("&Annulieren");
    case laFrench:
        return QStringLiteral("&Annuler");
    case laItalian:
        return QStringLiteral("&Annulare");
    case laSpanish:
        return QStringLiteral("&Cancelar");
    }
    return QStringLiteral("&Cancel");
}

void TPerpetualCalendarDlg::FormCreate()
{
    platform::reportErrors([this] {
        // No close box: the buttons and Escape are the only ways out.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        platform::useBareTitleBar(this);
    });
}

void TPerpetualCalendarDlg::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TPerpetualCalendarDlg::FormShow()
{
    platform::reportErrors([this] {
        if (Language == laDefault)
            Language = SystemLanguage();
        // The process-wide names are the platform's, for whoever formats dates with names; the
        // grid is told its own.
        InstallDateNames(Language);
        TMonthGrid::DayNames heading;
        for (int d = 1; d <= TMonthGrid::kColumns; ++d)
            heading[static_cast<size_t>(d - 1)] = ShortDayName(d, Language);
        ui->Calendar->setDayNames(heading);
        ui->Calendar->setDayMarks(DaysWithNotes);
        ui->Calendar->setMatchMarks(DaysWithMatches);

        ui->Month->clear();
        for (int m = 1; m <= 12; ++m)
            ui->Month->addItem(MonthName(m, Language));

        showDate();
        ui->Month->setCurrentIndex(ui->Calendar->month() - 1);
        ui->Year->setValue(ui->Calendar->year());
        ui->BitBtn2->setText(CancelCaption(Language));
        ui->Calendar->setFocus();
    });
}

void TPerpetualCalendarDlg::showDate()
{
    // A caller's text that is no date must not leave the dialog half prepared: the failure is
    // shown and the dialog opens on today instead.
    const bool shown = platform::reportErrors([this] {
        const QDate date = platform::parseDateText(DateText);
        if (!ui->Calendar->setDate(date.year(), date.month(), date.day()))
            throw platform::invalidDateError(DateText);
    });
    if (shown)
        return;
    const QDate today = platform::today();
    ui->Calendar->setDate(today.year(), today.month(), today.day());
}

void TPerpetualCalendarDlg::MonthChange()
{
    platform::reportErrors([this] {
        const int month = ui->Month->currentIndex() + 1;
        if (month < 1)
            return;
        TMonthGrid& grid = *ui->Calendar;
        const int last = lastDay(month, grid.year());
        if (grid.day() > last)
            grid.setDay(last);
        grid.setMonth(month);
    });
}

void TPerpetualCalendarDlg::YearChange()
{
    platform::reportErrors([this] {
        const int year = ui->Year->value();
        TMonthGrid& grid = *ui->Calendar;
        const int last = lastDay(grid.month(), year);
        if (grid.day() > last)
            grid.setDay(last);
        grid.setYear(year);
    });
}

void TPerpetualCalendarDlg::BitBtn1Click()
{
    platform::reportErrors([this] {
        // Enter in the year field presses OK without a focus change: apply the range first so
        // a half-typed year never reaches the caller.
        ui->Year->enforceRange();
        const TMonthGrid& grid = *ui->Calendar;
        const QDate date = platform::encodeDate(grid.year(), grid.month(), grid.day());
        DateText = platform::formatDateText(date).left(platform::kDateTextLength);
        done(QDialog::Accepted);
    });
}

void TPerpetualCalendarDlg::BitBtn2Click()
{
    platform::reportErrors([this] { done(QDialog::Rejected); });
}

void TPerpetualCalendarDlg::reject()
{
    BitBtn2Click();
}
