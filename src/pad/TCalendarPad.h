#pragma once

#include "dates/Language.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTimer;

// Colours are 0x00BBGGRR, 0x80000000 + n a system colour (the layout of stored descriptions).
using TColor = uint32_t;

// Called before every change of Date; set AllowChange to false to refuse it.
using TDateChangeEvent = std::function<void(QObject* Sender, QString NewDate, bool& AllowChange)>;

// One day of a tear-off calendar: the page, a notes memo and 17 hour fields, kept in two
// day-note files per day. Setting Date runs the date-change protocol (OnChange, repaint, reload).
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

    QPixmap Background() const { return m_background; }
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
    QString Date() const { return m_date; }
    void setDate(const QString& newDate);
    QString ExtensionFile() const { return m_extensionFile; }
    void setExtensionFile(const QString& extension);
    int StartTime() const { return m_startTime; }
    void setStartTime(int hour);
    int DestroyDelay() const { return m_destroyDelay; }
    void setDestroyDelay(int days);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool show);
    QString Directory() const { return m_directory; }
    void setDirectory(const QString& directory) { m_directory = directory; }
    QString SoundFileName() const { return m_soundFileName; }
    void setSoundFileName(const QString& fileName) { m_soundFileName = fileName; }
    bool SoundEffect() const { return m_soundEffect; }
    void setSoundEffect(bool on) { m_soundEffect = on; }

    TDateChangeEvent OnChange;

    // Day-note files of the current Date (pad/DayNoteFiles.h). SaveDay and LoadDay throw
    // platform::Error and then leave the editors as they were.
    void SaveDay();
    void LoadDay();
    void PurgeOldNotes();

    // Page texts, pad words, hour column and hint: TCalendarPadView.cpp.
    void UpdatePageTexts();
    void BuildPadWords();
    void DrawHourColumn();
    void SetPadHint(const QString& text);

    // Whether the editors hold text typed since the last load or save. The editors are the
    // user's working copy: only a date change replaces them regardless.
    bool hasUnsavedEdits() const { return m_unsavedEdits; }

    QPlainTextEdit* notesMemo() const { return m_memo; }
    QLineEdit* hourField(int i) const { return m_hourFields.at(static_cast<size_t>(i - 1)); } // 1..17

    // Read by tests and the page drawing.
    QString YearText, MonthText, DayText, WeekDayText;
    PadWords Words;
    bool InPriorCorner = false, InNextCorner = false, InDateZone = false;

protected:
    // -- page drawing and pointer (TCalendarPadView.cpp) --
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    // -- end of page drawing and pointer --

    void showEvent(QShowEvent* event) override;

private:
    void repaintNow();
    void reloadAfterDateChange();
    void onFocusChanged(QWidget* old, QWidget* now);
    void reloadIfChangedOnDisk();
    bool holds(const QWidget* widget) const;
    QStringList memoLines() const;
    QStringList hourTexts() const;
    void fillEditors(const QStringList& notes, const QStringList& hours);
    void limitMemoLength(int position, int added);

    // -- page drawing and pointer state (TCalendarPadView.cpp) --
public:
    // The pad's Hint is its toolTip(), kept by the pointer moves (SetPadHint) and shown only
    // over the pad's own surface while ShowHint is set.

    // The hour column as last drawn by a paint or a minute tick.
    const std::array<QString, 17>& drawnHourLabels() const { return m_hourLabels; }
    const std::array<bool, 17>& drawnHourMarks() const { return m_hourMarked; }

private:
    QPixmap pagePicture(qreal devicePixelRatio);
    void drawPage(class PagePainter& page);
    void drawHours(class PagePainter& page);
    void refreshHourMarks();
    void reportBadDateOnce(const QString& message);
    void trackPointer(QPoint position, QPoint globalPosition);
    void setCursorNumber(int number);
    void turnPage(bool forward);
    void openDateDialog(QPoint globalPosition);

    std::array<QString, 17> m_hourLabels {};
    std::array<bool, 17> m_hourMarked {};
    QPixmap m_defaultPicture, m_sharpDefaultPicture;
    qint64 m_checkedBackgroundKey = 0;
    bool m_backgroundIsDefault = false;
    QString m_badDateShown; // the unparsable Date whose error has been shown
    int m_cursorNumber = 0;
    // -- end of page drawing and pointer state --

    QPixmap m_background;
    TColor m_yearColor = 0, m_monthColor = 0, m_dateColor = 0xFFFFFF, m_dayColor = 0xFFFFFF;
    TColor m_dateBackgroundColor = 0x0000FF, m_dayWeekColor = 0, m_timeColor = 0;
    TColor m_timeFieldColor = 0, m_currentTimeColor = 0x0000FF;
    TLanguage m_language = laDefault;
    QString m_date, m_extensionFile, m_directory, m_soundFileName;
    int m_startTime = 8, m_destroyDelay = 10;
    bool m_showHint = false, m_soundEffect = true;

    QPlainTextEdit* m_memo = nullptr;
    std::array<QLineEdit*, 17> m_hourFields {};
    QTimer* m_minuteTimer = nullptr;
    QMetaObject::Connection m_focusConnection;
    bool m_unsavedEdits = false;
    bool m_filling = false; // the editors are being filled from the files, not typed into
    bool m_reloadPending = false; // a date change came while hidden: load when shown
};
