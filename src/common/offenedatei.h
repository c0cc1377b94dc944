#pragma once
// A descriptor that the holder opened and that is closed when the holder goes, on every way out.
#include <unistd.h>

struct OffeneDatei
{
    int fd = -1;
    OffeneDatei() = default;
    explicit OffeneDatei(int fd) : fd(fd) {}
    OffeneDatei(const OffeneDatei&) = delete;
    OffeneDatei& operator=(const OffeneDatei&) = delete;
    ~OffeneDatei()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
