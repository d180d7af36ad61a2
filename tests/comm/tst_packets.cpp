/*
 * Exercises the ZELK21 packet classes through Qt Test: each slot builds packets or wire bytes,
 * runs encode, decode or the value coding, and compares the results byte by byte. The
 * anonymous-namespace helpers supply a known request (referenceRequest) and a packet filled with
 * values no decoder yields (distinctive), so a failed decode can be shown to leave every member
 * untouched. withCrc and patched build wire bytes that break exactly one rule, which lets the
 * rejection rows pin down the order in which the decoders test their rules. Each data-driven slot
 * pairs a _data slot that adds rows with a slot that QFETCHes them.
 */
#include "zelk21packets.h"

#include <QMetaType>
#include <QVariant>
#include <QtTest>

#include <limits>

// The wire contract of the ZELK bus: 6-byte address packets, 12-byte data packets,
// 18-byte request frames, CRC-7 and the fixed-point value coding. Checksums and frames
// are compared with numbers computed outside this code.

namespace {

// Turns spaced hex text into bytes; QByteArray::fromHex skips the spaces between digit pairs.
QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced));
}

const quint8 *bytes(const QByteArray &data)
{
    // Views the array's storage as unsigned bytes for the decoders and crc7. The pointer lives
    // only as long as the array, so a call like bytes(hex(...)) is valid just for the full
    // expression it is passed in.
    return reinterpret_cast<const quint8 *>(data.constData());
}

// A reference request: a write with Time to device 1 of the value -1.5 (one decimal).
const char *const referenceFrame = "88 01 00 00 00 65 C1 1F 00 10 01 00 71 7F 7F 01 39 5F";
// A reference reply: a plain confirmation from device 1 with 123.4 (one decimal).
const char *const referenceReply = "C4 01 00 40 00 02 52 04 00 01 08 01";

// Mirrors referenceFrame. data0..data2 F1 FF FF are the 24-bit mantissa -15 and data3 is one
// decimal, giving -1.5. code 0x90, data0 and both FF bytes have bit 7 set, so on the wire they
// appear as 10, 71, 7F, 7F with those high bits gathered in byte 16: 0x39 = bits 0, 3, 4, 5.
ZELK21DataPacket referenceRequest()
{
    ZELK21DataPacket p;
    p.address.addressControl = ZELK21DestAddressPacket::Time;
    p.address.address0 = 1;
    p.dataControl = ZELK21DataPacket::WTS;
    p.ao = 0x1F;
    p.ntxt = 0;
    p.code = 0x90;
    p.index = 0x01;
    p.status = 0;
    p.data0 = 0xF1;
    p.data1 = 0xFF;
    p.data2 = 0xFF;
    p.data3 = 0x01;
    return p;
}

// A packet with every member set to something a decoder would never produce, to
// see that a failed decode leaves it alone.
ZELK21DataPacket distinctive()
{
    // addressControl 0x5A and dataControl 0x13 lack the start markers a decode keeps, and the
    // other bytes have bit 7 set or lie above 31. No successful decode can reproduce these values,
    // so any change shows.
    ZELK21DataPacket p;
    p.address.addressControl = 0x5A;
    p.address.address0 = 200;
    p.address.address1 = 201;
    p.address.address2 = 202;
    p.address.address3 = 203;
    p.dataControl = 0x13;
    p.ao = 0xA1;
    p.ntxt = 0xA2;
    p.code = 0xA3;
    p.index = 0xA4;
    p.status = 0xA5;
    p.data0 = 0xA6;
    p.data1 = 0xA7;
    p.data2 = 0xA8;
    p.data3 = 0xA9;
    p.expectedReplies = 7;
    p.replyFlag = ZELK21DataPacket::NoAnswerReply;
    return p;
}

// Every member, including the ones operator== leaves out.
QByteArray members(const ZELK21DataPacket &p)
{
    // Lists all 17 members in declaration order as spaced hex, so a failing QCOMPARE shows which
    // member differs.
    const quint8 all[] = {p.address.addressControl, p.address.address0, p.address.address1,
                          p.address.address2, p.address.address3, p.dataControl, p.ao, p.ntxt,
                          p.code, p.index, p.status, p.data0, p.data1, p.data2, p.data3,
                          p.expectedReplies, p.replyFlag};
    // sizeof all is the element count because every element is one byte.
    return QByteArray(reinterpret_cast<const char *>(all), sizeof all).toHex(' ');
}

QByteArray members(const ZELK21DestAddressPacket &a)
{
    const quint8 all[] = {a.addressControl, a.address0, a.address1, a.address2, a.address3};
    return QByteArray(reinterpret_cast<const char *>(all), sizeof all).toHex(' ');
}

// Raw bytes, not hex; callers apply toHex themselves when comparing.
QByteArray valueBytes(const ZELK21DataPacket &p)
{
    const quint8 all[] = {p.data0, p.data1, p.data2, p.data3};
    return QByteArray(reinterpret_cast<const char *>(all), sizeof all);
}

// Sets the checksum bytes of an address packet, a data packet or a frame, so that a
// row can break one rule while keeping the others.
QByteArray withCrc(QByteArray wire)
{
    // A 6-byte address packet gets its CRC over bytes 0-4 in byte 5. A 12-byte data packet gets
    // its CRC over bytes 0-10 in byte 11. An 18-byte frame gets both: the address CRC in byte 5
    // and the data CRC over bytes 6-16 in byte 17. Other sizes come back unchanged. The CRC covers
    // whatever bit 7 a row has set, so such rows fail only the bit-7 test.
    quint8 *b = reinterpret_cast<quint8 *>(wire.data());
    if (wire.size() == ZELK21DestAddressPacket::WireSize || wire.size() == ZELK21DataPacket::FrameSize)
        b[5] = ZELK21DestAddressPacket::crc7(b, 5);
    if (wire.size() == ZELK21DataPacket::WireSize)
        b[11] = ZELK21DataPacket::crc7(b, 11);
    if (wire.size() == ZELK21DataPacket::FrameSize)
        b[17] = ZELK21DataPacket::crc7(b + 6, 11);
    return wire;
}

// at must lie inside the decoded bytes; every caller patches a fixed-size reference packet.
QByteArray patched(const char *spaced, int at, quint8 value)
{
    QByteArray wire = hex(spaced);
    wire[at] = char(value);
    return wire;
}

} // namespace

// Qt Test runs each foo_data slot before foo and then runs foo once per row it added.
class TestPackets : public QObject
{
    Q_OBJECT

private slots:
    void defaults_allZero();
    void equality_comparesTheDataPartOnly();
    void types_registeredByName();

    void crc7_data();
    void crc7();

    void referenceFrame_encodes();
    void referenceFrame_decodes();
    void referenceReply_encodes();
    void referenceReply_decodes();
    void encoders_refuseNullBuffer();

    void encode_cutsBitsNotCarried();
    void mainbits_data();
    void mainbits();
    void roundTrip_keepsAllEightBitsOfValueFields();

    void decode_rejects_data();
    void decode_rejects();
    void decodeResults_keepTheirValuesAndTexts_data();
    void decodeResults_keepTheirValuesAndTexts();
    void decode_keepsAddressBlockAndExpectedReplies();
    void addressDecode_rejects_data();
    void addressDecode_rejects();
    void decodeFrame_rejects_data();
    void decodeFrame_rejects();
    void decodeFrame_addressAbove31_keepsAddressBlock();

    void expectedReplies_data();
    void expectedReplies();

    void setValue_data();
    void setValue();
    void value_data();
    void value();
    void rawValue_data();
    void rawValue();

    void makeNoAnswerReply_fields();
    void makeNoAnswerPathReply_fields();

    void toString_hexRightAligned();
    void reset_dataPacket();
    void reset_addressPacket();
};

void TestPackets::defaults_allZero()
{
    // 17 member bytes for the data packet, 5 for the address packet.
    QCOMPARE(members(ZELK21DataPacket()), QByteArray("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    QCOMPARE(members(ZELK21DestAddressPacket()), QByteArray("00 00 00 00 00"));
}

// Shows that operator== on a data packet ignores the address block, expectedReplies and replyFlag
// but sees data3. For the address packet, operator== does see addressControl.
void TestPackets::equality_comparesTheDataPartOnly()
{
    const ZELK21DataPacket a = referenceRequest();
    ZELK21DataPacket b = a;
    // The copy carries every member, so the equality result below comes from operator== alone.
    QCOMPARE(members(b), members(a));
    b.address.address0 = 9;
    b.expectedReplies = 3;
    b.replyFlag = ZELK21DataPacket::NoAnswerReply;
    QVERIFY(a == b);
    b.data3 = 2;
    QVERIFY(a != b);

    ZELK21DestAddressPacket x = a.address;
    QVERIFY(x == a.address);
    x.addressControl |= ZELK21DestAddressPacket::MD;
    QVERIFY(x != a.address);
}

void TestPackets::types_registeredByName()
{
    // Registration must be repeatable and make the names resolve to the same ids as the template
    // lookup.
    registerZelk21PacketTypes();
    registerZelk21PacketTypes(); // again is harmless
    QCOMPARE(QMetaType::type("ZELK21DataPacket"), qMetaTypeId<ZELK21DataPacket>());
    QCOMPARE(QMetaType::type("ZELK21DestAddressPacket"), qMetaTypeId<ZELK21DestAddressPacket>());
    // Queued signals copy their arguments through the meta-type system.
    const QVariant carried = QVariant::fromValue(distinctive());
    // Every member, including expectedReplies and replyFlag, must survive the QVariant copy.
    QCOMPARE(members(carried.value<ZELK21DataPacket>()), members(distinctive()));
}

void TestPackets::crc7_data()
{
    // Every row is checked against both classes' crc7, so the two must agree. The reference rows
    // match bytes in the wire constants: 0x65 is byte 5 of referenceFrame, 0x5F is its byte 17,
    // and 0x01 is byte 11 of referenceReply. An empty input and a single zero byte both give 0x00.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("crc");

    // Computed by polynomial long division (bits least significant first, first bit the
    // highest power, divisor x^7 + x^3 + 1), independently of the code under test.
    QTest::newRow("abc") << QByteArray("abc") << 0x39;
    QTest::newRow("reference address") << hex("88 01 00 00 00") << 0x65;
    QTest::newRow("nothing") << QByteArray() << 0x00;
    QTest::newRow("00") << hex("00") << 0x00;
    QTest::newRow("01: x^7 mod p") << hex("01") << 0x09;
    QTest::newRow("80") << hex("80") << 0x01;
    QTest::newRow("ff") << hex("ff") << 0x76;
    QTest::newRow("address 80 00 00 00 00") << hex("80 00 00 00 00") << 0x06;
    QTest::newRow("reference frame data") << hex("C1 1F 00 10 01 00 71 7F 7F 01 39") << 0x5F;
    QTest::newRow("reference reply") << hex("C4 01 00 40 00 02 52 04 00 01 08") << 0x01;
    // 0x75 with bits fed most significant first (the memory-card CRC-7).
    QTest::newRow("123456789") << QByteArray("123456789") << 0x46;
    QTest::newRow("00 11 .. ff") << hex("00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff") << 0x56;
    QTest::newRow("eleven ff") << QByteArray(11, char(0xFF)) << 0x4F;
}

void TestPackets::crc7()
{
    QFETCH(QByteArray, input);
    QFETCH(int, crc);

    // The length parameter is a quint8, so inputs must stay under 256 bytes; the longest row has
    // 16.
    const quint8 count = quint8(input.size());
    QCOMPARE(int(ZELK21DestAddressPacket::crc7(bytes(input), count)), crc);
    QCOMPARE(int(ZELK21DataPacket::crc7(bytes(input), count)), crc);
}

void TestPackets::referenceFrame_encodes()
{
    ZELK21DataPacket request = referenceRequest();
    QByteArray out(ZELK21DataPacket::FrameSize, '\0');
    // encodeFrame writes the 6-byte address packet followed by the 12-byte data packet and returns
    // the byte count.
    QCOMPARE(request.encodeFrame(reinterpret_cast<quint8 *>(out.data())), 18);
    QCOMPARE(out.toHex(' '), hex(referenceFrame).toHex(' '));
    // encodeFrame also computes expectedReplies from the address block: a single device under Time
    // gives 1, as in the expectedReplies rows.
    QCOMPARE(int(request.expectedReplies), 1);

    QByteArray address(ZELK21DestAddressPacket::WireSize, '\0');
    QCOMPARE(request.address.encode(reinterpret_cast<quint8 *>(address.data())), 6);
    // Encoding the address on its own yields the same six bytes that open the frame.
    QCOMPARE(address, hex(referenceFrame).left(6));
}

void TestPackets::referenceFrame_decodes()
{
    ZELK21DataPacket decoded;
    // Presets that show what decodeFrame keeps and what it overwrites.
    decoded.expectedReplies = 4;
    decoded.replyFlag = ZELK21DataPacket::NoAnswerReply;
    QCOMPARE(decoded.decodeFrame(bytes(hex(referenceFrame)), 18), 18);

    ZELK21DataPacket expected = referenceRequest();
    // Decoded start bytes keep their marker bits; expectedReplies is left as it was.
    expected.address.addressControl = 0x88;
    // The preset NoAnswerReply is not kept, because expected carries the default replyFlag.
    expected.dataControl = 0xC1;
    expected.expectedReplies = 4;
    QCOMPARE(members(decoded), members(expected));
    QCOMPARE(decoded.value(), -1.5);
}

void TestPackets::referenceReply_encodes()
{
    ZELK21DataPacket reply;
    // The encoder adds the 0xC0 marker, so CS goes out as 0xC4.
    reply.dataControl = ZELK21DataPacket::CS;
    reply.ao = 1;
    reply.code = 0x40;
    reply.status = 0x02;
    reply.setValue(123.4, 1);
    // 123.4 with one decimal is 1234 = 0x0004D2, stored little-endian as D2 04 00 with 01 as the
    // decimals byte. On the wire D2 loses bit 7 and becomes 52, and bit 3 of byte 10 gives 08.
    QCOMPARE(valueBytes(reply).toHex(' '), QByteArray("d2 04 00 01"));

    QByteArray out(ZELK21DataPacket::WireSize, '\0');
    QCOMPARE(reply.encode(reinterpret_cast<quint8 *>(out.data())), 12);
    QCOMPARE(out.toHex(' '), hex(referenceReply).toHex(' '));
}

void TestPackets::referenceReply_decodes()
{
    ZELK21DataPacket reply;
    QCOMPARE(reply.decode(bytes(hex(referenceReply)), 12), 12);
    QCOMPARE(int(reply.dataControl), 0xC4);
    QCOMPARE(int(reply.ao), 1);
    QCOMPARE(int(reply.ntxt), 0);
    QCOMPARE(int(reply.code), 0x40);
    QCOMPARE(int(reply.index), 0);
    QCOMPARE(int(reply.status), 0x02);
    QCOMPARE(valueBytes(reply).toHex(' '), QByteArray("d2 04 00 01"));
    QCOMPARE(reply.value(), 123.4);
    // A successful decode marks the packet as a decoded reply.
    QCOMPARE(int(reply.replyFlag), int(ZELK21DataPacket::DecodedReply));
}

void TestPackets::encoders_refuseNullBuffer()
{
    ZELK21DataPacket p = referenceRequest();
    QCOMPARE(p.encodeFrame(nullptr), -1);
    // expectedReplies stays at the 0 that referenceRequest leaves, so a refused encodeFrame does
    // not compute it.
    QCOMPARE(int(p.expectedReplies), 0);
    QCOMPARE(p.encode(nullptr), -1);
    QCOMPARE(p.address.encode(nullptr), -1);
}

// Shows how many bits each byte carries. Address levels keep 5 bits (33 gives 01, E0 gives 00). ao
// and ntxt keep 7 (9F gives 1F, 80 gives 00). The control bytes have their top two bits replaced
// by the start marker: 10 for an address, 11 for data.
void TestPackets::encode_cutsBitsNotCarried()
{
    ZELK21DataPacket p;
    p.address.addressControl = 0xFF; // bits 6-7 are the packet marker, not data
    p.address.address0 = 33;
    p.address.address1 = 0xFF;
    p.address.address2 = 0xE0;
    p.address.address3 = 31;
    p.dataControl = 0x3F;
    p.ao = 0x9F;
    p.ntxt = 0x80;

    QByteArray out(ZELK21DataPacket::FrameSize, '\0');
    QCOMPARE(p.encodeFrame(reinterpret_cast<quint8 *>(out.data())), 18);
    // The five address-packet bytes: 0xFF becomes BF, the levels are masked to 0x1F.
    QCOMPARE(out.left(5).toHex(' '), QByteArray("bf 01 1f 00 1f"));
    // dataControl 0x3F gains the 0xC0 marker and becomes FF.
    QCOMPARE(out.mid(6, 3).toHex(' '), QByteArray("ff 1f 00"));

    ZELK21DataPacket back;
    QCOMPARE(back.decodeFrame(bytes(out), 18), 18);
    // The decoded address keeps its marker bits, so it reads bf rather than the 0xFF that was set.
    QCOMPARE(members(back.address), QByteArray("bf 01 1f 00 1f"));
    QCOMPARE(int(back.ao), 0x1F);
    QCOMPARE(int(back.ntxt), 0);
}

void TestPackets::mainbits_data()
{
    QTest::addColumn<int>("field");

    const char *const names[] = {"code", "index", "status", "data0", "data1", "data2", "data3"};
    // Rows 0-6 index the seven fields whose bit 7 moves into byte 10, in wire order.
    for (int i = 0; i < 7; ++i)
        QTest::newRow(names[i]) << i;
}

void TestPackets::mainbits()
{
    QFETCH(int, field);

    ZELK21DataPacket p;
    // The pointers follow the wire order, so field i sits in byte 3 + i and its bit 7 becomes bit
    // i of byte 10.
    quint8 *const fields[] = {&p.code, &p.index, &p.status, &p.data0, &p.data1, &p.data2, &p.data3};
    *fields[field] = 0x80;

    QByteArray out(ZELK21DataPacket::WireSize, '\0');
    QCOMPARE(p.encode(reinterpret_cast<quint8 *>(out.data())), 12);
    // Bit 7 of the field travels in byte 10; the field's own byte carries 7 bits.
    QCOMPARE(int(quint8(out[3 + field])), 0);
    QCOMPARE(int(quint8(out[10])), 1 << field);
}

void TestPackets::roundTrip_keepsAllEightBitsOfValueFields()
{
    ZELK21DataPacket p;
    p.dataControl = ZELK21DataPacket::CS | ZELK21DataPacket::SD;
    p.ao = 0x7F;
    p.ntxt = 0x55;
    p.code = 0xFF;
    p.index = 0x80;
    p.status = 0x7F;
    p.data0 = 0xC3;
    p.data1 = 0x3C;
    p.data2 = 0x81;
    p.data3 = 0xFE;

    QByteArray out(ZELK21DataPacket::WireSize, '\0');
    QCOMPARE(p.encode(reinterpret_cast<quint8 *>(out.data())), 12);
    // Bytes 0 and 11 are left out: byte 0 carries the start marker, and byte 11 is the CRC.
    for (int i = 1; i < out.size() - 1; ++i)
        QVERIFY2(!(quint8(out[i]) & 0x80), qPrintable(QString::number(i)));

    ZELK21DataPacket back;
    QCOMPARE(back.decode(bytes(out), 12), 12);
    // Decode keeps the 0xC0 marker in dataControl, so it is added to p before comparing. All other
    // members, including code's and data3's bit 7 restored from byte 10, must match exactly.
    p.dataControl |= 0xC0;
    QCOMPARE(members(back), members(p));
}

void TestPackets::decode_rejects_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("result");

    // Result codes follow the order the tests are made: -1 length, -2 start marker, -3 a bit 7 set
    // inside, -4 checksum. Rows without withCrc also carry a wrong checksum, so they prove that an
    // earlier test wins.
    const QByteArray reply = hex(referenceReply);
    QTest::newRow("length 11") << reply.left(11) << -1;
    QTest::newRow("length 13") << reply + '\0' << -1;
    QTest::newRow("length 0") << QByteArray() << -1;
    // 0x84 has the address marker 10 rather than 11.
    QTest::newRow("address packet start") << withCrc(patched(referenceReply, 0, 0x84)) << -2;
    QTest::newRow("no start bit") << withCrc(patched(referenceReply, 0, 0x44)) << -2;
    QByteArray twoFaults = patched(referenceReply, 0, 0x04);
    twoFaults[5] = char(0x85);
    // Byte 0 has no marker and byte 5 has bit 7 set, with the checksum left stale; the start test
    // reports first.
    QTest::newRow("start test before bit-7 test") << twoFaults << -2;
    // The bit-7 test comes before the checksum test.
    QTest::newRow("bit 7 in byte 5") << patched(referenceReply, 5, 0x85) << -3;
    QTest::newRow("bit 7 in byte 1") << withCrc(patched(referenceReply, 1, 0x81)) << -3;
    QTest::newRow("bit 7 in mainbits") << withCrc(patched(referenceReply, 10, 0x88)) << -3;
    QTest::newRow("checksum wrong") << patched(referenceReply, 11, 0x00) << -4;
    // A bit 7 in the checksum byte gives -4, not -3, so byte 11 is left out of the bit-7 test.
    QTest::newRow("checksum with bit 7") << patched(referenceReply, 11, 0x81) << -4;
    // Changes a payload byte while keeping bit 7 clear, so only the checksum is wrong.
    QTest::newRow("payload changed") << patched(referenceReply, 6, 0x53) << -4;
}

void TestPackets::decode_rejects()
{
    QFETCH(QByteArray, wire);
    QFETCH(int, result);

    ZELK21DataPacket p = distinctive();
    // The length is passed as quint16; every row is well under that.
    QCOMPARE(p.decode(bytes(wire), quint16(wire.size())), result);
    // On any failure the packet must still equal distinctive() in every member.
    QCOMPARE(members(p), members(distinctive()));
}

void TestPackets::decodeResults_keepTheirValuesAndTexts_data()
{
    QTest::addColumn<int>("named");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // Decoded equals 12, the data packet's byte count, so a successful decode's return value
    // doubles as the length.
    QTest::newRow("decoded") << int(ZELK21DataPacket::Decoded) << 12 << QString();
    QTest::newRow("wrong length") << int(ZELK21DataPacket::WrongLength) << -1
                                  << QStringLiteral("неверный размер пакета");
    QTest::newRow("no packet start") << int(ZELK21DataPacket::NoPacketStart) << -2
                                     << QStringLiteral("биты 8 и 7 пакета подтверждения не взведены");
    QTest::newRow("bit 7 inside") << int(ZELK21DataPacket::HighBitInside) << -3
                                  << QStringLiteral("старший бит не занулен");
    QTest::newRow("wrong checksum") << int(ZELK21DataPacket::WrongChecksum) << -4
                                    << QStringLiteral("неверная контрольная сумма");
    // -5 has no named result and gets an empty text, as Decoded does.
    QTest::newRow("no decode result") << -5 << -5 << QString();
}

void TestPackets::decodeResults_keepTheirValuesAndTexts()
{
    QFETCH(int, named);
    QFETCH(int, value);
    QFETCH(QString, text);

    QCOMPARE(named, value);
    QCOMPARE(ZELK21DataPacket::decodeErrorText(named), text);
}

// Decoding a bare data packet leaves the address block and expectedReplies alone and only sets
// replyFlag.
void TestPackets::decode_keepsAddressBlockAndExpectedReplies()
{
    ZELK21DataPacket p = distinctive();
    QCOMPARE(p.decode(bytes(hex(referenceReply)), 12), 12);
    QCOMPARE(members(p.address), members(distinctive().address));
    QCOMPARE(int(p.expectedReplies), 7);
    QCOMPARE(int(p.replyFlag), int(ZELK21DataPacket::DecodedReply));
}

void TestPackets::addressDecode_rejects_data()
{
    QTest::addColumn<QByteArray>("wire");

    // Unlike the data decoder, the address decoder reports every failure as -1.
    const char *const address = "88 01 00 00 00 65";
    QTest::newRow("length 5") << hex(address).left(5);
    QTest::newRow("length 7") << hex(address) + '\0';
    QTest::newRow("data packet start") << withCrc(patched(address, 0, 0xC8));
    QTest::newRow("no start bit") << withCrc(patched(address, 0, 0x08));
    // Address levels must stay within 0-31; the level bytes are offsets 1-4.
    QTest::newRow("address 32") << withCrc(patched(address, 1, 32));
    QTest::newRow("address 127 on level 3") << withCrc(patched(address, 4, 127));
    // The checksum byte 0x65 is changed to 0x64.
    QTest::newRow("checksum") << patched(address, 5, 0x64);
}

void TestPackets::addressDecode_rejects()
{
    QFETCH(QByteArray, wire);

    ZELK21DestAddressPacket a = distinctive().address;
    QCOMPARE(a.decode(bytes(wire), quint16(wire.size())), -1);
    QCOMPARE(members(a), members(distinctive().address));

    // The unpatched packet decodes and keeps its start bit.
    QCOMPARE(a.decode(bytes(hex("88 01 00 00 00 65")), 6), 6);
    QCOMPARE(members(a), QByteArray("88 01 00 00 00"));
}

void TestPackets::decodeFrame_rejects_data()
{
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("length 17") << hex(referenceFrame).left(17);
    QTest::newRow("length 19") << hex(referenceFrame) + '\0';
    // A lone 12-byte data packet is not a frame.
    QTest::newRow("length 12") << hex(referenceReply);
    QTest::newRow("first start is a data start") << withCrc(patched(referenceFrame, 0, 0xC8));
    QTest::newRow("second start is an address start") << withCrc(patched(referenceFrame, 6, 0x81));
    // Byte 2 is the second address level.
    QTest::newRow("bit 7 in an address") << withCrc(patched(referenceFrame, 2, 0x80));
    // Byte 16 is the data packet's bit-7 collector byte, 0x39 in the reference frame.
    QTest::newRow("bit 7 in the data") << withCrc(patched(referenceFrame, 16, 0xB9));
    // The stale address checksum and the stale data checksum below are each the only fault in
    // their rows.
    QTest::newRow("address checksum") << patched(referenceFrame, 5, 0x66);
    QTest::newRow("data checksum") << patched(referenceFrame, 17, 0x5E);
}

void TestPackets::decodeFrame_rejects()
{
    QFETCH(QByteArray, wire);

    ZELK21DataPacket p = distinctive();
    // Every frame failure returns -1 and leaves all members untouched.
    QCOMPARE(p.decodeFrame(bytes(wire), quint16(wire.size())), -1);
    QCOMPARE(members(p), members(distinctive()));
}

void TestPackets::decodeFrame_addressAbove31_keepsAddressBlock()
{
    // Only bit 7 of the address bytes is tested for a frame.
    const QByteArray wire = withCrc(patched(referenceFrame, 3, 100));
    ZELK21DataPacket p = distinctive();
    QCOMPARE(p.decodeFrame(bytes(wire), 18), 18);
    QCOMPARE(members(p.address), members(distinctive().address));
    QCOMPARE(int(p.dataControl), 0xC1);
    QCOMPARE(int(p.code), 0x90);
    QCOMPARE(p.value(), -1.5);
    // As with decode, expectedReplies is kept and replyFlag marks a decoded reply.
    QCOMPARE(int(p.expectedReplies), 7);
    QCOMPARE(int(p.replyFlag), int(ZELK21DataPacket::DecodedReply));
}

void TestPackets::expectedReplies_data()
{
    QTest::addColumn<int>("addressControl");
    QTest::addColumn<QByteArray>("addresses");
    QTest::addColumn<int>("expected");

    // The rows show the rule. Count the nonzero address levels, wherever they sit (05 00 1f 00
    // gives 2). Under SubL the count is always 1. Add 1 when MD is set. For example, SubL | MD
    // gives 1 + 1 = 2.
    const int time = ZELK21DestAddressPacket::Time;
    const int md = ZELK21DestAddressPacket::MD;
    const int subl = ZELK21DestAddressPacket::SubL;
    QTest::newRow("nobody") << 0 << hex("00 00 00 00") << 0;
    QTest::newRow("one device") << time << hex("01 00 00 00") << 1;
    QTest::newRow("one device with MD") << (time | md) << hex("01 00 00 00") << 2;
    QTest::newRow("MD, nobody") << md << hex("00 00 00 00") << 1;
    QTest::newRow("four levels") << 0 << hex("01 02 03 04") << 4;
    QTest::newRow("levels with a gap") << 0 << hex("05 00 1f 00") << 2;
    QTest::newRow("SubL, nobody") << subl << hex("00 00 00 00") << 1;
    QTest::newRow("SubL, four levels") << subl << hex("01 02 03 04") << 1;
    QTest::newRow("SubL with MD") << (subl | md) << hex("01 02 00 00") << 2;
}

void TestPackets::expectedReplies()
{
    QFETCH(int, addressControl);
    QFETCH(QByteArray, addresses);
    QFETCH(int, expected);

    ZELK21DataPacket p = referenceRequest();
    p.address.addressControl = quint8(addressControl);
    // reset with four bytes replaces only the four levels and keeps the addressControl set just
    // before.
    p.address.reset(bytes(addresses));
    // The preset 9 shows that encodeFrame overwrites expectedReplies.
    p.expectedReplies = 9;
    quint8 out[ZELK21DataPacket::FrameSize];
    QCOMPARE(p.encodeFrame(out), 18);
    QCOMPARE(int(p.expectedReplies), expected);
}

void TestPackets::setValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("stored");

    // The value is multiplied by 10 once per decimal and rounded half away from zero. The low 24
    // bits go little-endian into data0..data2 and the decimals into data3. For example, 100 with 3
    // decimals gives 100000 = 0x0186A0, stored as A0 86 01.
    QTest::newRow("2.5 rounds up") << 2.5 << 0 << hex("03 00 00 00");
    // -2.5 rounds to -3, which is 0xFFFFFD in 24 bits.
    QTest::newRow("-2.5 rounds down") << -2.5 << 0 << hex("FD FF FF 00");
    QTest::newRow("-1.5, one decimal") << -1.5 << 1 << hex("F1 FF FF 01");
    QTest::newRow("123.4, one decimal") << 123.4 << 1 << hex("D2 04 00 01");
    QTest::newRow("-0.4 to zero") << -0.4 << 0 << hex("00 00 00 00");
    QTest::newRow("0.4 to zero") << 0.4 << 0 << hex("00 00 00 00");
    QTest::newRow("100, three decimals") << 100.0 << 3 << hex("A0 86 01 03");
    QTest::newRow("-0.001, three decimals") << -0.001 << 3 << hex("FF FF FF 03");
    // Ties as double arithmetic meets them (the mantissas computed with IEEE doubles
    // outside this code): 0.145 x 10 x 10 is 14.5 in double, 14.4999... in long double.
    QTest::newRow("tie 0.145, two decimals") << 0.145 << 2 << hex("0F 00 00 02");
    QTest::newRow("tie -0.145, two decimals") << -0.145 << 2 << hex("F1 FF FF 02");
    // 267.5 rounds to 268 = 0x10C, stored as 0C 01 00.
    QTest::newRow("tie 2.675, two decimals") << 2.675 << 2 << hex("0C 01 00 02");
    QTest::newRow("tie -2.675, two decimals") << -2.675 << 2 << hex("F4 FE FF 02");
    QTest::newRow("tie 1.115, two decimals") << 1.115 << 2 << hex("70 00 00 02");
    QTest::newRow("tie 4.35, one decimal") << 4.35 << 1 << hex("2C 00 00 01");
    QTest::newRow("tie 1.45, one decimal") << 1.45 << 1 << hex("0F 00 00 01");
    // 1.005 x 100 falls just below 100.5 in double, so it stays 100 = 0x64.
    QTest::newRow("1.005 stays below the tie") << 1.005 << 2 << hex("64 00 00 02");
    QTest::newRow("largest") << 8388607.0 << 0 << hex("FF FF 7F 00");
    QTest::newRow("smallest") << -8388608.0 << 0 << hex("00 00 80 00");
    // Out of range: only the low 24 bits are kept.
    QTest::newRow("8388608 wraps") << 8388608.0 << 0 << hex("00 00 80 00");
    // 16777217 = 0x1000001 keeps only 0x000001.
    QTest::newRow("16777217 wraps") << 16777217.0 << 0 << hex("01 00 00 00");
}

void TestPackets::setValue()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QByteArray, stored);

    ZELK21DataPacket p = distinctive();
    p.setValue(value, quint8(decimals));
    QCOMPARE(valueBytes(p).toHex(' '), stored.toHex(' '));
    // code is the one other member checked; it still holds distinctive's 0xA3.
    QCOMPARE(int(p.code), 0xA3); // nothing else touched
}

void TestPackets::value_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<double>("value");

    // The value is data0..data2 as a sign-extended 24-bit integer divided by 10 to the power
    // data3. For example, 00 00 80 with 03 gives -8388608 / 1000 = -8388.608, and data3 0x14 = 20
    // gives 1e-20.
    QTest::newRow("zero") << hex("00 00 00 00") << 0.0;
    QTest::newRow("-1") << hex("FF FF FF 00") << -1.0;
    QTest::newRow("largest") << hex("FF FF 7F 00") << 8388607.0;
    QTest::newRow("smallest") << hex("00 00 80 00") << -8388608.0;
    QTest::newRow("-3") << hex("FD FF FF 00") << -3.0;
    QTest::newRow("-1.5") << hex("F1 FF FF 01") << -1.5;
    QTest::newRow("123.4") << hex("D2 04 00 01") << 123.4;
    QTest::newRow("0.001") << hex("01 00 00 03") << 0.001;
    QTest::newRow("-8388.608") << hex("00 00 80 03") << -8388.608;
    QTest::newRow("many decimals") << hex("01 00 00 14") << 1e-20;
}

void TestPackets::value()
{
    QFETCH(QByteArray, stored);
    QFETCH(double, value);

    ZELK21DataPacket p;
    p.data0 = quint8(stored[0]);
    p.data1 = quint8(stored[1]);
    p.data2 = quint8(stored[2]);
    p.data3 = quint8(stored[3]);
    QCOMPARE(p.value(), value);
}

void TestPackets::rawValue_data()
{
    QTest::addColumn<qint32>("raw");
    QTest::addColumn<QByteArray>("stored");

    // setRawValue writes all 32 bits little-endian over data0..data3, so the decimals byte is
    // overwritten too.
    QTest::newRow("zero") << qint32(0) << hex("00 00 00 00");
    QTest::newRow("bytes in order") << qint32(0x12345678) << hex("78 56 34 12");
    QTest::newRow("-2") << qint32(-2) << hex("FE FF FF FF");
    QTest::newRow("smallest") << std::numeric_limits<qint32>::min() << hex("00 00 00 80");
}

void TestPackets::rawValue()
{
    QFETCH(qint32, raw);
    QFETCH(QByteArray, stored);

    ZELK21DataPacket p;
    p.setRawValue(raw);
    QCOMPARE(valueBytes(p).toHex(' '), stored.toHex(' '));
    // rawValue returns the 32 bits unsigned, so negative rows are compared after the same cast.
    QCOMPARE(p.rawValue(), quint32(raw));
}

void TestPackets::makeNoAnswerReply_fields()
{
    ZELK21DataPacket request = referenceRequest();
    request.ntxt = 0x05;
    request.status = 0x33;
    quint8 frame[ZELK21DataPacket::FrameSize];
    // encodeFrame sets expectedReplies to 1 here, and decodeFrame does not change it, so the value
    // is copied into reply first.
    QCOMPARE(request.encodeFrame(frame), 18);

    // Built from the request decoded back from the frame that was sent.
    ZELK21DataPacket reply;
    reply.expectedReplies = request.expectedReplies;
    QCOMPARE(reply.decodeFrame(frame, 18), 18);
    // ao is taken from the argument, here the decoded address level 1.
    reply.makeNoAnswerReply(reply.address.address0, ZELK21DataPacket::NoAnswerReply);

    // 0xC5 is the request's 0xC1 with bit 2 added, the bit the reference reply carries from CS.
    QCOMPARE(int(reply.dataControl), 0xC5);
    QCOMPARE(int(reply.ao), 1);
    // ntxt is cleared, code and index are kept, status becomes 0x80 (from the request's 0x33), and
    // the value is zeroed.
    QCOMPARE(int(reply.ntxt), 0);
    QCOMPARE(int(reply.code), 0x90);
    QCOMPARE(int(reply.index), 0x01);
    QCOMPARE(int(reply.status), 0x80);
    QCOMPARE(valueBytes(reply).toHex(' '), QByteArray("00 00 00 00"));
    QCOMPARE(int(reply.replyFlag), 2);
    QCOMPARE(int(reply.expectedReplies), 1);
    // The address block is kept as decoded, with its 0x80 marker.
    QCOMPARE(members(reply.address), QByteArray("88 01 00 00 00"));
}

void TestPackets::makeNoAnswerPathReply_fields()
{
    ZELK21DataPacket request = referenceRequest();
    // SubL with levels 3 and 4, so encodeFrame counts a single reply.
    request.address.addressControl = ZELK21DestAddressPacket::SubL;
    request.address.address0 = 3;
    request.address.address1 = 4;
    request.ntxt = 0x05;
    request.status = 0x33;
    quint8 frame[ZELK21DataPacket::FrameSize];
    QCOMPARE(request.encodeFrame(frame), 18);

    ZELK21DataPacket reply;
    reply.expectedReplies = request.expectedReplies;
    QCOMPARE(reply.decodeFrame(frame, 18), 18);
    reply.makeNoAnswerPathReply(ZELK21DataPacket::NoAnswerReply);

    // The request's 0xC1 gains bits 2 and 5.
    QCOMPARE(int(reply.dataControl), 0xC1 | 0x24);
    QCOMPARE(int(reply.ao), 3);
    // Unlike makeNoAnswerReply, ntxt is kept. code becomes 0x1E, and index and status are cleared.
    QCOMPARE(int(reply.ntxt), 0x05);
    QCOMPARE(int(reply.code), 0x1E);
    QCOMPARE(int(reply.index), 0);
    QCOMPARE(int(reply.status), 0);
    QCOMPARE(valueBytes(reply).toHex(' '), QByteArray("00 00 00 00"));
    QCOMPARE(int(reply.replyFlag), 2);
    QCOMPARE(int(reply.expectedReplies), 1);
    // The decoded addressControl is SubL with the 0x80 marker, shown as a0.
    QCOMPARE(members(reply.address), QByteArray("a0 03 04 00 00"));
}

void TestPackets::toString_hexRightAligned()
{
    ZELK21DataPacket p;
    p.ao = 1;
    p.ntxt = 0;
    p.code = 0x90;
    p.index = 0x0A;
    p.status = 0xFF;
    p.data0 = 0xD2;
    p.data1 = 0x04;
    p.data2 = 0x00;
    p.data3 = 0x01;
    // Nine fields from ao to data3, each in lowercase hex right-aligned to width 2 and separated
    // by one space.
    QCOMPARE(p.toString(), QStringLiteral(" 1  0 90  a ff d2  4  0  1"));

    p.address.address0 = 1;
    p.address.address1 = 0x1F;
    p.address.address2 = 0;
    p.address.address3 = 10;
    // The address string shows the four levels only, not addressControl.
    QCOMPARE(p.address.toString(), QStringLiteral(" 1 1f  0  a"));
}

void TestPackets::reset_dataPacket()
{
    ZELK21DataPacket p = distinctive();
    p.reset();
    QCOMPARE(members(p), members(ZELK21DataPacket()));

    // With wire bytes: decoded, expectedReplies cleared, the address block as decode leaves it.
    p = distinctive();
    // reset with bytes reads 12 bytes, so the buffer must hold a full data packet.
    p.reset(bytes(hex(referenceReply)));
    ZELK21DataPacket expected;
    QCOMPARE(expected.decode(bytes(hex(referenceReply)), 12), 12);
    // The expected result is a fresh decode with distinctive's address. Its expectedReplies stays
    // 0, so reset clears it rather than keeping distinctive's 7.
    expected.address = distinctive().address;
    QCOMPARE(members(p), members(expected));

    // Bytes that do not decode clear everything.
    p = distinctive();
    // With a broken checksum, every member is cleared, the address block included.
    p.reset(bytes(patched(referenceReply, 11, 0x00)));
    QCOMPARE(members(p), members(ZELK21DataPacket()));
}

void TestPackets::reset_addressPacket()
{
    ZELK21DestAddressPacket a = distinctive().address;
    const quint8 levels[] = {1, 2, 3, 4};
    a.reset(levels);
    // 5a is distinctive's addressControl, left as it was.
    QCOMPARE(members(a), QByteArray("5a 01 02 03 04"));
    a.reset();
    QCOMPARE(members(a), QByteArray("00 00 00 00 00"));
}

// Runs the slots under a QCoreApplication, without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPackets)
#include "tst_packets.moc"
