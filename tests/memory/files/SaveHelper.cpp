// memoryfiles_savehelper DIR GENERATION: one exit save of fixtures::exitSet(GENERATION) into DIR
// with the clipboard option on. Prints the report's message, if any, and exits 1 with one.
// The full-disk test runs it with a fault-injecting library preloaded.
#include "MemoryFixtures.h"
#include "PrintingUi.h"
#include "core/SkipReport.h"
#include "memory/MemoryFiles.h"
#include "platform/Ui.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    fixtures::ExitSet set = fixtures::exitSet(QByteArray(argv[2]).toInt());
    PrintingUi ui;
    SkipReport report(ui);
    SaveMemoryFiles(QString::fromLocal8Bit(argv[1]), true, set.clipboard, set.bank, report);
    report.report();
    std::fflush(stdout);
    return ui.shown ? 1 : 0;
}
