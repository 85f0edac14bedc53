#pragma once

#include "daynotes/DayExport.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class TCalendarPad;

// Export ("Exporter"): the days of a range of the pad's folder written as iCalendar or as Markdown text,
// to a file the user names. The range starts as the month of the page.
class ExportDialog : public QDialog {
    Q_OBJECT

public:
    enum class Format { ICalendar, Markdown };

    ExportDialog(TCalendarPad* pad, daynotes::CalendarIdentity identity, QWidget* parent = nullptr);

    void setRange(const QDate& from, const QDate& to);
    void setFormat(Format format);
    // Writes the range to path, replacing the file whole; failures are shown in a box. Whether
    // the file was written.
    bool exportTo(const QString& path);

private:
    void chooseFileAndExport();

    TCalendarPad* m_pad;
    daynotes::CalendarIdentity m_identity;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_format;
    QLabel* m_status;
};
