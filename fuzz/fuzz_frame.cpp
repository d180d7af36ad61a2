#include "zelk21packets.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZELK21DataPacket packet;
    if (packet.decodeFrame(data, quint16(size > 0xFFFF ? 0xFFFF : size)) < 0)
        return 0;
    // A frame that decodes with a valid address block encodes back to its own bytes.
    bool addressesFit = true;
    for (int i = 1; i <= 4; ++i)
        addressesFit = addressesFit && data[i] <= 31;
    if (addressesFit) {
        quint8 again[ZELK21DataPacket::FrameSize];
        packet.encodeFrame(again);
        if (std::memcmp(again, data, sizeof again) != 0)
            __builtin_trap();
    }
    packet.makeNoAnswerReply(packet.address.address0, ZELK21DataPacket::NoAnswerReply);
    packet.makeNoAnswerPathReply(ZELK21DataPacket::NoAnswerReply);
    return 0;
}
