#pragma once

#include <QMetaType>
#include <QString>

// The two value types of the ZELK bus: who is addressed, and one data block. Plain
// fixed-size records, copied by value through queued signals between a link's thread
// and the GUI thread. Usable from any thread.
//
// Every transmitted byte except the first of a packet has bit 7 clear, so that a
// receiver can find packet starts: an address packet starts with bits 7-6 = 10, a data
// packet with bits 7-6 = 11. The eighth bits of the data packet's values travel
// together in one byte of their own (`mainbits`).

class ZELK21DestAddressPacket
{
public:
    enum AddressControlBits : quint8 { Time = 0x08, MD = 0x10, SubL = 0x20 };
    static constexpr int WireSize = 6;

    ZELK21DestAddressPacket() = default;

    // Copies four level addresses; without them every member becomes 0.
    void reset(const quint8 *addresses = nullptr);
    bool operator==(const ZELK21DestAddressPacket &other) const;
    bool operator!=(const ZELK21DestAddressPacket &other) const { return !(*this == other); }

    int encode(quint8 *out) const;
    int decode(const quint8 *in, quint16 length);
    QString toString() const;

    // CRC-7 over x^7 + x^3 + 1, bits fed least significant first, no pre-shift,
    // initial value 0, no final inversion. Not the memory-card CRC-7.
    static quint8 crc7(const quint8 *bytes, quint8 count);

    quint8 addressControl = 0;
    quint8 address0 = 0;
    quint8 address1 = 0;
    quint8 address2 = 0;
    quint8 address3 = 0;
};

class ZELK21DataPacket
{
public:
    enum DataControlBits : quint8 { WTS = 0x01, IC = 0x02, CS = 0x04, LG = 0x08, SD = 0x10, SubL = 0x20 };
    enum ReplyFlag : quint8 { DecodedReply = 0, NoAnswerReply = 2 };
    static constexpr int WireSize = 12;
    static constexpr int FrameSize = ZELK21DestAddressPacket::WireSize + WireSize;
    static constexpr int MantissaMin = -8388608;
    static constexpr int MantissaMax = 8388607;

    ZELK21DataPacket() = default;

    // With 12 wire bytes: decoded into this packet (all zero when that fails), with
    // `expectedReplies` 0. Without bytes: every member 0.
    void reset(const quint8 *wire = nullptr);
    void setAddress(const ZELK21DestAddressPacket &block) { address = block; }
    // Compares the data part only.
    bool operator==(const ZELK21DataPacket &other) const;
    bool operator!=(const ZELK21DataPacket &other) const { return !(*this == other); }

    // Fixed point: a 24-bit two's-complement mantissa in data0..data2 (least significant
    // first) and the number of decimals in data3.
    double value() const;
    void setValue(double value, quint8 decimals);
    // The mantissa `setValue` stores before it keeps 24 bits: value x 10^decimals rounded
    // half away from zero, in double; 0 when that is no 64-bit number.
    static qint64 scaledMantissa(double value, quint8 decimals);
    quint32 rawValue() const;
    void setRawValue(qint32 value);

    // What `decode` returns: the bytes taken, or why it took none.
    enum DecodeResult : int {
        Decoded = WireSize,
        WrongLength = -1,    // not 12 bytes
        NoPacketStart = -2,  // byte 0 lacks bits 7 and 6
        HighBitInside = -3,  // bit 7 set in one of bytes 1-10
        WrongChecksum = -4,  // byte 11 is not the CRC-7 of bytes 0-10
    };
    // The reason a decode failed, as the link reports it; empty for any other result.
    static QString decodeErrorText(int result);

    int encode(quint8 *out) const;
    // A `DecodeResult`. The packet is left as it was on failure.
    int decode(const quint8 *in, quint16 length);
    // The 18-byte request frame: address packet, then data packet. Sets `expectedReplies`.
    int encodeFrame(quint8 *out);
    int decodeFrame(const quint8 *in, quint16 length);

    // The reply that stands for a missing answer (`replyFlag` = flag).
    void makeNoAnswerReply(quint8 sourceAddress, quint8 flag);
    void makeNoAnswerPathReply(quint8 flag);

    QString toString() const;
    static quint8 crc7(const quint8 *bytes, quint8 count);

    ZELK21DestAddressPacket address;
    quint8 dataControl = 0;
    quint8 ao = 0;
    quint8 ntxt = 0;
    quint8 code = 0;
    quint8 index = 0;
    quint8 status = 0;
    quint8 data0 = 0;
    quint8 data1 = 0;
    quint8 data2 = 0;
    quint8 data3 = 0;
    quint8 expectedReplies = 0;
    quint8 replyFlag = DecodedReply;

private:
    void encodeData(quint8 *out) const;
};

Q_DECLARE_METATYPE(ZELK21DestAddressPacket)
Q_DECLARE_METATYPE(ZELK21DataPacket)

// Registers both types under their names; registering again is harmless.
void registerZelk21PacketTypes();
