#pragma once

// Requests, frames and value bytes of the ZELK bus as the tests expect to see them,
// built byte by byte or field by field rather than by the value coding under test,
// and wire frames read back as packets. Plain functions: any thread.

#include "zelk21packets.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <cmath>

// The value bytes of a fixed-point value: the 24-bit mantissa, low byte first, then
// the number of decimals.
inline std::array<quint8, 4> fixedPoint(qint32 mantissa, quint8 decimals)
{
    return {quint8(mantissa), quint8(mantissa >> 8), quint8(mantissa >> 16), decimals};
}

// The same for a value written as a number: fixedPointOf(2.5, 3) is fixedPoint(2500, 3).
inline std::array<quint8, 4> fixedPointOf(double value, quint8 decimals)
{
    return fixedPoint(qint32(std::lround(value * std::pow(10.0, decimals))), decimals);
}

// The value bytes of a raw 32-bit integer, low byte first.
inline std::array<quint8, 4> raw(qint32 value)
{
    return {quint8(value), quint8(value >> 8), quint8(value >> 16), quint8(value >> 24)};
}

// A packet that carries these value bytes, to read them through value() or rawValue().
inline ZELK21DataPacket withValueBytes(const std::array<quint8, 4> &data)
{
    ZELK21DataPacket packet;
    packet.data0 = data[0];
    packet.data1 = data[1];
    packet.data2 = data[2];
    packet.data3 = data[3];
    return packet;
}

// A request as the panel's devices send it: plainly addressed ("Time") to the device
// at `address0`, the answer to come to address 31.
inline ZELK21DataPacket requestPacket(quint8 code, quint8 param, bool write = false,
                                      const std::array<quint8, 4> &data = {}, quint8 address0 = 1)
{
    ZELK21DataPacket packet = withValueBytes(data);
    packet.address.addressControl = ZELK21DestAddressPacket::Time;
    packet.address.address0 = address0;
    packet.dataControl = write ? ZELK21DataPacket::WTS : 0;
    packet.ao = 31;
    packet.code = code;
    packet.index = param;
    return packet;
}

// The bytes a request goes over the wire as.
inline QByteArray wireFrame(ZELK21DataPacket request)
{
    QByteArray frame(ZELK21DataPacket::FrameSize, '\0');
    request.encodeFrame(reinterpret_cast<quint8 *>(frame.data()));
    return frame;
}

// The frame of a request to the device at address 1.
inline QByteArray requestFrame(quint8 code, quint8 param, bool write = false, const std::array<quint8, 4> &data = {})
{
    return wireFrame(requestPacket(code, param, write, data));
}

// A frame as it went over the wire, read back into a packet; `decoded`, when given,
// says whether it was a whole valid frame (a packet that was not decoded is left as
// a default one).
inline ZELK21DataPacket decodedFrame(const QByteArray &frame, bool *decoded = nullptr)
{
    ZELK21DataPacket packet;
    const bool whole = packet.decodeFrame(reinterpret_cast<const quint8 *>(frame.constData()), quint16(frame.size()))
                       == ZELK21DataPacket::FrameSize;
    if (decoded)
        *decoded = whole;
    return packet;
}
