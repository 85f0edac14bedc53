#pragma once

#include "dates/Language.h"
#include "pad/PadKeys.h"
#include "pad/PadZones.h"
#include "pad/PagePainter.h"
#include "pad/PagePicture.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PadEditors;
class PageBar;
class QLineEdit;
class QPlainTextEdit;
namespace daynotes {
class DayDocument;
}
namespace platform {
class MinuteTick;
}

// Colours are 0x00BBGGRR, 0x80000000 + n a system colour (the layout of stored descriptions).
using TColor = uint32_t;

// Called before every change of Date; set AllowChange to false to refuse it.
using TDateChangeEvent = std::function<void(QObject* Sender, QString NewDate, bool& AllowChange)>;

// One day of a tear-off calendar: the page, its pointer zones and the editors of the day
// (PadEditors). Setting Date runs the date-change protocol (OnChange, repaint, reload). What the
// page shows is worked out by the setters, the minute tick and showing the pad; painting only
// draws it.
class TCalendarPad : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap Background READ Background WRITE setBackground)
    Q_PROPERTY(uint YearColor READ YearColor WRITE setYearColor)
    Q_PROPERTY(uint MonthColor READ MonthColor WRITE setMonthColor)
    Q_PROPERTY(uint DateColor READ DateColor WRITE setDateColor)
    Q_PROPERTY(uint DayColor READ DayColor WRITE setDayColor)
    Q_PROPERTY(uint DateBackgroundColor READ DateBackgroundColor WRITE setDateBackgroundColor)
    Q_PROPERTY(uint DayWeekColor READ DayWeekColor WRITE setDayWeekColor)
    Q_PROPERTY(uint TimeColor READ TimeColor WRITE setTimeColor)
    Q_PROPERTY(uint TimeFieldColor READ TimeFieldColor WRITE setTimeFieldColor)
    Q_PROPERTY(uint CurrentTimeColor READ CurrentTimeColor WRITE setCurrentTimeColor)
    Q_PROPERTY(Tavel::TLanguage Language READ Language WRITE setLanguage)
    Q_PROPERTY(QString Date READ Date WRITE setDate)
    Q_PROPERTY(QString ExtensionFile READ ExtensionFile WRITE setExtensionFile)
    Q_PROPERTY(int StartTime READ StartTime WRITE setStartTime)
    Q_PROPERTY(int DestroyDelay READ DestroyDelay WRITE setDestroyDelay)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE setShowHint)
    Q_PROPERTY(QString Directory READ Directory WRITE setDirectory)
    Q_PROPERTY(QString SoundFileName READ SoundFileName WRITE setSoundFileName)
    Q_PROPERTY(bool SoundEffect READ SoundEffect WRITE setSoundEffect)

public:
    explicit TCalendarPad(QWidget* parent = nullptr);
    ~TCalendarPad() override;

    QPixmap Background() const { return m_picture.background(); }
    void setBackground(const QPixmap& picture);
    TColor YearColor() const { return m_yearColor; }
    void setYearColor(TColor c);
    TColor MonthColor() const { return m_monthColor; }
    void setMonthColor(TColor c);
    TColor DateColor() const { return m_dateColor; }
    void setDateColor(TColor c);
    TColor DayColor() const { return m_dayColor; }
    void setDayColor(TColor c);
    TColor DateBackgroundColor() const { return m_dateBackgroundColor; }
    void setDateBackgroundColor(TColor c);
    TColor DayWeekColor() const { return m_dayWeekColor; }
    void setDayWeekColor(TColor c);
    TColor TimeColor() const { return m_timeColor; }
    void setTimeColor(TColor c);
    TColor TimeFieldColor() const { return m_timeFieldColor; }
    void setTimeFieldColor(TColor c);
    TColor CurrentTimeColor() const { return m_currentTimeColor; }
    void setCurrentTimeColor(TColor c);
    TLanguage Language() const { return m_language; }
    void setLanguage(TLanguage language);
    QString Date() const;
    void setDate(const QString& newDate);
    QString ExtensionFile() const;
    void setExtensionFile(const QString& extension);
    int StartTime() const { return m_startTime; }
    void setStartTime(int hour);
    int DestroyDelay() const { return m_destroyDelay; }
    void setDestroyDelay(int days);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool show);
    QString Directory() const;
    void setDirectory(const QString& directory);
    QString SoundFileName() const { return m_soundFileName; }
    void setSoundFileName(const QString& fileName) { m_soundFileName = fileName; }
    bool SoundEffect() const { return m_soundEffect; }
    void setSoundEffect(bool on) { m_soundEffect = on; }

    TDateChangeEvent OnChange;

    // The day-note files of the current Date, through the day's document. SaveDay and LoadDay
    // throw platform::Error and then leave the editors as they were.
    void SaveDay();
    void LoadDay();
    void PurgeOldNotes();
    // Reports that the day is left (a page turn, the dialog, a close) to its document, which
    // saves it: when the files cannot be written and nothing was typed since the last load or
    // save, nothing is lost, so the failure is only logged and the user may go on. Typed text is
    // never dropped: then it throws.
    void saveBeforeLeaving();

    // The page texts and the pad words, for Date and Language. UpdatePageTexts throws
    // platform::Error, and changes nothing, when Date is no date.
    void UpdatePageTexts();
    void BuildPadWords();
    // The minute tick: the hour column follows the clock (its marked row, the fields' colours, the
    // names readers hear) and its labels are drawn at once; nothing else of the page is.
    void DrawHourColumn();
    // The pad's Hint is its toolTip(), shown only over the pad's own surface while ShowHint is set.
    void SetPadHint(const QString& text);

    QString YearText() const { return m_texts.year; }
    QString MonthText() const { return m_texts.month; }
    QString DayText() const { return m_texts.day; }
    QString WeekDayText() const { return m_texts.weekDay; }
    const PadWords& Words() const { return m_words; }
    // The page's date as a screen reader says it, in the page's language: week-day, day, month,
    // year, then the footer. Empty while Date is no date.
    QString PageDateName() const;
    const HourRows& hourColumn() const { return m_hourRows; }

    // What a zone, or its key, does: the same path as the pointer (save first, OnChange may
    // refuse, the page sound plays), errors shown at once. GoToDate opens the dialog over the pad.
    void act(PadAction action);
    // Turns to a day chosen elsewhere (the find window): the current day is saved first and
    // OnChange may refuse, as for a page turn; errors are shown at once. Whether the page now
    // shows that day.
    bool goToDay(const QString& dateText);
    // Optional: the days the go-to-date dialog's grid frames besides the bold days with notes.
    std::function<uint32_t(int year, int month)> DaysWithMatches;

signals:
    // The page's date or words changed: what readers are told follows.
    void pageChanged();

public:
    // Where the last pointer move over the pad was; at most one holds.
    bool InPriorCorner() const { return m_pointerZone == PadZone::PriorCorner; }
    bool InNextCorner() const { return m_pointerZone == PadZone::NextCorner; }
    bool InDateZone() const { return m_pointerZone == PadZone::DateZone; }

    // The editors are the user's working copy of the day: only a date change replaces them
    // regardless of what was typed.
    QPlainTextEdit* notesMemo() const;
    QLineEdit* hourField(int i) const; // 1..kHourCount
    // What a field shows besides the user's text (events of other calendars), for its tooltip
    // and, for an hour field, its accessible description: slot 0 the notes, 1..kHourCount the
    // hour fields; an empty text for none.
    void setSlotNotes(const QStringList& notes);
    bool hasUnsavedEdits() const;
    // A Date set while the pad is hidden is loaded when it is shown, and reported when it is no
    // date. A window that sets its own date as it is shown sets the one of its description
    // aside: it is neither loaded nor reported, even from a box shown before the window's own.
    void setStoredDateAside();
    // The day on the page: its address, its stored copy, the saves after a pause in typing
    // and the following of its files. The window shows its failures and asks its questions.
    daynotes::DayDocument* document() const { return m_document; }
    // The bar over the page for the which-text question and the day's other versions.
    PageBar* pageBar() const { return m_bar; }
    // Ticks on the wall clock's minutes: what else follows the clock wakes with the page.
    platform::MinuteTick* minuteTick() const { return m_minuteTick; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct PageTexts {
        QString year, month, day, weekDay, footer;
    };

    void repaintNow();
    void setPageColor(TColor& field, TColor c);
    void refreshPage();
    void refreshHourColumn();
    void nameForReaders();
    void reportBadDate();
    // The date-change protocol; whether OnChange let it through.
    bool changeDate(const QString& newDate);
    void reloadAfterDateChange();
    void onFocusChanged(QWidget* old, QWidget* now);
    bool holds(const QWidget* widget) const;
    void drawDatePage(PagePainter& page) const;
    void trackPointer(QPoint position, QPoint globalPosition);
    void setCursorNumber(int number);
    void turnPage(PadAction action); // PriorDay, NextDay or Today
    void openDateDialog(std::optional<QPoint> globalPosition);

    PagePicture m_picture;
    TColor m_yearColor = 0, m_monthColor = 0, m_dateColor = 0xFFFFFF, m_dayColor = 0xFFFFFF;
    TColor m_dateBackgroundColor = 0x0000FF, m_dayWeekColor = 0, m_timeColor = 0;
    TColor m_timeFieldColor = 0, m_currentTimeColor = 0x0000FF;
    TLanguage m_language = laDefault;
    QString m_soundFileName;
    int m_startTime = 8, m_destroyDelay = 10;
    bool m_showHint = false, m_soundEffect = true;
    bool m_soundPrepared = false; // asked once the pointer first reached a turning corner

    // What the page shows, worked out from the properties and the clock.
    PageTexts m_texts;
    PadWords m_words;
    HourRows m_hourRows {};
    QStringList m_slotNotes;
    QString m_dateError; // why Date is no date; the page then shows no date
    QString m_badDateShown; // the unparsable Date whose error has been shown

    PadZone m_pointerZone = PadZone::None;
    int m_cursorNumber = 0;

    daynotes::DayDocument* m_document = nullptr;
    std::unique_ptr<PadEditors> m_editors;
    PageBar* m_bar = nullptr; // what is left to the user about the day's files
    platform::MinuteTick* m_minuteTick = nullptr;
    QMetaObject::Connection m_focusConnection;
    bool m_reloadPending = false; // a date change came while hidden: load when shown
};
