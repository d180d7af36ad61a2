#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

namespace platform {

// What a serial line is set to: the fields the bus cares about, and the host's own
// record of everything else, so that settings read from a line can be put back exactly.
struct LineSettings
{
    enum Parity { NoParity, OddParity, EvenParity };

    int baudRate = 0;
    int dataBits = 8;
    Parity parity = NoParity;
    bool twoStopBits = false;
    bool binary = false;             // raw bytes: no line editing, echo, signals or translation
    bool parityCheck = false;
    bool hardwareFlowControl = false;
    bool local = false;              // modem status lines ignored, receiver on
    bool softwareFlowOut = false;    // XON/XOFF on output
    bool softwareFlowIn = false;     // XON/XOFF on input
    bool dtrOn = true;
    bool rtsOnSend = false;          // RTS raised by the driver only while sending (RS-485)
    QByteArray native;
    QByteArray nativeRs485;          // the driver's RS-485 block; empty where it has none
};

// RS-485 direction bits, as the driver's RS-485 block holds them.
enum Rs485Flag : quint32 {
    Rs485Enabled = 1u << 0,
    Rs485RtsOnSend = 1u << 1,
    Rs485RtsAfterSend = 1u << 2,
};

// The RS-485 flags that give `rtsOnSend` from the flags the driver had. Raising RTS
// only while sending takes three bits: enabled, RTS on while sending and off after it.
// An adapter set up active-low has the after-send bit set, and keeping that bit would
// leave RTS up after every frame, so the transmitter would hold the line. Without
// `rtsOnSend` the driver stops switching direction. When the found flags already give
// what is wanted they come back unchanged, so putting back found settings restores
// them bit for bit; bits of no concern here (delays, receive during send) are kept.
quint32 rs485Flags(quint32 found, bool rtsOnSend);

// Total time-outs of one read and one write; 0 waits without limit.
struct LineTimeouts
{
    int readTotalMs = 0;
    int writeTotalMs = 0;
};

enum PurgeFlag { PurgeRxClear = 1, PurgeTxClear = 2, PurgeRxAbort = 4, PurgeTxAbort = 8 };

// One serial port opened exclusively: no other process may open it while it is ours.
// Transfers are synchronous; a read returns when the requested bytes are in or when
// its total time-out has passed, with what arrived. Not thread-safe: the caller keeps
// one transfer at a time.
class SerialLine
{
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    // Opens the port named "COMn" through the port map.
    bool open(const QString &portName);
    bool close();
    bool isOpen() const { return fd >= 0; }

    // The host sizes its queues itself; accepted and ignored.
    bool setQueueSizes(int inBytes, int outBytes);
    bool readSettings(LineSettings &settings) const;
    // True when the host took every field; fields a line cannot have (modem lines and
    // RS-485 direction on a pseudo-terminal) are skipped, not refused.
    bool applySettings(const LineSettings &settings);
    bool readTimeouts(LineTimeouts &out) const;
    bool applyTimeouts(const LineTimeouts &in);
    bool purge(int flags);
    // Event notification is not used on this host; accepted and ignored.
    bool setEventMask();
    bool clearRts();
    // True when a framing, overrun, parity or break error arrived since the last call.
    bool takeLineErrors();

    // Bytes transferred, or -1 on an error; a hang-up also sets `isHungUp`.
    int read(void *buffer, int count);
    int write(const void *buffer, int count);

    // True from the moment the line hung up under this handle until it is closed: the
    // device went away (a USB adapter unplugged) or the far end of a pseudo-terminal
    // closed. No transfer on this handle works again; only opening the port anew does.
    // May be asked from any thread.
    bool isHungUp() const { return hungUp; }

private:
    void noteFailure(int error);

    int fd = -1;
    LineTimeouts timeouts;
    quint64 errorCount = 0;
    bool hasErrorCounters = false;
    std::atomic<bool> hungUp{false};
};

} // namespace platform
