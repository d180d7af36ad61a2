/*
 * Monotonic clock milliseconds cut to 32 bits, wrapping after about 49.7 days.
 */
#include "clock.h"

#include <time.h>

namespace platform {

quint32 msClock()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint32(quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u);
}

} // namespace platform
