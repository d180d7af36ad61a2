#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class SerialPort;

// A worker thread that carries out one bus transaction per handed-over request: it
// writes the request, collects the reply bytes and hands the result on. All links in
// the program share the one bus through the class-wide semaphore `busPhase`, whose
// available permits tell the phase of the bus (`BusPhase`):
//
//   4  BusFree            a sender takes all four
//   0  StoringRequest     the sender stores its request, then gives one back
//   1  RequestReady       the sender's own thread writes it and gives one back
//   2  CollectingReplies  the thread gives one back when the collection ends
//   3  HandingOnReplies   the thread gives back the rest
//
// A sender takes the bus only when all four permits are free, so no request can be
// stored while another is ready or under way. Every transaction, a failed one too,
// ends with four permits free. A port setter takes the whole bus the same way, so the
// shared port's settings change only between transactions, whichever link asks.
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

    // The result of an operation, also kept in `status()`. The values are fixed: callers
    // compare them as plain numbers.
    enum Status : int {
        Success = 1,
        PortNotOpen = -3,         // `sendPacket`: refused, the port is closed
        BaudRateRefused = -4,     // `setBaudRate`
        NotSent = -5,             // SLAVE mode, or the port wrote fewer bytes than the request has
        BusNotFree = -8,          // the bus stayed taken for `lockTimeout`: nothing was done
        WriteTimeoutRefused = -9, // `setWriteTimeout`
        ReadTimeoutRefused = -10, // `setReadTimeout`
        PortUnusable = -11,       // closed when the thread ran, or `openPort` failed
    };

    // The bus phases: how many permits of `busPhase` are available.
    enum BusPhase : int {
        StoringRequest = 0,
        RequestReady = 1,
        CollectingReplies = 2,
        HandingOnReplies = 3,
        BusFree = 4,
    };

    explicit SerialSchedule(SerialPort *port);
    ~SerialSchedule() override;

    // Hands one request to this link: Success once it is ready on the bus; NotSent in
    // SLAVE mode; PortNotOpen when the port is closed; BusNotFree when the bus did not
    // become free within `lockTimeout` (the request is dropped). A lost port (its line
    // hung up) is tried again here, holding the bus; while it stays lost the request ends
    // at once with the no-answer reply.
    int sendPacket(quint16 txLength, const quint8 *tx, quint16 replySize, quint32 expectedCount);
    // Waits at most `stopTimeout` for a running thread; a transaction under way ends first.
    void waitStopped();
    // Waits until no transaction of any link is on the bus and this link's thread has
    // ended: takes the whole bus as a port setter does, then gives it back. Ends on
    // that event, however late the threads run, and waits at most `lockTimeout`; false
    // when the bus stayed taken.
    bool waitBusFree();

    // The port setters change the shared port only on an idle bus: each takes all the
    // permits first, waiting at most `lockTimeout` for a transaction of any link to end.
    // When the bus stays taken the port is left as it is, the setter's failure message
    // goes out and the result is BusNotFree. Otherwise Success, or the refusal's code.
    // `openPort` holds the bus through the port's settle pause, in which events are
    // delivered: a request made meanwhile waits for the bus like any other.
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
    // Twice the read time-out, held at the largest lock time there is: a plain 16-bit
    // cast of a long time-out would wrap to a lock time far shorter than the reply.
    static quint16 lockTimeFor(int readTimeoutMs);
    // Longest wait of `waitStopped`: four times the read time-out at construction.
    static quint16 stopTimeout;
    // Cap on one reply collection.
    static quint32 replyTimeout;

    static constexpr int BusPermits = BusFree;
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
    std::atomic<int> statusCode{Success};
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
    // Takes all permits of a free bus, waiting at most `ms`: the bus is then in
    // StoringRequest and its holder alone moves it on.
    static bool takeBus(int ms);
    // Gives back the permits that move the bus on to `next`. Only the bus's holder
    // moves it, and only forward; nobody takes permits before all four are free, so the
    // count cannot change meanwhile.
    static void moveBusTo(BusPhase next);
    // The end of a transaction: not busy, bus free.
    void releaseBus();
    // The end of a transaction whose request never went out: the failure's message and
    // status, the no-answer reply, a free bus.
    void endMissed(const QString &message, Status code);
    // A setter's frame: takes the whole bus, stops the idle thread, runs the port call
    // and reports the outcome.
    int applyPortSetting(const std::function<bool()> &portCall, const QString &success,
                         const QString &failure, Status failureCode);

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
