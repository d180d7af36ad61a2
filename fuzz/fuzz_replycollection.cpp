// The link's reply collection fed with arbitrary line bytes: the first input byte
// chooses how many replies are expected (1-5), the rest arrive one by one.
#include "zelk21link.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint32 expected = data[0] % 5 + 1;
    const quint16 slotSize = ZELK21DataPacket::WireSize;
    // One spare slot, as the link allocates it.
    std::vector<quint8> buffer(size_t(slotSize) * (expected + 1));
    quint32 rxPos = 0;
    quint32 received = 0;
    for (size_t i = 1; i < size && received < expected; ++i) {
        if (rxPos >= buffer.size())
            __builtin_trap();
        buffer[rxPos] = data[i];
        ZELK21Link::placeReplyByte(buffer.data(), rxPos, received, slotSize);
        if (received > expected)
            __builtin_trap();
    }
    for (quint32 i = 0; i < received; ++i) {
        ZELK21DataPacket reply;
        if (reply.decode(buffer.data() + i * slotSize, slotSize) == ZELK21DataPacket::WireSize
            && (reply.dataControl & 0xC4) != 0xC4)
            __builtin_trap();
    }
    return 0;
}
