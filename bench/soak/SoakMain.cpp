// The long soak: random copy, paste, cut and delete commands on the real program, then a
// normal exit and its memory files against the model. Reports the worst and median answer
// and the resident memory after the checkpoint and at the end.
//
// Usage: soak_bench [OPERATIONS] [SEED]   (10,000 operations and a fresh seed unless told;
// run.sh beside this file brings an X server of its own)
#include "Soak.h"

#include <QGuiApplication>

#include <cstdio>
#include <random>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    soak::Options o;
    o.programExe = QStringLiteral(PASTREL_SOAK_PROGRAM);
    o.tabctl = QStringLiteral(PASTREL_SOAK_TABCTL);
    o.glyphDir = QStringLiteral(PASTREL_SOAK_GLYPHS);
    o.wmfFixtures = QStringLiteral(PASTREL_SOAK_WMF);
    o.operations = argc > 1 ? std::atoi(argv[1]) : 10000;
    o.seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::random_device{}();
    o.rssCheckpoint = std::min(500, o.operations);
    o.log = [](const QString& s) { std::printf("%s\n", qPrintable(s)); std::fflush(stdout); };
    std::printf("soak: %d operations, seed %llu (replay: soak_bench %d %llu)\n", o.operations,
                static_cast<unsigned long long>(o.seed), o.operations, static_cast<unsigned long long>(o.seed));
    std::fflush(stdout);

    const soak::Report r = soak::run(o);
    std::printf("operations done     %d of %d in %.0f s (seed %llu)\n", r.done, o.operations, r.seconds,
                static_cast<unsigned long long>(r.seed));
    for (auto it = r.counts.begin(); it != r.counts.end(); ++it)
        std::printf("  %-10s %d\n", qPrintable(it.key()), it.value());
    std::printf("answer, median      %.1f ms\n", r.medianMs());
    std::printf("answer, worst       %.1f ms (%s)\n", r.worstMs(), qPrintable(r.worstStep));
    std::printf("answers over 1 s    %d of %zu\n", r.slowSteps, r.latencyMs.size());
    std::printf("resident after %-5d %lld kB\n", o.rssCheckpoint, static_cast<long long>(r.rssCheckpointKb));
    std::printf("resident at the end %lld kB\n", static_cast<long long>(r.rssEndKb));
    if (r.rssCheckpointKb > 0 && r.rssEndKb > 0)
        std::printf("end / checkpoint    %.3f (within 10 %%: %s)\n", double(r.rssEndKb) / double(r.rssCheckpointKb),
                    r.rssEndKb <= r.rssCheckpointKb * 1.1 ? "yes" : "NO");
    for (const QString& f : r.failures)
        std::printf("FAILED: %s\n", qPrintable(f));
    const bool grew = r.rssCheckpointKb > 0 && r.rssEndKb > r.rssCheckpointKb * 1.1;
    return r.failures.isEmpty() && r.slowSteps == 0 && !grew && r.done == o.operations ? 0 : 1;
}
