// memoryfiles_startexit DIR [fill|empty FORMAT N]...: what a start and an exit do with the
// memory files in DIR (clipboard option on, the clipboard a double that starts empty), with
// the memories named filled or emptied in between, as a user would. Prints each message the
// start and the exit show, one a line, after "start: " or "exit: ".
#include "FakeClipboard.h"
#include "PrintingUi.h"
#include "core/MemoryBank.h"
#include "core/SkipReport.h"
#include "memory/MemoryFiles.h"
#include "platform/Ui.h"

#include <QCoreApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || (args.size() - 2) % 3 != 0)
        return 2;
    const QString dir = args[1];
    PrintingUi ui;
    ui.when = "start";
    SkipReport report(ui);
    FakeClipboard clipboard;
    MemoryBank bank;
    LoadMemoryFiles(dir, true, clipboard, bank, report);
    report.report();
    for (int i = 2; i < args.size(); i += 3) {
        const auto f = ClipFormat(args[i + 1].toInt());
        const int n = args[i + 2].toInt();
        if (args[i] == u"empty") {
            bank.clear(f, n);
        } else if (f == kText) {
            bank.setText(n, QStringLiteral("new %1").arg(n));
        } else {
            QImage image(3, 2, QImage::Format_RGB32);
            image.fill(Qt::red);
            if (f == kBitmap)
                bank.setBitmap(n, Picture::fromImage(image));
            else
                return 2; // no metafile of its own to fill in
        }
    }
    ui.when = "exit";
    SaveMemoryFiles(dir, true, clipboard, bank, report);
    report.report();
    std::fflush(stdout);
    return 0;
}
