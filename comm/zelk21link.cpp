/*
 * Sends ZELK frames over the shared serial port and turns the raw reply bytes back into packets.
 * `sendCommandPacket` encodes a request into `frameBuffer` and hands it to the schedule.
 * `readStep` and `placeReplyByte` then read one byte at a time into fixed-size reply slots,
 * resynchronising on start bytes. `processReply` decodes each completed slot into
 * `replyPacketReceived`, or emits a made-up no-answer reply when none decodes.
 */
#include "zelk21link.h"

#include "diagnostics.h"
#include "serialport.h"

#include <cstring>

ZELK21Link::ZELK21Link(SerialPort *port)
    : SerialSchedule(port)
{
    registerZelk21PacketTypes();
}

ZELK21Link::~ZELK21Link()
{
    writeDiagnostic(QStringLiteral("\n ~ZELK21Link() begin"));
    // The thread calls into this object until its transaction ends: never leave early.
    waitFinished();
    writeDiagnostic(QStringLiteral("\n ~ZELK21Link() end"));
}

qint8 ZELK21Link::sendCommandPacket(ZELK21DataPacket dataPacket)
{
    // A link that is not master sends nothing and returns 0.
    if (!isMaster())
        return 0;
    dataPacket.encodeFrame(frameBuffer);
    return qint8(sendPacket(ZELK21DataPacket::FrameSize, frameBuffer, ZELK21DataPacket::WireSize,
                            dataPacket.expectedReplies));
}

void ZELK21Link::placeReplyByte(quint8 *buffer, quint32 &rxPos, quint32 &received, quint16 slotSize)
{
    if (slotSize == 0)
        return;
    const quint8 byte = buffer[rxPos];
    // At a slot boundary only a reply-start byte is kept; any other byte stays at `rxPos` and is
    // overwritten by the next read.
    if (rxPos == quint32(slotSize) * received) {
        if (isReplyStart(byte))
            ++rxPos;
        return;
    }
    ++rxPos;
    received = rxPos / slotSize;
    // Bytes below 0x80 are data; a byte at or above it restarts the current slot. Example with
    // slotSize 8: received 1 and rxPos 11, a start byte gives rxPos 12 and received 1. The byte
    // moves to buffer[8] and rxPos becomes 9, dropping the partial reply.
    if (byte < 0x80)
        return;
    const quint32 slotStart = quint32(slotSize) * received;
    if (isReplyStart(byte)) {
        buffer[slotStart] = byte;
        rxPos = slotStart + 1;
    } else {
        rxPos = slotStart;
    }
}

void ZELK21Link::readStep(quint32 &received, quint32 &missing)
{
    if (port->read(rxBuffer + rxPos, 1) <= 0) {
        // No byte read: every reply not yet complete counts as missing.
        missing = expectedCount - received;
        return;
    }
    placeReplyByte(rxBuffer, rxPos, received, replySize);
}

void ZELK21Link::processReply(const quint8 *replies, quint16 replySize, quint32 received,
                              quint32 expectedCount)
{
    requestPacket.decodeFrame(txBuffer, txLength);
    bool decoded = false;
    for (quint32 i = 0; i < received; ++i) {
        // The copy is capped at `decodeBuffer`'s size.
        std::memcpy(decodeBuffer, replies + i * replySize, qMin<quint16>(replySize, sizeof decodeBuffer));
        const int code = replyPacket.decode(decodeBuffer, replySize);
        if (code != ZELK21DataPacket::Decoded) {
            writeDiagnostic(QStringLiteral("ZELK21Link Ошибка %1 дешифрования пакета, номер пакета %2\n")
                                .arg(code)
                                .arg(i));
            reportDecodeError(code);
            continue;
        }
        // The reply takes the request's address, so the device that asked recognises it; numbering
        // starts at 1.
        replyPacket.setAddress(requestPacket.address);
        emit replyPacketReceived(replyPacket, i + 1, expectedCount);
        decoded = true;
    }
    // Replies that never decode answer nothing: the request is missed as in a silence,
    // so a line that delivers only garbage ends in a lost connection, not in stale
    // values shown as if live.
    if (!decoded)
        emitNoAnswer(expectedCount);
}

void ZELK21Link::emitNoAnswer(quint32 expectedCount)
{
    // A request with SubL set gets the path form of the no-answer reply. Reply number 0 marks it
    // as made up.
    if (requestPacket.address.addressControl & ZELK21DestAddressPacket::SubL)
        requestPacket.makeNoAnswerPathReply(ZELK21DataPacket::NoAnswerReply);
    else
        requestPacket.makeNoAnswerReply(requestPacket.address.address0, ZELK21DataPacket::NoAnswerReply);
    emit replyPacketReceived(requestPacket, 0, expectedCount);
}

void ZELK21Link::reportDecodeError(int code)
{
    const QString reason = ZELK21DataPacket::decodeErrorText(code);
    // Codes without a text are reported nowhere.
    if (reason.isEmpty())
        return;
    sysMessage(QStringLiteral("Ошибка: ") + reason);
    writeDiagnostic(QStringLiteral("ZELK21Link ") + reason + u'\n');
}
