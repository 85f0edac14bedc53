#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class TBmpAnime;
class TMagicLabel;
class TSpecialLabel;

// The About window: created hidden at start, shown modally from the menu and at exit. Its
// check box is the program's one setting, kept in the settings file between runs.
class Tapropos : public QDialog {
    Q_OBJECT

public:
    explicit Tapropos(QWidget* parent = nullptr);
    ~Tapropos() override;

    static constexpr int ClientWidth = 314;
    static constexpr int ClientHeight = 381;

    // Returns when the window has been closed through "Cliquez ici".
    void showModal();

    bool isTicked() const;
    void setTicked(bool ticked);

    // The settings file's "apropos" key: read into the check box; written from it when its value
    // changes (throws platform::IniWriteError when the file cannot be written).
    void loadSetting();
    void saveSetting() const;

    void FormCreate(QObject* Sender);
    void tf2Click(QObject* Sender);
    void BmpAnime2Click(QObject* Sender);
    void BmpAnime17Click(QObject* Sender);

    TMagicLabel* MagicLabel2 = nullptr;
    TBmpAnime* BmpAnime17 = nullptr;
    TBmpAnime* BmpAnime2 = nullptr;
    QCheckBox* afficher = nullptr;
    TMagicLabel* MagicLabel1 = nullptr;
    TMagicLabel* MagicLabel3 = nullptr;
    TMagicLabel* MagicLabel4 = nullptr;
    TMagicLabel* MagicLabel5 = nullptr;
    QLabel* tf2 = nullptr;
    TSpecialLabel* SpecialLabel2 = nullptr;
    TSpecialLabel* SpecialLabel1 = nullptr;

    static const QString SettingsSection;
    static const QString SettingsKey;
    static const QString MakerLine;
    static const QString ContactAddress;
    static const QString FreeUseLine;

public slots:
    // "Cliquez ici" is the only way out: Escape and the window manager's close do nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
};
