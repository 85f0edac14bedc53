#pragma once

#include "dates/Language.h"

#include <QDialog>
#include <QString>

// Go-to-date dialog. The caller sets DateText and Language, places the dialog, runs exec() and
// reads DateText back: the chosen date after "&OK", unchanged after cancel.
class TPerpetualCalendarDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPerpetualCalendarDlg(QWidget* parent = nullptr);
    ~TPerpetualCalendarDlg() override;

    QString DateText;
    TLanguage Language = laDefault;
};
