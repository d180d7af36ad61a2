#pragma once

#include "serialline.h"

#include <QString>
#include <QStringList>

#include <atomic>

// One COM port for the bus: binary 8N1, no flow control, DTR held off, RTS raised by
// the driver only while sending. Keeps the settings it found and puts them back when
// it closes. Opened, closed and configured in the GUI thread; read, written and purged
// by link threads, which keep one transaction on the port at a time. No lock of its own.
//
// A port whose line hangs up (an adapter unplugged and plugged back, a simulator
// restarted on a new pseudo-terminal linked under the same name) is lost: no transfer
// on its old handle works again. `reopenIfDue` opens it again by its name, with the
// settings in force, whenever it is called and the last try is ReopenIntervalMs old:
//
//   open --hang-up--> lost, old handle --try--> lost, closed --try--> ... --> open
//                                        \--try succeeds--------------------^
class SerialPort
{
public:
    explicit SerialPort(const QString &name = QString());
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    bool open(const QString &name);
    bool close();
    // Bytes transferred (0 after a silent time-out), or -1 on a port or line error.
    int read(void *buffer, quint16 count);
    int write(const void *buffer, quint16 count);

    bool abortReading();
    bool clearReadBuffer();
    bool abortWriting();
    bool clearWriteBuffer();
    bool clearBuffers();

    // Each setter changes its member even when the driver refuses the value.
    bool setBaudRate(int bitsPerSecond);
    bool setReadTimeout(int ms);
    bool setWriteTimeout(int ms);
    int baudRate() const { return dcb.baudRate; }
    int readTimeout() const { return timeouts.readTotalMs; }
    int writeTimeout() const { return timeouts.writeTotalMs; }

    QString name() const { return portName; }
    bool isOpen() const { return opened; }
    // The line went away under the open port; true until the port is open on a working
    // line again or closed. Any thread may ask.
    bool isLost() const { return lost || handle.isHungUp(); }
    // When the port is lost and its last try is ReopenIntervalMs old: drops the dead
    // handle and opens the port by its name again. True when that made it open. Only
    // while no link transfers (the caller holds the bus), in the thread that opened the
    // port. It neither waits nor processes events, so a sender may call it.
    bool reopenIfDue();

    static QStringList availablePorts();

    static constexpr int QueueSize = 65534;
    // The pause, with events delivered, that lets the driver settle after a close, a
    // failed configuration and each probe of `availablePorts`.
    static constexpr int SettleMs = 100;
    // Between two tries to open a lost port: an unplugged adapter costs one failed
    // open() a second, and a replugged one is back within a second.
    static constexpr int ReopenIntervalMs = 1000;

private:
    // Opens and configures the line; after a failed configuration waits `settleMs`
    // with events before it lets the handle go.
    bool openLine(const QString &name, int settleMs);
    bool configure();
    bool purge(int flags);

    QString portName;
    int readTimeoutMs = 100;
    int writeTimeoutMs = 100;
    int baud = 115200;
    bool opened = false;
    platform::SerialLine handle;
    platform::LineSettings dcb;
    platform::LineSettings savedDcb;
    platform::LineTimeouts timeouts;
    platform::LineTimeouts savedTimeouts;
    quint32 bytesRead = 0;
    quint32 bytesWritten = 0;
    // Set once the dead handle of a lost port is dropped; `lostName` is the port to
    // open again, and the last try was at `lastTryMs` when `tried`.
    std::atomic<bool> lost{false};
    QString lostName;
    bool tried = false;
    quint32 lastTryMs = 0;
};
