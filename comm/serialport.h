#pragma once

#include "serialline.h"

#include <QString>
#include <QStringList>

// One COM port for the bus: binary 8N1, no flow control, DTR held off, RTS raised by
// the driver only while sending. Keeps the settings it found and puts them back when
// it closes. Opened, closed and configured in the GUI thread; read, written and purged
// by link threads, which keep one transaction on the port at a time. No lock of its own.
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

    static QStringList availablePorts();

    static constexpr int QueueSize = 65534;
    static constexpr int SettleMs = 100;

private:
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
};

// Waits `ms` milliseconds while the calling thread keeps delivering all events: a local
// event loop that a single-shot timer ends, so the wait sleeps instead of spinning.
// 0 or less returns at once.
void waitWithEvents(int ms);
