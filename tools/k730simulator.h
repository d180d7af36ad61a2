#pragma once

#include "k730model.h"
#include "pseudoterminal.h"
#include "zelk21packets.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

// Plays K730 dosers on the far end of a pseudo-terminal: decodes 18-byte request frames
// and answers each device addressed with 12-byte replies from its command store. A
// write stores the value it carries and is confirmed with it; a read is answered with
// the stored value. Faults can be injected for the next requests, or drawn at random,
// to exercise every way a real line misbehaves. Thread-safe: the line is served by the
// simulator's own thread, the setters may be called from any thread.
class K730Simulator
{
public:
    // What the devices play. A command store answers every command with what was
    // written or set, zeros at first, and the status and ntxt set. A K730 answers the
    // commands of its table, its status and its ntxt from its dosing model (k730model.h);
    // the cycle runs by the time of each request. Codes outside the table are answered
    // from the store all the same.
    enum class Model { CommandStore, K730 };

    enum class Fault {
        MissOne,          // no answer to one request
        GarbageBefore,    // bytes below 0x80 and start bytes without C/S, then the reply
        EchoRequest,      // the request's own bytes come back first, then the reply
        BadChecksum,      // the reply's checksum byte is wrong
        BrokenReply,      // half a reply, a stray byte of 0x80 or more, then the whole reply
        LateReply,        // the reply comes after lateReplyMs
        EndlessStream,    // bytes keep coming without ever completing a reply
        BadServicePacket, // for a request with MD: the service packet fails its checksum
    };

    struct RandomFaults
    {
        double dropRate = 0;    // no answer
        double garbleRate = 0;  // bad checksum
        double delayRate = 0;   // reply delayed by up to maxDelayMs
        int maxDelayMs = 0;
        quint32 seed = 1;
    };

    explicit K730Simulator(Model model = Model::CommandStore);
    ~K730Simulator();
    K730Simulator(const K730Simulator &) = delete;
    K730Simulator &operator=(const K730Simulator &) = delete;

    // Opens the pseudo-terminal and starts serving it.
    bool start();
    void stop();
    // Stops serving and hangs the line up as an unplugged adapter does: the panel's end
    // sees the hang-up, and a port entry linked to the line links to nothing.
    void hangUp();
    // Serves a new pseudo-terminal, which a port entry linked before now names: what a
    // replugged adapter or a simulator restarted under the same port looks like. The
    // devices keep their values and state.
    bool restartOnNewLine();
    PseudoTerminal &line() { return terminal; }

    // Devices answer at their bus address; a new simulator has device 1.
    void addDevice(quint8 address);
    void removeDevice(quint8 address);
    // The status byte of a command store; a K730 reports its own.
    void setStatus(quint8 address, quint8 status);
    // The error number (status bit 7 set) or work phase that every reply of a command
    // store carries in its ntxt byte; 0 at first. A K730 reports its own.
    void setNtxt(quint8 address, quint8 ntxt);
    // A K730 takes a value of its table as the controller's own, without acting on it;
    // the weight, the doses a minute and the ADC code keep following its cycle.
    void setValue(quint8 address, quint8 code, quint8 index, const std::array<quint8, 4> &data);
    // A K730's value as of the last request it answered.
    std::array<quint8, 4> value(quint8 address, quint8 code, quint8 index) const;

    // The length of one dosing cycle, filling and unloading, of every K730; 4 s at first.
    void setCycleMs(int ms);
    // The K730 at the address stops and reports the error until its error reset command.
    void raiseError(quint8 address, quint8 number);
    // The K730 at the address starts dosing, cycle after cycle, as on the start command
    // from the bus; for a run that begins with the line at work.
    void startDosing(quint8 address);

    // Queues a fault for the next `count` requests.
    void injectFault(Fault fault, int count = 1);
    // Leaves the next `count` requests for the command (code, index) unanswered, whatever
    // other requests come between: a line that loses that one answer again and again.
    // A count of 0 answers them again.
    void missAnswers(quint8 code, quint8 index, int count);
    // While silent, no request is answered.
    void setSilent(bool silent);
    // While set, every request that would be answered gets garbage instead, as a line at
    // the wrong speed or with a broken ground delivers it: random noise, then one slot
    // per expected reply that starts like a reply but never passes its checksum. The
    // devices still act on the requests.
    void setGarbageOnly(bool garbage);
    void setRandomFaults(const RandomFaults &faults);
    void setLateReplyMs(int ms);
    void setStreamMs(int ms);
    // Paces the line at the wire speed of the baud rate the panel set: the request takes
    // its 18 byte times to arrive, every reply byte its own.
    void setPaced(bool paced);

    quint64 requestCount() const { return requests; }
    // While set, every request frame received is kept for frames(). Off at first, so that
    // a simulator left answering a panel for days keeps its size; a test that looks at
    // the wire turns it on.
    void setKeepingFrames(bool keep);
    // The request frames kept, oldest first.
    QList<QByteArray> frames() const;
    void clearFrames();

private:
    struct Device
    {
        quint8 status = 0;
        quint8 ntxt = 0;
        std::map<quint16, std::array<quint8, 4>> values;
        std::unique_ptr<K730Doser> doser;  // a K730's model

        bool modelAnswers(quint8 code, quint8 index) const { return doser && K730Doser::hasCommand(code, index); }
        std::array<quint8, 4> valueOf(quint8 code, quint8 index) const;
        void store(quint8 code, quint8 index, const std::array<quint8, 4> &data);
    };

    // The device at the address, made as the simulator's model when it is new.
    Device &deviceAt(quint8 address);

    bool startServing();
    void stopServing();
    void serve();
    void handleFrame(const QByteArray &frame, quint64 firstByteNs);
    QByteArray replyFor(const ZELK21DataPacket &request, quint8 address, quint8 dataControl);
    // Garbage in place of `replies` 12-byte replies; takes `lock`'s random generator.
    QByteArray garbageFor(int replies);
    void send(const QByteArray &bytes);
    void sendStream();
    void sleepUntilNs(quint64 ns);
    quint64 byteTimeNs() const;
    bool takeFault(Fault &fault);
    // Whether the request's answer is one that missAnswers left out; counts it. Under `lock`.
    bool takeMissedAnswer(const ZELK21DataPacket &request);

    PseudoTerminal terminal;
    std::thread worker;
    int wakePipe[2] = {-1, -1};
    std::atomic<bool> running{false};

    const Model model;
    mutable std::mutex lock;
    std::map<quint8, Device> devices;
    int cycleMs = K730Doser::DefaultCycleMs;
    std::deque<Fault> faults;
    std::map<quint16, int> missedAnswers; // command key: requests still to leave unanswered
    RandomFaults randomFaults;
    std::mt19937 random;
    QList<QByteArray> received;
    bool keepingFrames = false;
    bool silent = false;
    bool garbageOnly = false;
    bool paced = false;
    int lateReplyMs = 300;
    int streamMs = 1500;
    std::atomic<quint64> requests{0};
};
