#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class SerialPort;

// A worker thread that carries out one bus transaction per handed-over request: it
// writes the request, collects the reply bytes and hands the result on. All links in
// the program share the one bus through the class-wide semaphore `busPhase`, whose
// available permits tell the phase of the bus:
//
//   4  free: a sender takes all four
//   0  a sender stores its request, then gives one back
//   1  request ready: the sender's own thread writes it and gives one back
//   2  replies being collected: the thread gives one back when the collection ends
//   3  replies being handed on: the thread gives back the rest
//
// A sender takes the bus only when all four permits are free, so no request can be
// stored while another is ready or under way. Every transaction, a failed one too,
// ends with four permits free.
//
// Threads: the object lives in the GUI thread; `sendPacket`, the setters and the
// constructor and destructor run there. Only `run`, `readStep` and `processReply` run
// in the link's own thread.
class SerialSchedule : public QThread
{
    Q_OBJECT
public:
    enum e_mode { MASTER = 0, SLAVE = 1 };
    Q_ENUM(e_mode)

    explicit SerialSchedule(SerialPort *port);
    ~SerialSchedule() override;

    // Hands one request to this link: 1 once it is ready on the bus; -5 in SLAVE mode;
    // -3 when the port is closed; -8 when the bus did not become free within
    // `lockTimeout` (the request is dropped). A lost port (its line hung up) is tried
    // again here, holding the bus; while it stays lost the request ends at once with
    // the no-answer reply.
    int sendPacket(quint16 txLength, const quint8 *tx, quint16 replySize, quint32 expectedCount);
    // Waits at most `stopTimeout` for a running thread.
    void waitStopped();

    int setReadTimeout(int ms);
    int setWriteTimeout(int ms);
    int setBaudRate(int bitsPerSecond);
    int openPort(const QString &name);
    bool isPortOpen() const;
    QString portName() const;
    int baudRate() const;
    int readTimeout() const;
    int writeTimeout() const;

    bool isMaster() const { return mode == MASTER; }
    void setMode(e_mode newMode);
    int status() const { return statusCode; }

    // Emits `hasSysMes` with the local date and time in front and a line end behind.
    void sysMessage(const QString &text);

    static QSemaphore busPhase;
    static std::atomic<bool> busBusy;
    // Longest wait of a sender for a free bus: twice the port's read time-out.
    static quint16 lockTimeout;
    // Longest wait of `waitStopped`: four times the read time-out at construction.
    static quint16 stopTimeout;
    // Cap on one reply collection.
    static quint32 replyTimeout;

    static constexpr int BusPermits = 4;
    // How long an idle link thread waits for the next request before it ends, so that
    // steady polling does not start a thread for every transaction.
    static constexpr int IdleLingerMs = 500;

signals:
    void linkMaster(bool master);
    void hasSysMes(QString message);

protected:
    void run() override;
    // One step of the reply collection, in the link's thread.
    virtual void readStep(quint32 &received, quint32 &missing) = 0;
    // The end of each transaction, in the link's thread: `received` slots of
    // `replySize` bytes in `replies`; none when the line stayed silent.
    virtual void processReply(const quint8 *replies, quint16 replySize, quint32 received,
                              quint32 expectedCount) = 0;
    // Waits until the thread has ended, however long its transaction still takes. Used
    // before the thread's buffers or the port's settings change under it.
    void waitFinished();

    quint32 rxPos = 0;
    std::atomic<int> statusCode{1};
    std::atomic<e_mode> mode{MASTER};
    QThread::Priority priority = QThread::NormalPriority;
    SerialPort *port;
    QSemaphore stopLock{1};
    quint8 *txBuffer;
    quint16 txCapacity = 128;
    quint16 txLength = 0;
    quint8 *rxBuffer;
    quint16 rxCapacity = 128;
    quint16 replySize = 0;
    quint32 expectedCount = 0;

private:
    void transaction();
    void releaseBus();
    // A setter's frame: stops the thread, runs the port call, reports the outcome.
    int applyPortSetting(bool accepted, const QString &success, const QString &failure, int failureCode);

    // Makes an idle thread end at once instead of lingering; for the waits.
    void setStopRequested(bool stop);

    // The hand-over to this link's own thread: `pending` marks a stored request that
    // only this link's thread may carry out; `threadActive` is true from the start of
    // the thread until it has decided to end with nothing pending.
    QMutex handOver;
    QWaitCondition handedOver;
    bool pending = false;
    bool threadActive = false;
    bool stopRequested = false;
};
