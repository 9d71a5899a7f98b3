#pragma once

#include <QString>

// Tells whether another copy of the program is running. Every running copy holds a shared
// lock on one file in the per-user runtime folder; the kernel drops it when a copy ends,
// crashed or not, so a stale file never refuses a start.
class InstanceGuard {
public:
    explicit InstanceGuard(const QString& lockPath = defaultLockPath());
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // True when another copy holds the lock. Call before hold().
    bool anotherRunning();
    // Takes this copy's shared hold on the lock.
    void hold();
    // Gives the hold up: a copy whose data is written lets the next start in while it ends.
    void release();

    static QString defaultLockPath();

private:
    QString path_;
    int fd_ = -1;
};
