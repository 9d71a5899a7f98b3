// The baseline of the start benchmark: a bare Qt Widgets main window with one menu, started
// and shown the plain way. With --japanese it draws in the program's Japanese UI font and its
// menu title is Japanese, which tells what of the program's start is the font's.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool japanese = argc > 1 && qstrcmp(argv[1], "--japanese") == 0;
    if (japanese) {
        QFont f = QApplication::font();
        f.setFamilies({QStringLiteral("IPAPGothic")});
        QApplication::setFont(f);
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.menuBar()
        ->addMenu(japanese ? QStringLiteral(u"形式(&C)") : QStringLiteral("&File"))
        ->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
    w.resize(600, 300);
    w.show();
    return app.exec();
}
