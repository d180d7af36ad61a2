/*
 * Encodes and checks the bus's two packet kinds and the 18-byte request frame built from them, all
 * sharing one CRC-7 helper. Each decoder tests length, start bits, cleared bit 7 and checksum
 * before it writes any member, so a failed decode leaves the packet as it was. `encodeFrame` also
 * counts the replies a request will draw, and the no-answer builders turn the request that went
 * out into the reply that stands for a missing one.
 */
#include "zelk21packets.h"

#include <QStringList>

#include <cmath>


namespace {

// Each byte's bits enter the low end of the register, least significant first. A bit reaching bit
// 7 is the x^7 term and folds back as x^3 + 1 (0x09); the stray bit 7 drops out at the next shift
// and at the final mask. For the single byte 0x01, the 1 shifts up to 0x80, becomes 0x89, and 0x09
// is returned.
quint8 crc7Of(const quint8 *bytes, quint8 count)
{
    quint8 reg = 0;
    for (quint8 i = 0; i < count; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            reg = quint8((reg << 1) | ((bytes[i] >> bit) & 1));
            if (reg & 0x80)
                reg ^= 0x09;
        }
    }
    return reg & 0x7F;
}

// Two hex digits per value, lower case, padded with a space: 5 and 30 give " 5 1e".
QString hexFields(std::initializer_list<quint8> values)
{
    QStringList fields;
    for (quint8 value : values)
        fields.append(QStringLiteral("%1").arg(value, 2, 16, QLatin1Char(' ')));
    return fields.join(u' ');
}

} // namespace

void ZELK21DestAddressPacket::reset(const quint8 *addresses)
{
    // The control byte is kept when addresses are given; only the null case clears it.
    if (addresses) {
        address0 = addresses[0];
        address1 = addresses[1];
        address2 = addresses[2];
        address3 = addresses[3];
    } else {
        *this = ZELK21DestAddressPacket();
    }
}

bool ZELK21DestAddressPacket::operator==(const ZELK21DestAddressPacket &other) const
{
    return addressControl == other.addressControl && address0 == other.address0
           && address1 == other.address1 && address2 == other.address2 && address3 == other.address3;
}

int ZELK21DestAddressPacket::encode(quint8 *out) const
{
    if (!out)
        return -1;
    // Bits 7-6 = 10 mark the address packet start, and each level address keeps only its low five
    // bits, 0 to 31.
    out[0] = quint8(0x80 | (addressControl & 0x3F));
    out[1] = address0 & 0x1F;
    out[2] = address1 & 0x1F;
    out[3] = address2 & 0x1F;
    out[4] = address3 & 0x1F;
    out[5] = crc7(out, 5);
    return WireSize;
}

int ZELK21DestAddressPacket::decode(const quint8 *in, quint16 length)
{
    // All checks run before any member changes: a level address above 31 or a wrong checksum
    // returns -1 with the packet untouched.
    if (length != WireSize || !in || (in[0] & 0xC0) != 0x80)
        return -1;
    for (int i = 1; i <= 4; ++i) {
        if (in[i] > 31)
            return -1;
    }
    if (in[5] != crc7(in, 5))
        return -1;
    addressControl = in[0];
    address0 = in[1];
    address1 = in[2];
    address2 = in[3];
    address3 = in[4];
    return WireSize;
}

QString ZELK21DestAddressPacket::toString() const
{
    return hexFields({address0, address1, address2, address3});
}

quint8 ZELK21DestAddressPacket::crc7(const quint8 *bytes, quint8 count)
{
    return crc7Of(bytes, count);
}

void ZELK21DataPacket::reset(const quint8 *wire)
{
    if (wire) {
        // A failed decode clears everything, while a successful one keeps `address`, which
        // `decode` never touches.
        if (decode(wire, WireSize) < 0)
            *this = ZELK21DataPacket();
        expectedReplies = 0;
    } else {
        *this = ZELK21DataPacket();
    }
}

bool ZELK21DataPacket::operator==(const ZELK21DataPacket &other) const
{
    return dataControl == other.dataControl && ao == other.ao && ntxt == other.ntxt
           && code == other.code && index == other.index && status == other.status
           && data0 == other.data0 && data1 == other.data1 && data2 == other.data2
           && data3 == other.data3;
}

double ZELK21DataPacket::value() const
{
    // Bit 7 of data2 is the sign of the 24-bit mantissa, and this branch takes the two's
    // complement. FF FF FF gives -(0 + 1) = -1; 39 30 00 with data3 = 2 gives 12345 / 100 =
    // 123.45.
    qint64 mantissa;
    if (data2 & 0x80)
        mantissa = -(qint64(quint8(~data0)) + 256 * qint64(quint8(~data1)) + 65536 * qint64(quint8(~data2)) + 1);
    else
        mantissa = qint64(data0) + 256 * qint64(data1) + 65536 * qint64(data2);
    long double divisor = 1;
    for (int i = 0; i < data3; ++i)
        divisor *= 10;
    return double((long double)mantissa / divisor);
}

qint64 ZELK21DataPacket::scaledMantissa(double value, quint8 decimals)
{
    // Every step in double, as the controller's own arithmetic is: extended precision
    // would round ties such as 0.145 at two decimals (14.4999... in long double) the
    // other way.
    double scaled = value;
    for (int i = 0; i < decimals; ++i)
        scaled *= 10;
    // Adding a half and then truncating toward zero rounds half away from zero: 2.5 gives 3 and
    // -2.5 gives -3.
    scaled += scaled >= 0 ? 0.5 : -0.5;
    // NaN, infinity and magnitudes near or past the 64-bit limit yield 0, so the conversion stays
    // defined.
    return std::isfinite(scaled) && std::fabs(scaled) < 9.2e18 ? qint64(scaled) : 0;
}

void ZELK21DataPacket::setValue(double value, quint8 decimals)
{
    // Only the low 24 bits are kept: callers check the range before they get here.
    const quint64 bits = quint64(scaledMantissa(value, decimals));
    data0 = quint8(bits);
    data1 = quint8(bits >> 8);
    data2 = quint8(bits >> 16);
    data3 = decimals;
}

quint32 ZELK21DataPacket::rawValue() const
{
    return quint32(data0) | quint32(data1) << 8 | quint32(data2) << 16 | quint32(data3) << 24;
}

void ZELK21DataPacket::setRawValue(qint32 value)
{
    const quint32 bits = quint32(value);
    data0 = quint8(bits);
    data1 = quint8(bits >> 8);
    data2 = quint8(bits >> 16);
    data3 = quint8(bits >> 24);
}

void ZELK21DataPacket::encodeData(quint8 *out) const
{
    // Bits 7-6 = 11 mark the data packet start. ao and ntxt keep seven bits, and their bit 7 is
    // not sent.
    out[0] = dataControl | 0xC0;
    out[1] = ao & 0x7F;
    out[2] = ntxt & 0x7F;
    const quint8 full[] = {code, index, status, data0, data1, data2, data3};
    quint8 mainbits = 0;
    // Bit 7 of value byte i moves to bit i of `mainbits`: code 0x9E goes out as 0x1E, with bit 0
    // of byte 10 set.
    for (int i = 0; i < 7; ++i) {
        out[3 + i] = full[i] & 0x7F;
        mainbits |= quint8((full[i] >> 7) << i);
    }
    out[10] = mainbits;
    out[11] = crc7(out, 11);
}

int ZELK21DataPacket::encode(quint8 *out) const
{
    if (!out)
        return -1;
    encodeData(out);
    return WireSize;
}

QString ZELK21DataPacket::decodeErrorText(int result)
{
    switch (result) {
    case WrongLength: return QStringLiteral("неверный размер пакета");
    case NoPacketStart: return QStringLiteral("биты 8 и 7 пакета подтверждения не взведены");
    case HighBitInside: return QStringLiteral("старший бит не занулен");
    case WrongChecksum: return QStringLiteral("неверная контрольная сумма");
    default: return QString();
    }
}

int ZELK21DataPacket::decode(const quint8 *in, quint16 length)
{
    if (length != WireSize || !in)
        return WrongLength;
    // The order of these tests decides which error a damaged packet reports: a bad start byte wins
    // over a set high bit, which wins over the checksum.
    if ((in[0] & 0xC0) != 0xC0)
        return NoPacketStart;
    for (int i = 1; i <= 10; ++i) {
        if (in[i] & 0x80)
            return HighBitInside;
    }
    if (in[11] != crc7(in, 11))
        return WrongChecksum;
    dataControl = in[0];
    ao = in[1];
    ntxt = in[2];
    quint8 *full[] = {&code, &index, &status, &data0, &data1, &data2, &data3};
    for (int i = 0; i < 7; ++i)
        *full[i] = quint8(in[3 + i] | (((in[10] >> i) & 1) << 7));
    replyFlag = DecodedReply;
    return Decoded;
}

int ZELK21DataPacket::encodeFrame(quint8 *out)
{
    if (!out)
        return -1;
    address.encode(out);
    encodeData(out + ZELK21DestAddressPacket::WireSize);
    const quint8 control = address.addressControl;
    int levels = 0;
    // SubL counts as one reply level whatever the addresses are; otherwise each nonzero level
    // address counts. MD adds one more, so MD with addresses 3, 5, 0, 0 expects 1 + 2 = 3 replies.
    if (control & ZELK21DestAddressPacket::SubL)
        levels = 1;
    else
        levels = (address.address0 != 0) + (address.address1 != 0) + (address.address2 != 0)
                 + (address.address3 != 0);
    expectedReplies = quint8(((control & ZELK21DestAddressPacket::MD) ? 1 : 0) + levels);
    return FrameSize;
}

int ZELK21DataPacket::decodeFrame(const quint8 *in, quint16 length)
{
    if (length != FrameSize || !in)
        return -1;
    const quint8 *data = in + ZELK21DestAddressPacket::WireSize;
    if ((in[0] & 0xC0) != 0x80 || (data[0] & 0xC0) != 0xC0)
        return -1;
    for (int i = 1; i <= 4; ++i) {
        if (in[i] & 0x80)
            return -1;
    }
    for (int i = 1; i <= 10; ++i) {
        if (data[i] & 0x80)
            return -1;
    }
    if (in[5] != crc7(in, 5) || data[11] != crc7(data, 11))
        return -1;
    // Only bit 7 was tested above: an address byte of 32 or more leaves the block as it was.
    address.decode(in, ZELK21DestAddressPacket::WireSize);
    // The data block has passed the same checks `decode` makes, so this call always succeeds.
    decode(data, WireSize);
    return FrameSize;
}

void ZELK21DataPacket::makeNoAnswerReply(quint8 sourceAddress, quint8 flag)
{
    // CS is one of the bits `ZELK21Link::isReplyStart` tests. Code and index stay as in the
    // request, so the reply names the command that got no answer.
    dataControl |= CS;
    ao = sourceAddress;
    ntxt = 0;
    status = 0x80;
    data0 = data1 = data2 = data3 = 0;
    replyFlag = flag;
}

void ZELK21DataPacket::makeNoAnswerPathReply(quint8 flag)
{
    dataControl |= CS | SubL;
    // Answers in the name of the first level address; ntxt stays as in the request.
    ao = address.address0;
    code = 0x1E;
    index = 0;
    status = 0;
    data0 = data1 = data2 = data3 = 0;
    replyFlag = flag;
}

QString ZELK21DataPacket::toString() const
{
    return hexFields({ao, ntxt, code, index, status, data0, data1, data2, data3});
}

quint8 ZELK21DataPacket::crc7(const quint8 *bytes, quint8 count)
{
    return crc7Of(bytes, count);
}

void registerZelk21PacketTypes()
{
    qRegisterMetaType<ZELK21DataPacket>("ZELK21DataPacket");
    qRegisterMetaType<ZELK21DestAddressPacket>("ZELK21DestAddressPacket");
}
