/*
 * Wraps one platform serial line for the bus. Opening reads the driver's settings twice, keeping
 * one copy to restore on close and changing the other to the bus settings; the setters change that
 * working copy and apply it again. reopenIfDue turns a hung-up line back into an open port by its
 * remembered name, at most once per ReopenIntervalMs. read and write fail a transfer while a line
 * error is pending and record the byte count of the last transfer.
 */
#include "serialport.h"

#include "clock.h"
#include "diagnostics.h"
#include "wait.h"

using platform::LineSettings;
using platform::waitWithEvents;

SerialPort::SerialPort(const QString &name)
{
    // An empty name leaves the port closed; the open result is not kept, so isOpen tells.
    if (!name.isEmpty())
        open(name);
}

SerialPort::~SerialPort()
{
    writeDiagnostic(QStringLiteral("\n ~SerialPort() begin"));
    close();
    writeDiagnostic(QStringLiteral("\n ~SerialPort() end"));
}

bool SerialPort::open(const QString &name)
{
    // An open port is closed first, and a failed close leaves the new name unopened.
    if (!close())
        return false;
    return openLine(name, SettleMs);
}

bool SerialPort::openLine(const QString &name, int settleMs)
{
    // Cleared before the attempt, so any failure leaves the port closed with no name.
    opened = false;
    portName.clear();
    if (!handle.open(name))
        return false;
    if (!configure()) {
        waitWithEvents(settleMs);
        handle.close();
        return false;
    }
    opened = true;
    portName = name;
    return true;
}

bool SerialPort::reopenIfDue()
{
    // Calls on a healthy port return false without touching the clock.
    if (!isLost())
        return false;
    const quint32 now = platform::msClock();
    // Unsigned subtraction survives clock wrap: lastTryMs 0xFFFFFFF0 and now 5 give 21, under
    // 1000, so no retry yet. The first try after a loss goes at once.
    if (tried && now - lastTryMs < quint32(ReopenIntervalMs))
        return false;
    tried = true;
    lastTryMs = now;
    // Only the first try after a loss drops the handle; later tries go straight to openLine.
    if (!lost) {
        // The dead handle goes first, without putting settings back on a line that is
        // gone: an adapter plugged back may return under the same device node, which
        // the old handle's exclusive lock would keep shut.
        lostName = portName;
        // Keeps isLost true after the handle is gone.
        lost = true;
        writeDiagnostic(QStringLiteral("SerialPort %1: линия оборвана, порт будет открыт заново\n").arg(lostName));
        handle.close();
        opened = false;
        portName.clear();
    }
    // No settle pause: the caller holds the bus and must not process events meanwhile.
    if (!openLine(lostName, 0))
        return false;
    // Success ends the lost state, so a later hang-up starts a new cycle.
    lost = false;
    tried = false;
    lostName.clear();
    writeDiagnostic(QStringLiteral("SerialPort %1 открыт заново\n").arg(portName));
    return true;
}

bool SerialPort::configure()
{
    using namespace platform;
    // Any failed step stops configuration, and openLine then closes the handle.
    if (!handle.setQueueSizes(QueueSize, QueueSize) || !handle.readSettings(savedDcb)
        || !handle.readSettings(dcb) || !handle.readTimeouts(savedTimeouts)
        || !handle.readTimeouts(timeouts) || !handle.purge(PurgeRxClear | PurgeTxClear))
        return false;

    // baud carries a rate set earlier into every reopen; 115200 until changed.
    dcb.baudRate = baud;
    dcb.dataBits = 8;
    dcb.parity = LineSettings::NoParity;
    dcb.twoStopBits = false;
    dcb.binary = true;
    dcb.parityCheck = false;
    dcb.hardwareFlowControl = false;
    dcb.softwareFlowOut = false;
    dcb.softwareFlowIn = false;
    dcb.dtrOn = false;
    dcb.rtsOnSend = true;
    dcb.local = true;
    timeouts.readTotalMs = readTimeoutMs;
    timeouts.writeTotalMs = writeTimeoutMs;

    // Buffers are purged once more after the new settings take effect.
    return handle.applySettings(dcb) && handle.applyTimeouts(timeouts)
           && handle.purge(PurgeRxClear | PurgeTxClear) && handle.setEventMask();
}

bool SerialPort::close()
{
    using namespace platform;
    // A port closed on purpose is no longer waited for.
    lost = false;
    tried = false;
    lostName.clear();
    // Closing a closed port succeeds at once.
    if (!opened)
        return true;
    // Restore results are ignored; only a failed handle close makes close false, and then the port
    // still counts as open.
    handle.applySettings(savedDcb);
    handle.applyTimeouts(savedTimeouts);
    handle.clearRts();
    handle.purge(PurgeRxAbort | PurgeTxAbort);
    handle.purge(PurgeRxClear | PurgeTxClear);
    waitWithEvents(SettleMs);
    writeDiagnostic(QStringLiteral("\n comport close before CloseHandle"));
    if (!handle.close())
        return false;
    writeDiagnostic(QStringLiteral("\n comport close after CloseHandle"));
    opened = false;
    portName.clear();
    return true;
}

int SerialPort::read(void *buffer, quint16 count)
{
    // A pending line error fails this one transfer and is cleared for the next.
    if (handle.takeLineErrors())
        return -1;
    // A failed read records 0 bytes, not the negative result.
    const int got = handle.read(buffer, count);
    bytesRead = got < 0 ? 0 : quint32(got);
    return got;
}

int SerialPort::write(const void *buffer, quint16 count)
{
    if (handle.takeLineErrors())
        return -1;
    const int put = handle.write(buffer, count);
    bytesWritten = put < 0 ? 0 : quint32(put);
    return put;
}

bool SerialPort::purge(int flags)
{
    return handle.purge(flags);
}

bool SerialPort::abortReading()
{
    return purge(platform::PurgeRxAbort);
}

bool SerialPort::clearReadBuffer()
{
    return purge(platform::PurgeRxClear);
}

bool SerialPort::abortWriting()
{
    return purge(platform::PurgeTxAbort);
}

bool SerialPort::clearWriteBuffer()
{
    return purge(platform::PurgeTxClear);
}

bool SerialPort::clearBuffers()
{
    // The write clear's result is ignored; the return reflects the read clear only.
    clearWriteBuffer();
    return clearReadBuffer();
}

bool SerialPort::setBaudRate(int bitsPerSecond)
{
    // On a closed handle nothing changes and false is returned.
    if (!handle.isOpen())
        return false;
    baud = bitsPerSecond;
    dcb.baudRate = bitsPerSecond;
    return handle.applySettings(dcb);
}

bool SerialPort::setReadTimeout(int ms)
{
    if (!handle.isOpen())
        return false;
    readTimeoutMs = ms;
    timeouts.readTotalMs = ms;
    return handle.applyTimeouts(timeouts);
}

bool SerialPort::setWriteTimeout(int ms)
{
    if (!handle.isOpen())
        return false;
    writeTimeoutMs = ms;
    timeouts.writeTotalMs = ms;
    return handle.applyTimeouts(timeouts);
}

QStringList SerialPort::availablePorts()
{
    // Refilled from empty on every call.
    static QStringList ports;
    ports.clear();
    // A name counts as available when it can be opened; each one found adds a 100 ms settle before
    // its probe closes.
    for (int n = 1; n <= 254; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        platform::SerialLine probe;
        if (probe.open(name)) {
            ports.append(name);
            waitWithEvents(SettleMs);
            probe.close();
        }
    }
    return ports;
}
