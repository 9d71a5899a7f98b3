#pragma once

// A long run of the real program driven from outside: random copy, paste, cut and delete
// commands in all three formats through its menus (xdotool keys) and its toolbar (real
// clicks), with xclip as another program changing the clipboard in between. A model of what
// every memory and the clipboard should hold is checked against what the clipboard gives
// back and, after a normal exit, against the memory files.
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace soak {

struct Options {
    QString programExe;   // the built program; copied into a program folder of the run's own
    QString tabctl;       // the tab control component laid out beside it
    QString glyphDir;     // the toolbar glyphs, to find the buttons on the screen
    QString wmfFixtures;  // metafiles offered by the other program
    int operations = 500;
    quint64 seed = 1;
    int rssCheckpoint = 500; // resident memory is read after this many operations and at the end
    std::function<void(const QString&)> log = [](const QString&) {};
};

struct Report {
    quint64 seed = 0;
    int done = 0;                 // operations performed
    QStringList failures;         // lost or wrong content, unanswered commands, a bad exit
    std::vector<double> latencyMs; // one per command (operations and format changes)
    QString worstStep;
    qint64 rssCheckpointKb = -1;
    qint64 rssEndKb = -1;
    int slowSteps = 0; // answered later than one second
    QMap<QString, int> counts;
    double seconds = 0;

    double worstMs() const;
    double medianMs() const;
};

Report run(const Options& options);

} // namespace soak
