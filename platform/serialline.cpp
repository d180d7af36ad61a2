/*
 * Drives a serial line through a POSIX tty. Queue sizes and event masks are accepted without
 * effect, purge flags map onto tcflush, and timeouts live in the object and are enforced with
 * poll() in read and write. open() resolves the port name through the drive map, takes an flock
 * and TIOCEXCL, and resets the timeouts and hang-up flag; close() gives both back. Settings pass
 * through termios and the driver's RS-485 block, keeping their raw structures so that settings
 * read at open can be put back unchanged. Line errors come from the kernel's interrupt counters,
 * compared with the count last seen.
 */
#include "serialline.h"

#include "clock.h"
#include "drivemap.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct SpeedEntry
{
    int rate;
    speed_t speed;
};

// Only the rates listed here are accepted: applySettings fails for a rate such as 14400, and
// rateOf gives 0 for a speed missing from the table.
const SpeedEntry speeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

bool speedOf(int rate, speed_t &speed)
{
    for (const SpeedEntry &entry : speeds) {
        if (entry.rate == rate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

int rateOf(speed_t speed)
{
    for (const SpeedEntry &entry : speeds) {
        if (entry.speed == speed)
            return entry.rate;
    }
    return 0;
}

void setFlag(tcflag_t &flags, tcflag_t bits, bool on)
{
    flags = on ? (flags | bits) : (flags & ~bits);
}

// Frame, overrun, parity, break and buffer-overrun counts are summed into one number, so any kind
// of error changes it.
bool lineErrorCount(int fd, quint64 &count)
{
    serial_icounter_struct counters{};
    if (ioctl(fd, TIOCGICOUNT, &counters) != 0)
        return false;
    count = quint64(counters.frame) + quint64(counters.overrun) + quint64(counters.parity)
            + quint64(counters.brk) + quint64(counters.buf_overrun);
    return true;
}

bool raisesRtsOnlyWhileSending(quint32 flags)
{
    // True only with RS-485 enabled, RTS on send set and RTS after send clear; all three bits set
    // gives false.
    return (flags & (Rs485Enabled | Rs485RtsOnSend | Rs485RtsAfterSend)) == (Rs485Enabled | Rs485RtsOnSend);
}

// Milliseconds left until `deadline` of msClock(); -1 (no limit) when `limited` is false.
int remainingMs(bool limited, quint32 deadline)
{
    if (!limited)
        return -1;
    // The signed difference survives the clock wrapping: deadline 5 with the clock at 0xFFFFFFFE
    // leaves 7 ms, and a passed deadline gives 0.
    const qint32 left = qint32(deadline - msClock());
    return left > 0 ? left : 0;
}

static_assert(Rs485Enabled == SER_RS485_ENABLED && Rs485RtsOnSend == SER_RS485_RTS_ON_SEND
                  && Rs485RtsAfterSend == SER_RS485_RTS_AFTER_SEND,
              "the RS-485 bits are the driver's own");

} // namespace

// The flags come back unchanged when they already match the wanted mode; enabling sets enabled and
// RTS on send and clears RTS after send, while disabling clears only the enabled bit and keeps the
// others.
quint32 rs485Flags(quint32 found, bool rtsOnSend)
{
    if (rtsOnSend == raisesRtsOnlyWhileSending(found))
        return found;
    if (rtsOnSend)
        return (found | Rs485Enabled | Rs485RtsOnSend) & ~quint32(Rs485RtsAfterSend);
    return found & ~quint32(Rs485Enabled);
}

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::open(const QString &portName)
{
    // A second open on an open line fails and leaves the first descriptor in use.
    if (isOpen())
        return false;
    const QString path = portDevicePath(portName);
    if (path.isEmpty())
        return false;
    // O_NONBLOCK keeps open from waiting for a carrier and lets read and write do all their
    // waiting through poll().
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    // TIOCEXCL keeps other users out, but not root; the lock does, as long as every
    // user of the port takes it.
    if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return false;
    }
    ioctl(handle, TIOCEXCL);
    fd = handle;
    hungUp = false;
    timeouts = LineTimeouts();
    // Pseudo-terminals and some adapters keep no counters: then no error is ever pending.
    hasErrorCounters = lineErrorCount(fd, errorCount);
    return true;
}

bool SerialLine::close()
{
    if (!isOpen())
        return true;
    // The exclusive flag stays with the tty while anyone else holds it open.
    ioctl(fd, TIOCNXCL);
    // EINTR from close still counts as closed; any other failure keeps the descriptor and returns
    // false.
    if (::close(fd) != 0 && errno != EINTR)
        return false;
    fd = -1;
    hungUp = false;
    return true;
}

// Both sizes are ignored; only whether the line is open decides the result.
bool SerialLine::setQueueSizes(int, int)
{
    return isOpen();
}

bool SerialLine::readSettings(LineSettings &settings) const
{
    termios tio;
    if (!isOpen() || tcgetattr(fd, &tio) != 0)
        return false;
    settings.baudRate = rateOf(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5: settings.dataBits = 5; break;
    case CS6: settings.dataBits = 6; break;
    case CS7: settings.dataBits = 7; break;
    default: settings.dataBits = 8; break;
    }
    settings.parity = !(tio.c_cflag & PARENB) ? LineSettings::NoParity
                      : (tio.c_cflag & PARODD) ? LineSettings::OddParity
                                               : LineSettings::EvenParity;
    settings.twoStopBits = tio.c_cflag & CSTOPB;
    // Binary is reported only when canonical mode, echo, signals, extensions and output processing
    // are all off and none of the listed input translations is on.
    settings.binary = !(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(tio.c_oflag & OPOST)
                      && !(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP));
    settings.parityCheck = tio.c_iflag & INPCK;
    settings.hardwareFlowControl = tio.c_cflag & CRTSCTS;
    // Local needs both CLOCAL and CREAD set; either one alone reads as false.
    settings.local = (tio.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD);
    settings.softwareFlowOut = tio.c_iflag & IXON;
    settings.softwareFlowIn = tio.c_iflag & IXOFF;
    int modemLines = 0;
    // DTR reads as on when the modem lines cannot be read, as on a pseudo-terminal.
    settings.dtrOn = ioctl(fd, TIOCMGET, &modemLines) != 0 || (modemLines & TIOCM_DTR);
    serial_rs485 rs485{};
    const bool hasRs485 = ioctl(fd, TIOCGRS485, &rs485) == 0;
    settings.rtsOnSend = hasRs485 && raisesRtsOnlyWhileSending(rs485.flags);
    settings.nativeRs485 = hasRs485 ? QByteArray(reinterpret_cast<const char *>(&rs485), sizeof rs485)
                                    : QByteArray();
    // The raw termios and RS-485 blocks travel with the settings so that applySettings can restore
    // flags the fields do not model.
    settings.native = QByteArray(reinterpret_cast<const char *>(&tio), sizeof tio);
    return true;
}

bool SerialLine::applySettings(const LineSettings &settings)
{
    if (!isOpen())
        return false;
    termios tio;
    // A native block of the exact size is the base, else the tty's current state; the fields below
    // then override it.
    if (settings.native.size() == int(sizeof tio))
        memcpy(&tio, settings.native.constData(), sizeof tio);
    else if (tcgetattr(fd, &tio) != 0)
        return false;

    speed_t speed;
    // An unknown rate fails before anything is written to the tty.
    if (!speedOf(settings.baudRate, speed))
        return false;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The bit count is clamped, so 4 gives CS5 and 9 gives CS8.
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | sizes[qBound(5, settings.dataBits, 8) - 5];
    setFlag(tio.c_cflag, PARENB, settings.parity != LineSettings::NoParity);
    setFlag(tio.c_cflag, PARODD, settings.parity == LineSettings::OddParity);
    setFlag(tio.c_cflag, CSTOPB, settings.twoStopBits);
    setFlag(tio.c_cflag, CRTSCTS, settings.hardwareFlowControl);
    // `local` only adds CLOCAL and CREAD; false leaves them as they are in the base block.
    if (settings.local)
        tio.c_cflag |= CLOCAL | CREAD;
    if (settings.binary) {
        tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
        tio.c_oflag &= ~OPOST;
        tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        // Reads are timed with poll(): the driver hands out whatever is there.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
    }
    setFlag(tio.c_iflag, INPCK, settings.parityCheck);
    setFlag(tio.c_iflag, IXON, settings.softwareFlowOut);
    setFlag(tio.c_iflag, IXOFF, settings.softwareFlowIn);
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;

    // Modem lines and RS-485 direction exist only on real ports; elsewhere they are skipped.
    const int dtr = TIOCM_DTR;
    // The result is not checked, so a port without modem lines still applies its settings.
    ioctl(fd, settings.dtrOn ? TIOCMBIS : TIOCMBIC, &dtr);
    // The RS-485 block starts from what the settings were read with, so that settings
    // read at open and put back at close restore the driver's block as it was found.
    serial_rs485 rs485{};
    if (ioctl(fd, TIOCGRS485, &rs485) == 0) {
        if (settings.nativeRs485.size() == int(sizeof rs485))
            memcpy(&rs485, settings.nativeRs485.constData(), sizeof rs485);
        rs485.flags = rs485Flags(rs485.flags, settings.rtsOnSend);
        ioctl(fd, TIOCSRS485, &rs485);
    }
    return true;
}

bool SerialLine::readTimeouts(LineTimeouts &out) const
{
    if (!isOpen())
        return false;
    out = timeouts;
    return true;
}

bool SerialLine::applyTimeouts(const LineTimeouts &in)
{
    // Zero means no limit, since read and write set a deadline only for a positive total.
    if (!isOpen() || in.readTotalMs < 0 || in.writeTotalMs < 0)
        return false;
    timeouts = in;
    return true;
}

bool SerialLine::purge(int flags)
{
    if (!isOpen())
        return false;
    // Clear and abort flags of one direction both become a flush of that direction; PurgeRxClear
    // with PurgeTxAbort flushes both queues.
    const bool rx = flags & (PurgeRxClear | PurgeRxAbort);
    const bool tx = flags & (PurgeTxClear | PurgeTxAbort);
    if (!rx && !tx)
        return true;
    return tcflush(fd, rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH) == 0;
}

bool SerialLine::setEventMask()
{
    return isOpen();
}

bool SerialLine::clearRts()
{
    if (!isOpen())
        return false;
    const int rts = TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &rts);
    return true;
}

bool SerialLine::takeLineErrors()
{
    quint64 count = 0;
    if (!isOpen() || !hasErrorCounters || !lineErrorCount(fd, count))
        return false;
    // True only when the counters moved since open or the last call; the new count then becomes
    // the baseline.
    const bool pending = count != errorCount;
    errorCount = count;
    return pending;
}

// A tty that hung up answers reads with 0 or EIO and writes with EIO; a device that was
// unplugged may also give ENXIO or ENODEV. Other errors (EINTR and EAGAIN aside) fail
// one transfer and leave the line as it is.
void SerialLine::noteFailure(int error)
{
    // The flag is only noted; the descriptor stays open until close().
    if (error == EIO || error == ENXIO || error == ENODEV)
        hungUp = true;
}

int SerialLine::read(void *buffer, int count)
{
    if (!isOpen() || count < 0)
        return -1;
    char *out = static_cast<char *>(buffer);
    // With no read limit the loop waits as long as it takes to fill `count`; with one, whatever
    // arrived by the deadline is returned.
    const bool limited = timeouts.readTotalMs > 0;
    const quint32 deadline = msClock() + quint32(timeouts.readTotalMs);
    int done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, out + done, size_t(count - done));
        if (got > 0) {
            done += int(got);
            continue;
        }
        // A read of 0 bytes (VMIN and VTIME are 0) or EAGAIN or EINTR falls through to poll
        // instead of failing.
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            noteFailure(errno);
            return -1;
        }
        const int wait = remainingMs(limited, deadline);
        // A deadline that has passed ends the loop with the partial count, not with an error.
        if (wait == 0)
            break;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, wait);
        // An interrupted poll goes round the loop and reads again.
        if (ready < 0 && errno != EINTR)
            return -1;
        // A hung-up tty polls readable for ever and reads 0: without this the loop would
        // spin until the deadline, and again on every later read.
        if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            hungUp = true;
            return -1;
        }
    }
    return done;
}

int SerialLine::write(const void *buffer, int count)
{
    if (!isOpen() || count < 0)
        return -1;
    const char *in = static_cast<const char *>(buffer);
    // Mirrors read: with no write limit it blocks until every byte is accepted, else it returns
    // the count written by the deadline.
    const bool limited = timeouts.writeTotalMs > 0;
    const quint32 deadline = msClock() + quint32(timeouts.writeTotalMs);
    int done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd, in + done, size_t(count - done));
        if (put > 0) {
            done += int(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) {
            noteFailure(errno);
            return -1;
        }
        const int wait = remainingMs(limited, deadline);
        if (wait == 0)
            break;
        pollfd pfd{fd, POLLOUT, 0};
        const int ready = poll(&pfd, 1, wait);
        if (ready < 0 && errno != EINTR)
            return -1;
        // Same hang-up check as in read, so writes to a lost device fail at once instead of
        // waiting.
        if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            hungUp = true;
            return -1;
        }
    }
    return done;
}

} // namespace platform
