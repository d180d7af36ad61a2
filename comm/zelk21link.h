#pragma once

#include "serialschedule.h"
#include "zelk21packets.h"

// The link of one bus device on the shared port: its slot encodes a request packet
// into an 18-byte frame and hands it to the link's thread, which collects 12-byte
// replies one byte at a time, resynchronising on reply starts, and emits each decoded
// reply, or one synthetic no-answer reply when nothing usable came: silence, a failed
// transfer, or only replies that do not decode.
class ZELK21Link : public SerialSchedule
{
    Q_OBJECT
public:
    explicit ZELK21Link(SerialPort *port);
    ~ZELK21Link() override;

    // Reports a data packet decode failure (a failed `ZELK21DataPacket::DecodeResult`) as
    // a link message and a diagnostics line; other codes report nothing.
    void reportDecodeError(int code);

    // A reply slot starts with bits 7, 6 and C/S set.
    static bool isReplyStart(quint8 byte) { return (byte & 0xC4) == 0xC4; }
    // Places the byte just read into buffer[rxPos]: outside a slot only a reply start
    // is kept; inside one a byte below 0x80 is kept, a reply start drops the partial
    // slot and opens a new one, any other byte drops the partial slot. `received`
    // counts the slots whose last byte is in. `buffer` must hold one slot more than
    // the replies that are expected.
    static void placeReplyByte(quint8 *buffer, quint32 &rxPos, quint32 &received, quint16 slotSize);

public slots:
    qint8 sendCommandPacket(ZELK21DataPacket dataPacket);

signals:
    // Reply number is 1-based; 0 for the synthetic no-answer reply.
    void replyPacketReceived(ZELK21DataPacket packet, quint32 replyNumber, quint32 expectedReplies);

protected:
    void readStep(quint32 &received, quint32 &missing) override;
    void processReply(const quint8 *replies, quint16 replySize, quint32 received,
                      quint32 expectedCount) override;

private:
    // Emits the no-answer reply made from the request that went out.
    void emitNoAnswer(quint32 expectedCount);

    quint8 frameBuffer[ZELK21DataPacket::FrameSize] = {};
    quint8 decodeBuffer[ZELK21DataPacket::WireSize] = {};
    ZELK21DataPacket replyPacket;
    ZELK21DataPacket requestPacket;
};
