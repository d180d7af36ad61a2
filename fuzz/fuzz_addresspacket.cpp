/*
 * Fuzzes the destination address packet's decode: a failed decode must leave the packet unchanged,
 * and a successful one must encode back to the input's leading WireSize bytes.
 */
#include "zelk21packets.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZELK21DestAddressPacket packet;
    packet.address2 = 9;
    const ZELK21DestAddressPacket before = packet;
    if (packet.decode(data, quint16(size > 0xFFFF ? 0xFFFF : size)) < 0) {
        if (packet != before)
            __builtin_trap();
        return 0;
    }
    quint8 again[ZELK21DestAddressPacket::WireSize];
    packet.encode(again);
    if (std::memcmp(again, data, sizeof again) != 0)
        __builtin_trap();
    packet.toString();
    return 0;
}
