// What Qt alone costs for the kind of window the program shows: the bare window's size, with a
// menu bar of one menu, one line field and one text field, and nothing of the program's own.
// Between the bare window and the program, it tells how much of the program's start-up is the
// widgets a day page needs at all.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Widgets"));
    auto* page = new QWidget;
    window.setCentralWidget(page);
    new QPlainTextEdit(page);
    (new QLineEdit(page))->move(200, 0);
    window.menuBar()->addMenu(QStringLiteral("&Aide"));
    window.setFixedSize(387, 278);
    window.show();
    return app.exec();
}
