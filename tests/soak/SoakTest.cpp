// 500 random copy, paste, cut and delete commands on the real program from outside, with
// another program changing the clipboard in between: no content lost on the clipboard or in
// the memory files after a normal exit, and every command answered within a second.
// PASTREL_SOAK_SEED replays a run; the seed is printed.
#include "Soak.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <iostream>
#include <random>

TEST(Soak, FiveHundredOperations)
{
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs an X server";
    soak::Options o;
    o.programExe = QStringLiteral(PASTREL_SOAK_PROGRAM);
    o.tabctl = QStringLiteral(PASTREL_SOAK_TABCTL);
    o.glyphDir = QStringLiteral(PASTREL_SOAK_GLYPHS);
    o.wmfFixtures = QStringLiteral(PASTREL_SOAK_WMF);
    o.operations = 500;
    bool given = false;
    const quint64 seed = qEnvironmentVariable("PASTREL_SOAK_SEED").toULongLong(&given);
    o.seed = given ? seed : std::random_device{}();
    o.log = [](const QString& s) { std::cout << s.toStdString() << std::endl; };
    std::cout << "seed " << o.seed << " (PASTREL_SOAK_SEED=" << o.seed << " replays this run)" << std::endl;

    const soak::Report r = soak::run(o);
    std::cout << r.done << " operations in " << r.seconds << " s; answers: median " << r.medianMs() << " ms, worst "
              << r.worstMs() << " ms (" << r.worstStep.toStdString() << "); resident " << r.rssCheckpointKb
              << " kB after 500, " << r.rssEndKb << " kB at the end" << std::endl;
    for (const QString& f : r.failures)
        ADD_FAILURE() << f.toStdString() << " (seed " << o.seed << ")";
    EXPECT_EQ(r.done, o.operations) << "seed " << o.seed;
    EXPECT_EQ(r.slowSteps, 0) << "commands answered later than 1 s; the worst: " << r.worstStep.toStdString() << " after "
                              << r.worstMs() << " ms (seed " << o.seed << ")";
}
