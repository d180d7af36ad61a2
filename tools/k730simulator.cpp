/*
 * Serves simulated bus devices on the master side of a pseudo-terminal from a worker thread. serve
 * reads bytes, skips to address-start bytes and cuts out 18-byte frames that decode cleanly, and
 * handleFrame answers each frame. Under one mutex, handleFrame keeps the frame, takes a queued or
 * random fault, lets the device act on a write and builds the reply with replyFor or garbageFor.
 * Pacing, delays and writing happen after the lock is released, so setters on other threads are
 * not held up. The line must be open before the worker starts, and stopServing wakes the worker
 * through a pipe and joins it before the line closes.
 */
#include "k730simulator.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

namespace {

// Monotonic time, so wall-clock changes do not disturb pacing or the dosing cycle; 2 s and 5 ns
// give 2000000005.
quint64 nowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000000000u + quint64(now.tv_nsec);
}

qint64 nowMs()
{
    return qint64(nowNs() / 1000000u);
}

// Packs a command into one map key with the code in the high byte: code 0x12 and index 3 give
// 0x1203.
quint16 keyOf(quint8 code, quint8 index)
{
    return quint16(code << 8 | index);
}

// Address bytes have bit 7 set and bit 6 clear. 0x85 passes because 0x85 & 0xC0 is 0x80, while a
// reply start such as 0xC4 and any byte below 0x80 fail.
bool isAddressStart(quint8 byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

K730Simulator::K730Simulator(Model played)
    : model(played)
{
    // Device 1 exists from the start; under the K730 model it also gets its doser.
    deviceAt(1);
}

K730Simulator::~K730Simulator()
{
    stop();
}

bool K730Simulator::start()
{
    // Stopping first lets start run again on a live simulator, and the worker is started only once
    // the pseudo-terminal has opened.
    stop();
    return terminal.open() && startServing();
}

void K730Simulator::stop()
{
    stopServing();
    terminal.close();
}

void K730Simulator::hangUp()
{
    // The worker is joined before the ends close, so it never polls a descriptor that has gone.
    stopServing();
    terminal.hangUp();
}

bool K730Simulator::restartOnNewLine()
{
    // The devices map is left alone, so values and doser state carry over to the new line.
    stopServing();
    return terminal.reopen() && startServing();
}

bool K730Simulator::startServing()
{
    // The pipe's read end is the worker's second poll descriptor; when pipe2 fails no worker
    // starts and the caller gets false, with the terminal still open.
    if (pipe2(wakePipe, O_CLOEXEC) != 0)
        return false;
    running = true;
    worker = std::thread(&K730Simulator::serve, this);
    return true;
}

void K730Simulator::stopServing()
{
    if (worker.joinable()) {
        // running is cleared before the wake byte, so the woken loop cannot go round again.
        running = false;
        const char wake = 1;
        (void)::write(wakePipe[1], &wake, 1);
        worker.join();
    }
    // The pipe ends are closed and reset to -1 in every case, so stopServing may run any number of
    // times.
    for (int &fd : wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Commands in the model's table are read from the doser and all others from the map; a command
// never set reads as four zeros.
std::array<quint8, 4> K730Simulator::Device::valueOf(quint8 code, quint8 index) const
{
    if (modelAnswers(code, index))
        return doser->value(code, index);
    const auto found = values.find(keyOf(code, index));
    return found == values.end() ? std::array<quint8, 4>{} : found->second;
}

void K730Simulator::Device::store(quint8 code, quint8 index, const std::array<quint8, 4> &data)
{
    // Splits exactly as valueOf does, so a value set for a table command reaches the model.
    if (modelAnswers(code, index))
        doser->setValue(code, index, data);
    else
        values[keyOf(code, index)] = data;
}

// operator[] creates the device on first use. Callers hold lock, except the constructor.
K730Simulator::Device &K730Simulator::deviceAt(quint8 address)
{
    Device &device = devices[address];
    if (model == Model::K730 && !device.doser) {
        device.doser = std::make_unique<K730Doser>();
        // A device made later gets the current cycle, so it runs at the speed set earlier by
        // setCycleMs.
        device.doser->setCycleMs(cycleMs);
    }
    return device;
}

void K730Simulator::addDevice(quint8 address)
{
    std::lock_guard<std::mutex> guard(lock);
    deviceAt(address);
}

void K730Simulator::removeDevice(quint8 address)
{
    std::lock_guard<std::mutex> guard(lock);
    // Later requests to this address are dropped by handleFrame as going to no device.
    devices.erase(address);
}

void K730Simulator::setStatus(quint8 address, quint8 status)
{
    std::lock_guard<std::mutex> guard(lock);
    deviceAt(address).status = status;
}

void K730Simulator::setNtxt(quint8 address, quint8 ntxt)
{
    std::lock_guard<std::mutex> guard(lock);
    deviceAt(address).ntxt = ntxt;
}

void K730Simulator::setValue(quint8 address, quint8 code, quint8 index, const std::array<quint8, 4> &data)
{
    std::lock_guard<std::mutex> guard(lock);
    deviceAt(address).store(code, index, data);
}

std::array<quint8, 4> K730Simulator::value(quint8 address, quint8 code, quint8 index) const
{
    std::lock_guard<std::mutex> guard(lock);
    // find rather than deviceAt, so a read never creates a device; an unknown address reads as
    // zeros.
    const auto device = devices.find(address);
    return device == devices.end() ? std::array<quint8, 4>{} : device->second.valueOf(code, index);
}

void K730Simulator::setCycleMs(int ms)
{
    std::lock_guard<std::mutex> guard(lock);
    // Stored for devices made later, then pushed to every existing doser.
    cycleMs = ms;
    for (auto &device : devices) {
        if (device.second.doser)
            device.second.doser->setCycleMs(ms);
    }
}

void K730Simulator::raiseError(quint8 address, quint8 number)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto device = devices.find(address);
    // Only an existing K730 device takes the error; the current time lets the model time it.
    if (device != devices.end() && device->second.doser)
        device->second.doser->raiseError(number, nowMs());
}

void K730Simulator::startDosing(quint8 address)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto device = devices.find(address);
    // The same as a start command with zero data arriving from the bus.
    if (device != devices.end() && device->second.doser)
        device->second.doser->write(K730Codes::Start, 0, {}, nowMs());
}

void K730Simulator::injectFault(Fault fault, int count)
{
    std::lock_guard<std::mutex> guard(lock);
    // Each queued copy is used by one request, in order; a count of 0 or less queues nothing.
    for (int i = 0; i < count; ++i)
        faults.push_back(fault);
}

void K730Simulator::missAnswers(quint8 code, quint8 index, int count)
{
    std::lock_guard<std::mutex> guard(lock);
    if (count > 0)
        missedAnswers[keyOf(code, index)] = count;
    else
        missedAnswers.erase(keyOf(code, index));
}

void K730Simulator::setSilent(bool on)
{
    std::lock_guard<std::mutex> guard(lock);
    silent = on;
}

void K730Simulator::setGarbageOnly(bool on)
{
    std::lock_guard<std::mutex> guard(lock);
    garbageOnly = on;
}

void K730Simulator::setRandomFaults(const RandomFaults &chosen)
{
    std::lock_guard<std::mutex> guard(lock);
    randomFaults = chosen;
    // Reseeding makes a seed give the same sequence of draws from here on, for handleFrame and
    // garbageFor alike.
    random.seed(chosen.seed);
}

void K730Simulator::setLateReplyMs(int ms)
{
    std::lock_guard<std::mutex> guard(lock);
    lateReplyMs = ms;
}

void K730Simulator::setStreamMs(int ms)
{
    std::lock_guard<std::mutex> guard(lock);
    streamMs = ms;
}

void K730Simulator::setPaced(bool on)
{
    std::lock_guard<std::mutex> guard(lock);
    paced = on;
}

void K730Simulator::setKeepingFrames(bool keep)
{
    std::lock_guard<std::mutex> guard(lock);
    keepingFrames = keep;
}

QList<QByteArray> K730Simulator::frames() const
{
    std::lock_guard<std::mutex> guard(lock);
    // Returns a copy taken under the lock.
    return received;
}

void K730Simulator::clearFrames()
{
    std::lock_guard<std::mutex> guard(lock);
    received.clear();
}

void K730Simulator::serve()
{
    // Pacing sleeps to byte times of under 100 us: the default 50 us timer slack would
    // stretch every one of them.
    prctl(PR_SET_TIMERSLACK, 1UL);
    // pending carries bytes across reads until they form a frame; frameStartNs is the time of the
    // current frame's first read, used for pacing.
    QByteArray pending;
    quint64 frameStartNs = 0;
    while (running) {
        // Blocks without a timeout until the line has data or the wake pipe receives a byte.
        pollfd fds[2] = {{terminal.masterFd(), POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        // On EINTR the revents stay zero, so the checks below fall through to another poll.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Any event on the wake pipe ends the worker, even with line data waiting.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        char chunk[512];
        const ssize_t got = ::read(terminal.masterFd(), chunk, sizeof chunk);
        if (got <= 0)
            continue;
        // A new frame's start is timed only when nothing is buffered; bytes that continue a frame
        // keep the earlier time.
        if (pending.isEmpty())
            frameStartNs = nowNs();
        pending.append(chunk, int(got));

        // Takes out as many frames as the buffer holds before reading again.
        for (;;) {
            int start = 0;
            while (start < pending.size() && !isAddressStart(quint8(pending.at(start))))
                ++start;
            // Drops everything before the first address start; with none, the buffer empties.
            pending.remove(0, start);
            if (pending.size() < ZELK21DataPacket::FrameSize)
                break;
            ZELK21DataPacket request;
            const QByteArray frame = pending.left(ZELK21DataPacket::FrameSize);
            // The window must decode as exactly one whole frame. Otherwise only its first byte
            // goes and the scan repeats, so for a stray 0x85 before a real frame, the second pass
            // finds the true start.
            if (request.decodeFrame(reinterpret_cast<const quint8 *>(frame.constData()), quint16(frame.size()))
                == ZELK21DataPacket::FrameSize) {
                pending.remove(0, ZELK21DataPacket::FrameSize);
                handleFrame(frame, frameStartNs);
                // Bytes left in pending belong to the next frame, which is timed from now because
                // handleFrame has already slept and sent.
                frameStartNs = nowNs();
            } else {
                pending.remove(0, 1);
            }
        }
    }
}

bool K730Simulator::takeMissedAnswer(const ZELK21DataPacket &request)
{
    // A count of 2 answers false never: the first request takes it to 1, the second to 0 and
    // erases it, and the third finds no entry and is answered.
    const auto missed = missedAnswers.find(keyOf(request.code, request.index));
    if (missed == missedAnswers.end())
        return false;
    if (--missed->second <= 0)
        missedAnswers.erase(missed);
    return true;
}

bool K730Simulator::takeFault(Fault &fault)
{
    if (faults.empty())
        return false;
    fault = faults.front();
    faults.pop_front();
    return true;
}

// The decision is taken under the lock and the sleeping and writing happen after it, so setters
// are never held for a reply's length.
void K730Simulator::handleFrame(const QByteArray &frame, quint64 firstByteNs)
{
    // Counted for every frame, dropped ones included.
    ++requests;
    ZELK21DataPacket request;
    request.decodeFrame(reinterpret_cast<const quint8 *>(frame.constData()), quint16(frame.size()));

    bool haveFault = false;
    Fault fault = Fault::MissOne;
    int delayMs = 0;
    bool drop = false;
    bool garble = false;
    bool pace = false;
    QByteArray reply;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (keepingFrames)
            received.append(frame);
        pace = paced;
        // A queued fault replaces the random draws for this request entirely.
        haveFault = takeFault(fault);
        if (!haveFault) {
            // The three draws always happen in the same order, so a seed repeats the same run; the
            // delay is drawn from 0 to maxDelayMs inclusive.
            std::uniform_real_distribution<double> chance(0, 1);
            drop = chance(random) < randomFaults.dropRate;
            garble = chance(random) < randomFaults.garbleRate;
            if (chance(random) < randomFaults.delayRate && randomFaults.maxDelayMs > 0)
                delayMs = std::uniform_int_distribution<int>(0, randomFaults.maxDelayMs)(random);
        }
        if (haveFault && fault == Fault::LateReply)
            delayMs = lateReplyMs;
        // takeMissedAnswer is last in the chain, so a missed-answer count is spent only on a
        // request that nothing else has already dropped.
        drop = drop || silent || (haveFault && fault == Fault::MissOne) || takeMissedAnswer(request);

        const quint8 address = request.address.address0;
        const auto device = devices.find(address);
        // An address with no device stays unanswered, like an absent device on the bus.
        if (device == devices.end())
            drop = true;
        // A dropped request is not acted on either: a write under MissOne or silent leaves the
        // stored value as it was.
        if (!drop) {
            Device &target = device->second;
            const qint64 now = nowMs();
            // The model is brought up to the request's time before reading or writing, so the
            // reply shows the cycle as of now.
            if (target.doser)
                target.doser->advanceTo(now);
            // WTS marks a write. Table commands go to the doser with the time, so it can act on
            // them; all other commands are only stored.
            if (request.dataControl & ZELK21DataPacket::WTS) {
                const std::array<quint8, 4> data = {request.data0, request.data1, request.data2, request.data3};
                if (target.modelAnswers(request.code, request.index))
                    target.doser->write(request.code, request.index, data, now);
                else
                    target.store(request.code, request.index, data);
            }
            // The request's SubL bit is echoed in the confirmation's data control.
            const bool path = request.address.addressControl & ZELK21DestAddressPacket::SubL;
            // With MD, a service packet flagged CS and SD goes before the confirmation, making the
            // reply 24 bytes.
            if (request.address.addressControl & ZELK21DestAddressPacket::MD) {
                QByteArray service = replyFor(request, address, ZELK21DataPacket::CS | ZELK21DataPacket::SD);
                // Byte 11 is the reply's checksum, as garbageFor's crc7 over bytes 0 to 10 shows;
                // flipping bit 0 keeps it below 0x80 and makes it wrong.
                if (haveFault && fault == Fault::BadServicePacket)
                    service[11] = char(service.at(11) ^ 0x01);
                reply += service;
            }
            QByteArray confirmation =
                replyFor(request, address, ZELK21DataPacket::CS | (path ? ZELK21DataPacket::SubL : 0));
            // Random garbling and BadChecksum touch only the confirmation, never the service
            // packet.
            if (garble || (haveFault && fault == Fault::BadChecksum))
                confirmation[11] = char(confirmation.at(11) ^ 0x01);
            reply += confirmation;
            // reply.size() / WireSize gives one slot per reply, either 1 or 2; the device has
            // already acted on the request.
            if (garbageOnly)
                reply = garbageFor(reply.size() / ZELK21DataPacket::WireSize);
        }
    }
    // Runs for dropped requests too. At 9600 baud a byte takes 1041666 ns, so this waits until
    // about 18.75 ms after the first byte; a time already past returns at once.
    if (pace)
        sleepUntilNs(firstByteNs + ZELK21DataPacket::FrameSize * byteTimeNs());
    if (drop)
        return;
    if (haveFault) {
        switch (fault) {
        case Fault::GarbageBefore:
            reply.prepend(QByteArray::fromHex("01027f40c081c0"));
            break;
        case Fault::EchoRequest:
            reply.prepend(frame);
            break;
        case Fault::BrokenReply:
            // The first 5 reply bytes and a byte 0x85, then the whole reply.
            reply.prepend(reply.left(5) + char(0x85));
            break;
        case Fault::EndlessStream:
            // The stream replaces the reply completely.
            sendStream();
            return;
        default:
            break;
        }
    }
    if (delayMs > 0)
        sleepUntilNs(nowNs() + quint64(delayMs) * 1000000u);
    send(reply);
}

QByteArray K730Simulator::replyFor(const ZELK21DataPacket &request, quint8 address, quint8 dataControl)
{
    // Called under the lock with an address that handleFrame has found, so operator[] finds the
    // existing device.
    const Device &device = devices[address];
    ZELK21DataPacket reply;
    reply.dataControl = dataControl;
    reply.ao = address;
    reply.code = request.code;
    reply.index = request.index;
    // A K730 reports its model's status and ntxt; a command store reports the ones set.
    reply.status = device.doser ? device.doser->status() : device.status;
    reply.ntxt = device.doser ? device.doser->ntxt() : device.ntxt;
    // A service confirmation carries no value.
    if (!(dataControl & ZELK21DataPacket::SD)) {
        const std::array<quint8, 4> data = device.valueOf(request.code, request.index);
        reply.data0 = data[0];
        reply.data1 = data[1];
        reply.data2 = data[2];
        reply.data3 = data[3];
    }
    // A zeroed 12-byte buffer that encode fills.
    QByteArray bytes(ZELK21DataPacket::WireSize, '\0');
    reply.encode(reinterpret_cast<quint8 *>(bytes.data()));
    return bytes;
}

QByteArray K730Simulator::garbageFor(int replies)
{
    // Every draw uses the shared generator; callers hold the lock.
    std::uniform_int_distribution<int> low(0, 0x7F);
    QByteArray bytes;
    // Noise outside a slot: bytes below 0x80 and address starts, never a reply start.
    const int noise = std::uniform_int_distribution<int>(0, 6)(random);
    for (int i = 0; i < noise; ++i)
        bytes += char(i % 2 ? low(random) : 0x80 | low(random) >> 2);
    for (int r = 0; r < replies; ++r) {
        QByteArray slot(ZELK21DataPacket::WireSize, '\0');
        // low >> 1 ranges from 0 to 0x3F, and OR with 0xC4 keeps bits 7, 6 and 2 set.
        slot[0] = char(0xC4 | low(random) >> 1); // bits 7, 6 and C/S: a reply start
        for (int i = 1; i < ZELK21DataPacket::WireSize - 1; ++i)
            slot[i] = char(low(random));
        // Any checksum but the right one.
        const quint8 right = ZELK21DataPacket::crc7(reinterpret_cast<const quint8 *>(slot.constData()), 11);
        // right + 1 + k for k from 0 to 126, taken mod 128, covers every value but right: for
        // right = 10 it gives 11 up to 137, wrapping to 9.
        slot[11] = char((right + 1 + std::uniform_int_distribution<int>(0, 126)(random)) & 0x7F);
        bytes += slot;
    }
    return bytes;
}

quint64 K730Simulator::byteTimeNs() const
{
    // Without a recognised rate, 115200 is assumed: 10e9 / 115200 gives 86805 ns a byte, and 9600
    // gives 1041666 ns.
    const int baud = terminal.baudRate();
    // Ten bits a byte: start, eight data bits, stop.
    return 10ull * 1000000000ull / quint64(baud > 0 ? baud : 115200);
}

void K730Simulator::sleepUntilNs(quint64 ns)
{
    timespec due;
    due.tv_sec = time_t(ns / 1000000000u);
    due.tv_nsec = long(ns % 1000000000u);
    // An absolute deadline, so a restart after a signal does not lengthen the sleep;
    // clock_nanosleep returns its error number rather than setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

void K730Simulator::send(const QByteArray &bytes)
{
    bool pace;
    {
        std::lock_guard<std::mutex> guard(lock);
        pace = paced;
    }
    // Paced byte n is due at start + n * byteTime, so one late byte does not push back the rest of
    // the schedule.
    const quint64 start = nowNs();
    const quint64 byteTime = pace ? byteTimeNs() : 0;
    int sent = 0;
    while (sent < bytes.size()) {
        // Paced, each byte leaves when the previous one has gone out on the wire.
        const int chunk = pace ? 1 : int(bytes.size() - sent);
        if (pace)
            sleepUntilNs(start + quint64(sent) * byteTime);
        const ssize_t put = ::write(terminal.masterFd(), bytes.constData() + sent, size_t(chunk));
        // A partial write resumes at sent. A hard error abandons the rest, while EAGAIN, EINTR or
        // a zero write waits up to 10 ms for room.
        if (put > 0) {
            sent += int(put);
        } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd out{terminal.masterFd(), POLLOUT, 0};
            poll(&out, 1, 10);
        }
    }
}

void K730Simulator::sendStream()
{
    // Read under the lock; the stream itself runs without it.
    int ms;
    {
        std::lock_guard<std::mutex> guard(lock);
        ms = streamMs;
    }
    // Bytes below 0x80 every 5 ms: never a reply start, never a silence long enough to
    // end the collection. A new request from the panel ends the stream.
    const quint64 end = nowNs() + quint64(ms) * 1000000u;
    // Ends at the deadline, on stop, or when the panel sends data, which is left unread for serve
    // to frame.
    while (running && nowNs() < end) {
        send(QByteArray(1, '\x01'));
        pollfd in{terminal.masterFd(), POLLIN, 0};
        if (poll(&in, 1, 5) > 0)
            return;
    }
}
