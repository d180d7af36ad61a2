#pragma once

#include <QtGlobal>

namespace platform {

// Milliseconds of a monotonic clock; wraps like the 32-bit multimedia timer it stands for.
quint32 msClock();

} // namespace platform
