#pragma once

#include <QtGlobal>

// The most one read of another program's data may take in: 512 MiB, less when the machine
// (its free memory, our cgroup, our address space limit) leaves less, since a text is decoded
// into twice its size; never below 1 MiB, so that a small text still goes through.
qint64 MachineReadCap();
