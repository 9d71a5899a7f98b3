/*
 * Swaps inherited descriptors for /dev/null and the working folder for the root.
 */
#include "platform/posix/StandAlone.h"

#include <fcntl.h>
#include <unistd.h>

void StandAlone()
{
    ::close_range(3, ~0U, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(null, fd);
        // A null of 0 to 2 is itself a standard descriptor and stays open.
        if (null > 2)
            ::close(null);
    }
    if (::chdir("/") != 0)
        return;
}
