#pragma once

#include "dates/Language.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class TPerpetualCalendarDlg;
}

// Go-to-date dialog. The caller sets DateText and Language, places the dialog, runs exec() and
// reads DateText back: the chosen date after "&OK", unchanged after cancel.
class TPerpetualCalendarDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPerpetualCalendarDlg(QWidget* parent = nullptr);
    ~TPerpetualCalendarDlg() override;

    QString DateText;
    TLanguage Language = laDefault;
    // Optional: the days the grid shows in bold, asked for each month shown.
    std::function<uint32_t(int year, int month)> DaysWithNotes;
    // Optional: the days the grid frames, those the find window lists.
    std::function<uint32_t(int year, int month)> DaysWithMatches;

    // The cancel button's caption in a language ("&Annuler" for French).
    static QString CancelCaption(TLanguage language);

public slots:
    void FormCreate();
    void FormShow();
    void MonthChange();
    void YearChange();
    void BitBtn1Click();
    void BitBtn2Click();

    // Escape and closing the window act as the cancel button.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDate();

    std::unique_ptr<Ui::TPerpetualCalendarDlg> ui;
};
