/*
 * Exercises the perpetual-calendar dialog and its month grid through Qt Test, driving them by
 * simulated keys and clicks and checking what the caller gets back in DateText. Each dialog test
 * opens the form through prepareDialog/openDialog, which sets DateText and Language before the
 * dialog is shown, and then finds its controls by their object names. ScopedRegional and
 * ScopedClock pin the locale, date format and current time for one test's scope, so date parsing
 * and the fall-back to today are repeatable. The second group of tests builds a TMonthGrid alone
 * to check cell layout, rejected dates, mouse and arrow-key choice, and the bold and framed marks
 * drawn from per-month day bitmasks.
 */
#include "perpcal/TMonthGrid.h"
#include "perpcal/TPerpetualCalendarDlg.h"
#include "perpcal/TYearSpinEdit.h"

#include "TestSupport.h"
#include "platform/gui/ErrorDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// An open dialog and its controls, found by the names the form gives them.
struct OpenDialog {
    // Owns the dialog; the control pointers below are its children and stay valid only while this
    // object lives. Each is null if the form has no child of that name and type.
    std::unique_ptr<TPerpetualCalendarDlg> dlg;
    TMonthGrid* grid = nullptr;
    QComboBox* month = nullptr;
    TYearSpinEdit* year = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;

    QDate gridDate() const { return QDate(grid->year(), grid->month(), grid->day()); }

    // Takes a 1-based month and turns it into the combo's 0-based index.
    void pickMonth(int month1to12) const
    {
        month->setCurrentIndex(month1to12 - 1);
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction,
        // so it is emitted here to make the dialog react as if the user had picked the month.
        emit month->activated(month1to12 - 1);
    }

    void typeYear(const QString& text) const
    {
        // Select-all plus Backspace empties the field first. keyClicks then types one character at
        // a time, so the grid follows every partial year on the way; an empty text leaves the
        // field empty.
        year->selectAll();
        QTest::keyClick(year, Qt::Key_Backspace);
        QTest::keyClicks(year, text);
    }
};

// Sets the inputs but does not show the dialog; the tests show that language texts are applied
// only on show, so callers may inspect or change the dialog before it appears.
OpenDialog prepareDialog(const QString& dateText, TLanguage language = laEnglish)
{
    OpenDialog d;
    d.dlg = std::make_unique<TPerpetualCalendarDlg>();
    d.dlg->DateText = dateText;
    d.dlg->Language = language;
    d.grid = d.dlg->findChild<TMonthGrid*>(QStringLiteral("Calendar"));
    d.month = d.dlg->findChild<QComboBox*>(QStringLiteral("Month"));
    d.year = d.dlg->findChild<TYearSpinEdit*>(QStringLiteral("Year"));
    d.ok = d.dlg->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    d.cancel = d.dlg->findChild<QPushButton*>(QStringLiteral("BitBtn2"));
    return d;
}

// Shows the dialog without a modal loop, so the test keeps control and can drive it directly.
OpenDialog openDialog(const QString& dateText, TLanguage language = laEnglish)
{
    OpenDialog d = prepareDialog(dateText, language);
    d.dlg->show();
    return d;
}

// Collects what would have been shown in an error box.
struct ErrorCapture {
    QStringList messages;
    // Routes every error message into the list for as long as this object lives; the lambda keeps
    // this object's address, so it must stay where it was built.
    ErrorCapture()
    {
        platform::setErrorSink([this](const QString& m) { messages << m; });
    }
    // An empty function restores the default sink once the test's scope ends.
    ~ErrorCapture() { platform::setErrorSink({}); }
};

} // namespace

// One private slot per test; QtTest runs each X_data slot first and then X once per row it adds.
class TestPerpetualCalendar : public QObject {
    Q_OBJECT

private slots:
    void formHasItsLayout();
    void showsTheCallersDate_data();
    void showsTheCallersDate();
    void monthChangeClampsDay_data();
    void monthChangeClampsDay();
    void yearChangeClampsDay_data();
    void yearChangeClampsDay();
    void typingYearMovesGridDigitByDigit();
    void yearRangeAppliedOnFocusLoss_data();
    void yearRangeAppliedOnFocusLoss();
    void okReturnsChosenDate_data();
    void okReturnsChosenDate();
    void enterInYearFieldReturnsYearInRange();
    void cancelLeavesDateText_data();
    void cancelLeavesDateText();
    void followsLanguage_data();
    void followsLanguage();
    void unreadableDateTextIsReportedAndTodayShown_data();
    void unreadableDateTextIsReportedAndTodayShown();
    void modalDialogDrivenToOk();

    void gridPlacesDaysMondayFirst_data();
    void gridPlacesDaysMondayFirst();
    void gridRefusesDatesThatDoNotExist_data();
    void gridRefusesDatesThatDoNotExist();
    void gridClickChoosesDay();
    void gridArrowKeysMoveWithinMonth_data();
    void gridArrowKeysMoveWithinMonth();
    void daysWithNotesInBold();
    void daysFoundFramedBesideBold();
};

void TestPerpetualCalendar::formHasItsLayout()
{
    // Pins the regional settings to English for this scope; a second argument, used in
    // okReturnsChosenDate, also sets the short date format.
    ScopedRegional regional(QStringLiteral("en"));
    OpenDialog d = openDialog(QStringLiteral("06/03/1998"));
    QCOMPARE(d.dlg->size(), QSize(193, 171));
    QCOMPARE(d.dlg->windowTitle(), QStringLiteral("Calendar"));
    // The title bar must offer no close button.
    QVERIFY(!(d.dlg->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(d.grid->geometry(), QRect(5, 34, 183, 106));
    QCOMPARE(d.month->geometry(), QRect(5, 5, 126, 24));
    QCOMPARE(d.year->geometry(), QRect(135, 5, 53, 24));
    QCOMPARE(d.ok->geometry(), QRect(5, 144, 86, 22));
    QCOMPARE(d.cancel->geometry(), QRect(95, 144, 93, 22));
    QCOMPARE(d.ok->text(), QStringLiteral("&OK"));
    QVERIFY(d.ok->isDefault());
    QCOMPARE(d.month->count(), 12);
    // The grid, not the month combo, holds the initial focus.
    QCOMPARE(d.dlg->focusWidget(), d.grid);

    // Tab order: grid, month, year, OK, cancel.
    const QList<QWidget*> named {d.grid, d.month, d.year, d.ok, d.cancel};
    QList<QWidget*> order;
    // Walks the circular focus chain once from the grid, keeping each named control the first time
    // it is met; other widgets in the chain are skipped, so only the relative order of the five is
    // checked.
    QWidget* w = d.grid;
    do {
        if (named.contains(w) && !order.contains(w))
            order << w;
        w = w->nextInFocusChain();
    } while (w != d.grid);
    QCOMPARE(order, named);
}

void TestPerpetualCalendar::showsTheCallersDate_data()
{
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QDate>("grid");
    QTest::addColumn<QString>("yearText");

    QTest::newRow("31 January 1999") << "31/01/1999" << QDate(1999, 1, 31) << "1999";
    // The year field runs from 1981 to 2099, as the rows below and the focus-loss tests show.
    QTest::newRow("last year of the range") << "31/12/2099" << QDate(2099, 12, 31) << "2099";
    // The field can only show its bounds; a later year follows it, an earlier one does not.
    QTest::newRow("after the range moves to 2099") << "15/06/2150" << QDate(2099, 6, 15) << "2099";
    // The grid keeps 1975 while the field, unable to go below its minimum, shows 1981.
    QTest::newRow("before the range keeps its year") << "15/06/1975" << QDate(1975, 6, 15) << "1981";
}

void TestPerpetualCalendar::showsTheCallersDate()
{
    QFETCH(QString, dateText);
    QFETCH(QDate, grid);
    QFETCH(QString, yearText);
    ScopedRegional regional(QStringLiteral("en"));
    ScopedClock clock(QDateTime(QDate(2010, 8, 20), QTime(12, 0)));

    OpenDialog d = openDialog(dateText);
    QCOMPARE(d.gridDate(), grid);
    QCOMPARE(d.month->currentIndex(), grid.month() - 1);
    QCOMPARE(d.year->text(), yearText);
}

void TestPerpetualCalendar::monthChangeClampsDay_data()
{
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("expected");

    // Picking a shorter month clamps the day to that month's last day: 31 March becomes 30 April,
    // and 30 January 2000 becomes 29 February because 2000 is a leap year.
    QTest::newRow("31 March to April") << "31/03/1998" << 4 << QDate(1998, 4, 30);
    QTest::newRow("31 May to June") << "31/05/1998" << 6 << QDate(1998, 6, 30);
    QTest::newRow("31 January 1999 to February") << "31/01/1999" << 2 << QDate(1999, 2, 28);
    QTest::newRow("30 January 2000 to February") << "30/01/2000" << 2 << QDate(2000, 2, 29);
    QTest::newRow("31 stays in July") << "31/05/1998" << 7 << QDate(1998, 7, 31);
    QTest::newRow("30 stays in March") << "30/01/1998" << 3 << QDate(1998, 3, 30);
    QTest::newRow("29 stays in leap February") << "29/01/2004" << 2 << QDate(2004, 2, 29);
    // Day 12 exists in every month, so it passes through unchanged.
    QTest::newRow("short day unchanged") << "12/10/1998" << 2 << QDate(1998, 2, 12);
}

void TestPerpetualCalendar::monthChangeClampsDay()
{
    QFETCH(QString, dateText);
    QFETCH(int, month);
    QFETCH(QDate, expected);
    ScopedRegional regional(QStringLiteral("en"));

    OpenDialog d = openDialog(dateText);
    d.pickMonth(month);
    QCOMPARE(d.gridDate(), expected);
}

void TestPerpetualCalendar::yearChangeClampsDay_data()
{
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("lastDigit");
    QTest::addColumn<QDate>("expected");

    // 2001 is not a leap year, so 29 February clamps to 28; 2004 is, so the day survives.
    QTest::newRow("29 February 2000 to 2001") << "29/02/2000"
                                              << "1" << QDate(2001, 2, 28);
    QTest::newRow("29 February 2000 to 2004") << "29/02/2000"
                                              << "4" << QDate(2004, 2, 29);
    QTest::newRow("31 December keeps its day") << "31/12/1998"
                                               << "9" << QDate(1999, 12, 31);
}

void TestPerpetualCalendar::yearChangeClampsDay()
{
    QFETCH(QString, dateText);
    QFETCH(QString, lastDigit);
    QFETCH(QDate, expected);
    ScopedRegional regional(QStringLiteral("en"));

    OpenDialog d = openDialog(dateText);
    // Overtype the last digit so the field changes once, through no intermediate year.
    QTest::keyClick(d.year, Qt::Key_End);
    QTest::keyClick(d.year, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(d.year, lastDigit);
    QCOMPARE(d.year->text(), QString::number(expected.year()));
    QCOMPARE(d.gridDate(), expected);
}

void TestPerpetualCalendar::typingYearMovesGridDigitByDigit()
{
    ScopedRegional regional(QStringLiteral("en"));
    OpenDialog d = openDialog(QStringLiteral("15/06/1998"));

    // Emptying the field moves the grid to the range minimum, 1981, while the text stays empty.
    d.year->selectAll();
    QTest::keyClick(d.year, Qt::Key_Backspace);
    QCOMPARE(d.year->text(), QString());
    QCOMPARE(d.grid->year(), 1981);

    // Typing "2005" gives the partial years 2, 20, 200 and 2005; the grid follows each one even
    // though the first three lie below the field's range, and 15 June exists in all of them.
    const QList<int> steps {2, 20, 200, 2005};
    for (int i = 0; i < steps.size(); ++i) {
        QTest::keyClick(d.year, QStringLiteral("2005").at(i).toLatin1());
        QCOMPARE(d.grid->year(), steps.at(i));
        QCOMPARE(d.gridDate(), QDate(steps.at(i), 6, 15));
    }

    // A fifth digit and letters are not taken.
    QTest::keyClicks(d.year, QStringLiteral("7x"));
    QCOMPARE(d.year->text(), QStringLiteral("2005"));

    // The arrows step within the range.
    QTest::keyClick(d.year, Qt::Key_Up);
    QCOMPARE(d.grid->year(), 2006);
}

void TestPerpetualCalendar::yearRangeAppliedOnFocusLoss_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<int>("gridYearAfter");

    // Leaving the field clamps the typed year: 5 rises to 1981, 2150 falls to 2099, 2042 is kept,
    // and an empty field becomes 1981.
    QTest::newRow("below the range") << "5"
                                     << "1981" << 1981;
    QTest::newRow("above the range") << "2150"
                                     << "2099" << 2099;
    QTest::newRow("inside the range") << "2042"
                                      << "2042" << 2042;
    QTest::newRow("emptied") << ""
                             << "1981" << 1981;
}

void TestPerpetualCalendar::yearRangeAppliedOnFocusLoss()
{
    QFETCH(QString, typed);
    QFETCH(QString, fieldAfter);
    QFETCH(int, gridYearAfter);
    ScopedRegional regional(QStringLiteral("en"));

    OpenDialog d = openDialog(QStringLiteral("31/05/1998"));
    // The window must be active for setFocus to give real focus, because focus-in and focus-out
    // events are what trigger the clamp.
    QApplication::setActiveWindow(d.dlg.get());
    d.year->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return d.year->hasFocus(); }));
    d.typeYear(typed);
    // Moving focus to OK is what leaves the year field and applies the range.
    d.ok->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return !d.year->hasFocus(); }));

    QCOMPARE(d.year->text(), fieldAfter);
    // 31 May exists in every year, so only the year part of the grid's date changes.
    QCOMPARE(d.gridDate(), QDate(gridYearAfter, 5, 31));
}

void TestPerpetualCalendar::okReturnsChosenDate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("day/month/year") << "dd/MM/yyyy"
                                    << "31/01/1999"
                                    << "06/03/1998";
    QTest::newRow("month/day/year") << "M/d/yyyy"
                                    << "1/31/1999"
                                    << "3/6/1998";
    QTest::newRow("year-month-day") << "yyyy-MM-dd"
                                    << "1999-01-31"
                                    << "1998-03-06";
    // The returned text is cut to ten characters: "06 / 03 / 1998" keeps only "06 / 03 / ", where
    // the six-character "MM / " part plus "06 / " already fill the ten places.
    QTest::newRow("cut to ten characters") << "dd / MM / yyyy"
                                           << "31 / 01 / 1999"
                                           << "06 / 03 / ";
}

void TestPerpetualCalendar::okReturnsChosenDate()
{
    QFETCH(QString, format);
    QFETCH(QString, dateText);
    QFETCH(QString, expected);
    ScopedRegional regional(QStringLiteral("en"), format);

    OpenDialog d = openDialog(dateText);
    // Every row's input is read with that row's regional format, so all of them parse to 31
    // January 1999.
    QCOMPARE(d.gridDate(), QDate(1999, 1, 31));
    // March, then 1998, then a click on day 6 gives 6 March 1998, which is written back in the
    // same format.
    d.pickMonth(3);
    d.typeYear(QStringLiteral("1998"));
    QTest::mouseClick(d.grid, Qt::LeftButton, {}, d.grid->dayRect(6).center());
    QCOMPARE(d.gridDate(), QDate(1998, 3, 6));

    QTest::mouseClick(d.ok, Qt::LeftButton);
    QCOMPARE(d.dlg->result(), int(QDialog::Accepted));
    QVERIFY(!d.dlg->isVisible());
    QCOMPARE(d.dlg->DateText, expected);
}

void TestPerpetualCalendar::enterInYearFieldReturnsYearInRange()
{
    // Enter presses OK without taking the focus from the field: a half-typed year must not
    // reach the caller.
    ScopedRegional regional(QStringLiteral("en"));
    OpenDialog d = openDialog(QStringLiteral("31/05/1998"));
    QApplication::setActiveWindow(d.dlg.get());
    d.year->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return d.year->hasFocus(); }));
    // The partial year 20 moves the grid to year 20, below the range.
    d.typeYear(QStringLiteral("20"));
    QCOMPARE(d.grid->year(), 20);

    // Return triggers the default OK button while focus stays in the field; the returned year is
    // still clamped, so 20 comes back as 1981.
    QTest::keyClick(d.year, Qt::Key_Return);
    QCOMPARE(d.dlg->result(), int(QDialog::Accepted));
    QCOMPARE(d.dlg->DateText, QStringLiteral("31/05/1981"));
}

void TestPerpetualCalendar::cancelLeavesDateText_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestPerpetualCalendar::cancelLeavesDateText()
{
    QFETCH(bool, byEscape);
    ScopedRegional regional(QStringLiteral("en"));
    OpenDialog d = openDialog(QStringLiteral("06/03/1998"));
    d.pickMonth(7);
    // 20 July 1998 is chosen in the grid and then dropped by cancelling.
    QTest::mouseClick(d.grid, Qt::LeftButton, {}, d.grid->dayRect(20).center());
    QCOMPARE(d.gridDate(), QDate(1998, 7, 20));

    if (byEscape)
        QTest::keyClick(d.grid, Qt::Key_Escape);
    else
        QTest::mouseClick(d.cancel, Qt::LeftButton);
    QCOMPARE(d.dlg->result(), int(QDialog::Rejected));
    QVERIFY(!d.dlg->isVisible());
    // On rejection DateText keeps exactly the caller's text.
    QCOMPARE(d.dlg->DateText, QStringLiteral("06/03/1998"));
}

void TestPerpetualCalendar::followsLanguage_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<TLanguage>("language");
    QTest::addColumn<TLanguage>("resolved");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("march");
    QTest::addColumn<QStringList>("heading");

    // With laDefault the language follows the system setting; the system code "DEU" resolves to
    // German.
    QTest::newRow("German system, default language")
        << "DEU" << laDefault << laGerman << "&Annulieren" << QStringLiteral("März")
        << QStringList {"Mon", "Die", "Mit", "Don", "Fre", "Sam", "Son"};
    QTest::newRow("Italian on an English system")
        << "en" << laItalian << laItalian << "&Annulare"
        << "Marzo" << QStringList {"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"};
    QTest::newRow("English") << "fr" << laEnglish << laEnglish << "&Cancel"
                             << "March" << QStringList {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QTest::newRow("French") << "de" << laFrench << laFrench << "&Annuler"
                            << "Mars" << QStringList {"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"};
    QTest::newRow("Spanish") << "en" << laSpanish << laSpanish << "&Cancelar"
                             << "Marzo" << QStringList {"Lun", "Mar", "Mié", "Jue", "Vie", "Sál", "Dom"};
}

void TestPerpetualCalendar::followsLanguage()
{
    QFETCH(QString, system);
    QFETCH(TLanguage, language);
    QFETCH(TLanguage, resolved);
    QFETCH(QString, cancel);
    QFETCH(QString, march);
    QFETCH(QStringList, heading);
    ScopedRegional regional(system);

    OpenDialog d = prepareDialog(QStringLiteral("06/03/1998"), language);
    // Before show the cancel button still has the form's own text, so the language is applied only
    // when the dialog is shown.
    QCOMPARE(d.cancel->text(), QStringLiteral("Annuler"));
    d.dlg->show();

    QCOMPARE(d.dlg->Language, resolved);
    QCOMPARE(d.cancel->text(), cancel);
    QCOMPARE(d.month->itemText(2), march);
    // The combo's current entry, March, is shown in the chosen language.
    QCOMPARE(d.month->currentText(), march);
    // Reads the grid's seven column headings, Monday first.
    const auto gridHeading = [&d] {
        QStringList shown;
        for (int c = 0; c < TMonthGrid::kColumns; ++c)
            shown << d.grid->columnHeading(c);
        return shown;
    };
    QCOMPARE(gridHeading(), heading);
    // The grid keeps the names it was given when the process-wide ones change under it.
    InstallDateNames(resolved == laSpanish ? laGerman : laSpanish);
    QCOMPARE(gridHeading(), heading);
    // Title and OK text do not change with the language.
    QCOMPARE(d.dlg->windowTitle(), QStringLiteral("Calendar"));
    QCOMPARE(d.ok->text(), QStringLiteral("&OK"));
}

void TestPerpetualCalendar::unreadableDateTextIsReportedAndTodayShown_data()
{
    QTest::addColumn<QString>("dateText");
    QTest::newRow("words") << "yesterday";
    QTest::newRow("empty") << "";
    // 31 February does not exist, so the text is rejected like the unreadable rows.
    QTest::newRow("no such day") << "31/02/1998";
    QTest::newRow("cut short by the caller") << "06/03/";
    // Year 99999 is beyond what the calendar accepts.
    QTest::newRow("year beyond the calendar") << "1/1/99999";
}

void TestPerpetualCalendar::unreadableDateTextIsReportedAndTodayShown()
{
    QFETCH(QString, dateText);
    ScopedRegional regional(QStringLiteral("en"));
    ScopedClock clock(QDateTime(QDate(2010, 8, 20), QTime(12, 0)));
    ErrorCapture errors;

    OpenDialog d = openDialog(dateText);
    // Exactly one message is reported, of the form "'yesterday' is not a valid date".
    QCOMPARE(errors.messages, QStringList {QStringLiteral("'%1' is not a valid date").arg(dateText)});
    // The grid falls back to today as fixed by ScopedClock, 20 August 2010; index 7 in the 0-based
    // month combo is August.
    QCOMPARE(d.gridDate(), QDate(2010, 8, 20));
    QCOMPARE(d.month->currentIndex(), 7);
    QCOMPARE(d.year->text(), QStringLiteral("2010"));
    // The language is still applied after the error, so the cancel button reads English.
    QCOMPARE(d.cancel->text(), QStringLiteral("&Cancel"));

    QTest::mouseClick(d.cancel, Qt::LeftButton);
    // Cancelling hands back the unreadable text unchanged.
    QCOMPARE(d.dlg->DateText, dateText);
}

void TestPerpetualCalendar::modalDialogDrivenToOk()
{
    ScopedRegional regional(QStringLiteral("fr"));
    OpenDialog d = prepareDialog(QStringLiteral("06/03/1998"), laDefault);
    bool ran = false;
    // exec() blocks in its own event loop, so the clicks are queued to run once that loop starts.
    // A failed check inside the lambda only returns from the lambda, so ran and the later checks
    // catch that case.
    QTimer::singleShot(0, d.dlg.get(), [&] {
        ran = true;
        QVERIFY(d.dlg->isModal());
        QCOMPARE(d.cancel->text(), QStringLiteral("&Annuler"));
        QTest::mouseClick(d.grid, Qt::LeftButton, {}, d.grid->dayRect(25).center());
        QTest::mouseClick(d.ok, Qt::LeftButton);
    });
    // exec() returns once the queued click on OK accepts the dialog.
    QCOMPARE(d.dlg->exec(), int(QDialog::Accepted));
    QVERIFY(ran);
    // The French regional setting gives the day/month/year form, so day 25 of March 1998 is
    // written 25/03/1998.
    QCOMPARE(d.dlg->DateText, QStringLiteral("25/03/1998"));
}

void TestPerpetualCalendar::gridPlacesDaysMondayFirst_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("day");
    QTest::addColumn<QRect>("cell");

    // The dialog's 183 x 106 grid: seven columns of week days, Monday first, and seven rows, the
    // heading's and six weeks'.
    QTest::newRow("month starting on Monday") << QDate(1999, 2, 10) << 1 << QRect(0, 15, 26, 15);
    // March 1998 starts on a Sunday, so day 1 sits in the seventh column at x 156.
    QTest::newRow("month starting on Sunday") << QDate(1998, 3, 6) << 1 << QRect(156, 15, 27, 15);
    QTest::newRow("first Monday after a Sunday start") << QDate(1998, 3, 6) << 2 << QRect(0, 30, 26, 15);
    // August 1998 starts on a Saturday; the Mondays are the 3rd, 10th, 17th, 24th and 31st, so day
    // 31 falls in the sixth week row, y 90, first column.
    QTest::newRow("31 days from Saturday need six rows") << QDate(1998, 8, 1) << 31 << QRect(0, 90, 26, 16);
}

void TestPerpetualCalendar::gridPlacesDaysMondayFirst()
{
    QFETCH(QDate, date);
    QFETCH(int, day);
    QFETCH(QRect, cell);

    TMonthGrid grid;
    grid.resize(183, 106);
    QVERIFY(grid.setDate(date.year(), date.month(), date.day()));
    QCOMPARE(grid.dayRect(day), cell);
    // dayAt is the inverse of dayRect: the centre of a day's cell maps back to that day.
    QCOMPARE(grid.dayAt(cell.center()), day);
}

void TestPerpetualCalendar::gridRefusesDatesThatDoNotExist_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");

    // The grid starts on 30 April 2000.
    QTest::newRow("day 30") << "Day" << 30 << true;
    QTest::newRow("day beyond the month") << "Day" << 31 << false;
    QTest::newRow("day 0") << "Day" << 0 << false;
    QTest::newRow("month 12") << "Month" << 12 << true;
    QTest::newRow("month 13") << "Month" << 13 << false;
    QTest::newRow("month 0") << "Month" << 0 << false;
    // A month too short for the current day is refused, not clamped as the dialog's month combo
    // does it.
    QTest::newRow("month too short for the day") << "Month" << 2 << false;
    QTest::newRow("year 1") << "Year" << 1 << true;
    QTest::newRow("year 0") << "Year" << 0 << false;
    QTest::newRow("negative year") << "Year" << -5 << false;
}

void TestPerpetualCalendar::gridRefusesDatesThatDoNotExist()
{
    QFETCH(QString, property);
    QFETCH(int, value);
    QFETCH(bool, accepted);

    TMonthGrid grid;
    QVERIFY(grid.setDate(2000, 4, 30));
    QSignalSpy changed(&grid, &TMonthGrid::dateChanged);
    // Sets Day, Month or Year through the Qt property system, so the property setters are tested
    // as a caller using properties would reach them.
    grid.setProperty(property.toLatin1().constData(), value);
    if (accepted) {
        QCOMPARE(grid.property(property.toLatin1().constData()).toInt(), value);
        return;
    }
    // A refused value leaves the date untouched and emits no dateChanged.
    QCOMPARE(QDate(grid.year(), grid.month(), grid.day()), QDate(2000, 4, 30));
    QCOMPARE(changed.count(), 0);
}

void TestPerpetualCalendar::gridClickChoosesDay()
{
    TMonthGrid grid;
    grid.resize(183, 106);
    QVERIFY(grid.setDate(1998, 3, 6));

    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.dayRect(17).center());
    QCOMPARE(grid.day(), 17);
    // The heading and the empty cells before the 1st (a Sunday) choose nothing.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(5, 3));
    // Ten pixels left of day 1's cell is the empty Saturday cell before the 1st.
    const QPoint beforeFirst(grid.dayRect(1).left() - 10, grid.dayRect(1).center().y());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, beforeFirst);
    QCOMPARE(QDate(grid.year(), grid.month(), grid.day()), QDate(1998, 3, 17));
}

void TestPerpetualCalendar::gridArrowKeysMoveWithinMonth_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    QTest::newRow("right") << 10 << int(Qt::Key_Right) << 11;
    QTest::newRow("left") << 10 << int(Qt::Key_Left) << 9;
    QTest::newRow("down a week") << 10 << int(Qt::Key_Down) << 17;
    // Up moves a week back: 10 − 7 = 3; down moves a week on: 10 + 7 = 17.
    QTest::newRow("up a week") << 10 << int(Qt::Key_Up) << 3;
    QTest::newRow("left of the 1st stays") << 1 << int(Qt::Key_Left) << 1;
    QTest::newRow("right of the 30th stays") << 30 << int(Qt::Key_Right) << 30;
    // 25 + 7 = 32 is past April's 30 days, so the day stays at 25; the left and right rows stop at
    // the 1st and the 30th the same way.
    QTest::newRow("down past the end stays") << 25 << int(Qt::Key_Down) << 25;
}

void TestPerpetualCalendar::gridArrowKeysMoveWithinMonth()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);

    TMonthGrid grid; // April 1998: 30 days
    QVERIFY(grid.setDate(1998, 4, start));
    QTest::keyClick(&grid, Qt::Key(key));
    QCOMPARE(QDate(grid.year(), grid.month(), grid.day()), QDate(1998, 4, expected));
}

void TestPerpetualCalendar::daysWithNotesInBold()
{
    ScopedRegional regional(QStringLiteral("en"));
    ScopedClock clock(QDateTime(QDate(2010, 8, 20), QTime(12, 0)));
    OpenDialog d = prepareDialog(QStringLiteral("06/03/1998"));
    QList<QPair<int, int>> asked;
    // The look-up returns a bitmask per month in which bit n marks day n: March gets days 6 and
    // 31, any other month day 1. Each call is recorded so the number of look-ups can be counted.
    d.dlg->DaysWithNotes = [&asked](int year, int month) -> uint32_t {
        asked.append({year, month});
        return month == 3 ? (1u << 6 | 1u << 31) : 1u << 1;
    };
    d.dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.dlg.get()));
    // The marks come from the look-up, which runs once the dialog is shown for March 1998.
    QVERIFY(d.grid->isMarked(6) && d.grid->isMarked(31));
    QVERIFY(!d.grid->isMarked(7) && !d.grid->isMarked(1));

    // Bold is the only change: the marked day's cell differs from an unmarked drawing, its
    // neighbour does not, and the grid keeps its size.
    const QImage marked = d.grid->grab().toImage();
    // An empty look-up clears the marks, giving a reference drawing to compare against.
    d.grid->setDayMarks({});
    const QImage plain = d.grid->grab().toImage();
    QCOMPARE(d.grid->size(), QSize(183, 106));
    QVERIFY(marked.copy(d.grid->dayRect(6)) != plain.copy(d.grid->dayRect(6)));
    QCOMPARE(marked.copy(d.grid->dayRect(7)), plain.copy(d.grid->dayRect(7)));
    // Restores the look-up so the later month change asks it again.
    d.grid->setDayMarks(d.dlg->DaysWithNotes);

    // One look-up per month shown: choosing a day of the same month asks nothing.
    asked.clear();
    // Choosing day 20 stays within March, so no look-up is made.
    QVERIFY(d.grid->setDay(20));
    QVERIFY(asked.isEmpty());
    d.pickMonth(4);
    // Switching to April makes exactly one look-up, for (1998, 4), whose mask marks only day 1.
    QCOMPARE(asked, (QList<QPair<int, int>> {{1998, 4}}));
    QVERIFY(d.grid->isMarked(1) && !d.grid->isMarked(6));
}

void TestPerpetualCalendar::daysFoundFramedBesideBold()
{
    ScopedRegional regional(QStringLiteral("en"));
    OpenDialog d = prepareDialog(QStringLiteral("06/03/1998"));
    // Notes mark day 6 in March; matches mark days 6 and 7 in March and day 2 in any other month.
    d.dlg->DaysWithNotes = [](int, int month) -> uint32_t { return month == 3 ? 1u << 6 : 0; };
    d.dlg->DaysWithMatches
        = [](int, int month) -> uint32_t { return month == 3 ? (1u << 6 | 1u << 7) : 1u << 2; };
    d.dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.dlg.get()));
    QVERIFY(d.grid->isMarked(6) && !d.grid->isMarked(7));
    // Match marks are kept apart from note marks, so day 7 is framed but not bold.
    QVERIFY(d.grid->isMatchMarked(6) && d.grid->isMatchMarked(7) && !d.grid->isMatchMarked(8));

    // The frame adds to the bold: both days change, a day without either does not.
    QVERIFY(d.grid->setDay(20));
    const QImage framed = d.grid->grab().toImage();
    // Clearing only the match marks leaves the bold note marks, so the comparison isolates the
    // frame.
    d.grid->setMatchMarks({});
    const QImage unframed = d.grid->grab().toImage();
    QVERIFY(framed.copy(d.grid->dayRect(6)) != unframed.copy(d.grid->dayRect(6)));
    // Day 7 has a frame but no bold, so the frame alone must change the drawing.
    QVERIFY(framed.copy(d.grid->dayRect(7)) != unframed.copy(d.grid->dayRect(7)));
    // Day 8 has neither mark, so its cell is drawn the same either way.
    QCOMPARE(framed.copy(d.grid->dayRect(8)), unframed.copy(d.grid->dayRect(8)));
    QVERIFY(d.grid->isMarked(6));

    d.grid->setMatchMarks(d.dlg->DaysWithMatches);
    // Moving to April reloads the match marks from the restored look-up: day 2 is framed, and
    // March's day 6 no longer is.
    d.pickMonth(4);
    QVERIFY(d.grid->isMatchMarked(2) && !d.grid->isMatchMarked(6));
}

// Builds the application object and runs every private slot; the moc file is included because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPerpetualCalendar)
#include "tst_perpcal.moc"
