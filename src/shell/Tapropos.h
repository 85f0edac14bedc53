#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>

class QCheckBox;
class TBmpAnime;
class TMagicLabel;
class TSpecialLabel;

// "Cliquez ici", the About window's one closing control: a picture that the keyboard reaches
// too. It takes the focus, Return and Space activate it, and screen readers meet it as a button.
// A focus frame shows only when Tab brought the focus, so the window looks as drawn otherwise.
class ClosingPicture : public QLabel {
    Q_OBJECT

public:
    explicit ClosingPicture(QWidget* parent);

signals:
    void activated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showFocus = false;
};

// The About window: created hidden at start, shown modally from the menu and at exit. Its
// check box is the program's one setting, kept in the settings file between runs. The program
// creates it with its controls deferred: they are built when the window is first shown, and
// until then the setting is kept aside, so the start pays for none of its pictures and fonts.
class Tapropos : public QDialog {
    Q_OBJECT

public:
    enum class Contents { Built, OnFirstShow };
    explicit Tapropos(QWidget* parent = nullptr, Contents contents = Contents::Built);
    ~Tapropos() override;

    static constexpr int kClientWidth = 314;
    static constexpr int kClientHeight = 381;

    // Returns when the window has been closed through "Cliquez ici".
    void showModal();

    bool isTicked() const;
    void setTicked(bool ticked);

    // The settings file's "apropos" key: read into the check box; written from it at each close,
    // "1" or "0" (throws platform::IniWriteError when the file cannot be written).
    void loadSetting();
    void saveSetting() const;

    bool isBuilt() const { return afficher != nullptr; }
    // Builds the controls now if they are still deferred.
    void build();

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

    static const QString kSettingsSection;
    static const QString kSettingsKey;
    static const QString kMakerLine;
    static const QString kContactAddress;
    static const QString kFreeUseLine;

public slots:
    // "Cliquez ici" is the only way out: Escape counts as a click on it, the window manager's
    // close does nothing.
    void reject() override;
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    bool m_ticked = false; // the check box's state while it is not built
};
