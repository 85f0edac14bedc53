// The yardstick for the program's start-up and memory: a bare Qt window of the same size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setFixedSize(387, 278);
    window.show();
    return app.exec();
}
