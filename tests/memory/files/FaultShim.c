// Preloaded into a helper process to play a disk that fills up. Only calls on files inside
// PASTREL_FAULT_DIR count (the folder itself, pipes and the terminal do not):
//   PASTREL_FAULT=write:N   the Nth write and every later one fail with ENOSPC
//   (also fsync:N, close:N, rename:N; a failing close still closes the descriptor)
//   PASTREL_FAULT_CHUNK=N   each write takes at most N bytes, and every other call is
//                           interrupted (EINTR) before it writes anything
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kWrite, kFsync, kClose, kRename, kKinds };
static const char* const kNames[kKinds] = {"write", "fsync", "close", "rename"};

static long failFrom[kKinds];
static long calls[kKinds];
static long chunk;
static long interruptToggle;
static char dir[PATH_MAX];
static size_t dirLen;

__attribute__((constructor)) static void setUp(void)
{
    const char* d = getenv("PASTREL_FAULT_DIR");
    if (d && strlen(d) + 2 < sizeof dir) {
        snprintf(dir, sizeof dir, "%s/", d);
        dirLen = strlen(dir);
    }
    const char* f = getenv("PASTREL_FAULT");
    if (f) {
        for (int k = 0; k < kKinds; ++k) {
            const size_t n = strlen(kNames[k]);
            if (strncmp(f, kNames[k], n) == 0 && f[n] == ':')
                failFrom[k] = atol(f + n + 1);
        }
    }
    const char* c = getenv("PASTREL_FAULT_CHUNK");
    if (c)
        chunk = atol(c);
}

static int inDir(const char* path) { return dirLen > 0 && strncmp(path, dir, dirLen) == 0; }

static int fdInDir(int fd)
{
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = 0;
    return inDir(target);
}

// Counts a call of the kind and tells whether it is to fail.
static int faultNow(int kind)
{
    ++calls[kind];
    return failFrom[kind] > 0 && calls[kind] >= failFrom[kind];
}

#define REAL(ret, name, ...)                                                                       \
    static ret (*real)(__VA_ARGS__);                                                               \
    if (!real)                                                                                     \
        real = (ret(*)(__VA_ARGS__))dlsym(RTLD_NEXT, name);

ssize_t write(int fd, const void* buf, size_t count)
{
    REAL(ssize_t, "write", int, const void*, size_t)
    if (!fdInDir(fd))
        return real(fd, buf, count);
    if (chunk > 0) {
        if (interruptToggle++ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        if (count > (size_t)chunk)
            count = (size_t)chunk;
    }
    if (faultNow(kWrite)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buf, count);
}

int fsync(int fd)
{
    REAL(int, "fsync", int)
    if (fdInDir(fd) && faultNow(kFsync)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd);
}

int close(int fd)
{
    REAL(int, "close", int)
    const int counted = fdInDir(fd) && faultNow(kClose);
    const int r = real(fd);
    if (counted) {
        errno = ENOSPC;
        return -1;
    }
    return r;
}

int rename(const char* from, const char* to)
{
    REAL(int, "rename", const char*, const char*)
    if (inDir(from) && faultNow(kRename)) {
        errno = ENOSPC;
        return -1;
    }
    return real(from, to);
}
