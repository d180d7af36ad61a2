#include "zelk21packets.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZELK21DataPacket packet;
    packet.ntxt = 0x55;
    const ZELK21DataPacket before = packet;
    const int result = packet.decode(data, quint16(size > 0xFFFF ? 0xFFFF : size));
    if (result < 0) {
        // A failed decode leaves the packet as it was.
        if (!(packet == before))
            __builtin_trap();
        return 0;
    }
    // What decodes encodes back to the same bytes, but for the bits the wire drops.
    quint8 again[ZELK21DataPacket::WireSize];
    packet.encode(again);
    if (std::memcmp(again, data, sizeof again) != 0)
        __builtin_trap();
    packet.value();
    packet.toString();
    return 0;
}
