// The baseline of the start benchmark: a bare Qt Widgets main window with one menu, started
// and shown the plain way.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
    w.resize(600, 300);
    w.show();
    return app.exec();
}
