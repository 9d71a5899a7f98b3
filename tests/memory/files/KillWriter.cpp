// memoryfiles_killwriter DIR TEXTBYTES SIDE WMFPOINTS: saves two sets of full memories (and a
// full clipboard) into DIR in turn, for ever, telling on stdout after each complete save.
// The test kills it at random moments.
#include "FakeClipboard.h"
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
    if (argc != 5)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const qsizetype textBytes = QByteArray(argv[2]).toLongLong();
    const int side = QByteArray(argv[3]).toInt();
    const int points = QByteArray(argv[4]).toInt();
    MemoryBank banks[2] = {fixtures::fullBank(textBytes, side, points, 0), fixtures::fullBank(textBytes, side, points, 1)};
    FakeClipboard clips[2];
    for (int g = 0; g < 2; ++g) {
        clips[g].text = fixtures::text(textBytes, 100 + g);
        clips[g].bitmap = fixtures::bitmap(side, side, 100 + g);
        clips[g].metafile = fixtures::wmf(points, 100 + g);
    }
    PrintingUi ui(stderr);
    for (unsigned long round = 0;; ++round) {
        const int g = int(round % 2);
        SkipReport report(ui);
        SaveMemoryFiles(dir, true, clips[g], banks[g], report);
        if (report.hasPending()) {
            report.report();
            return 1;
        }
        std::printf("saved %d\n", g);
        std::fflush(stdout);
    }
}
