#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <algorithm>

// The bounds of one read of another program's data (a clipboard owner's), the same whatever
// carries it, so that a stalled, endless or oversized owner fails alike everywhere.
struct ReadLimits {
    int idleMs = 2000;   // longest silence of the owner at any step
    int totalMs = 10000; // longest whole transfer, however steadily it trickles
    qint64 maxBytes = 0; // most bytes one read takes in; 0: MachineReadCap() at each read
};

// The most one read may take in: 512 MiB, less when the machine (its free memory, our cgroup,
// our address space limit) leaves less, since a text is decoded into twice its size; never
// below 1 MiB, so that a small text still goes through.
qint64 MachineReadCap();

// The two limits of one transfer: silence since the last sign of the owner, and the whole.
struct TransferClock {
    QElapsedTimer total;
    QElapsedTimer idle;
    const ReadLimits& limits;
    explicit TransferClock(const ReadLimits& l) : limits(l)
    {
        total.start();
        idle.start();
    }
    int remaining() const
    {
        return int(std::max<qint64>(0, std::min(limits.idleMs - idle.elapsed(), limits.totalMs - total.elapsed())));
    }
    // An owner that went on sending until the whole transfer's time ran out did answer.
    bool tooLong() const { return total.elapsed() >= limits.totalMs; }
};

// What the user is told when a read ran out of time: midway (some data had come) or before
// any; and what every later read of the same owner says meanwhile.
QString ReadRanOutText(const TransferClock& clock, bool midway);
QString ReadStalledText(const TransferClock& clock);
// What a read says of data larger than MachineReadCap() or maxBytes.
QString ReadTooLargeText();
