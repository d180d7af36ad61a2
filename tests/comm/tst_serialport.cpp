/*
 * Tests SerialPort against a real pseudo-terminal, linked as COM1 under a temporary data prefix.
 * The test reads and writes the pty master directly as the far end of the line. Each test gets a
 * fresh pty and link, and checks SerialPort's behaviour on the line through termios. It covers
 * opening and exclusive use, raw 8N1 settings and their restoration on close, timeouts, reads and
 * writes, and recovery after the line is hung up.
 */
#include "pseudoterminal.h"
#include "serialport.h"
#include "stderrcapture.h"
#include "testprefix.h"

#include "drivemap.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

// SerialPort on a real pseudo-terminal linked as COM1 of a temporary data prefix.
// The far end is the pty master, read and written directly by the test.

namespace {

// Reads up to `count` bytes from `fd`, waiting at most `timeoutMs` for each part to arrive.
QByteArray readFd(int fd, int count, int timeoutMs = 2000)
{
    // Reads in pieces of up to 512 bytes, never asking for more than is still missing. It stops
    // early on a poll timeout, end of file or a read error, so the result may be shorter than
    // count.
    QByteArray got;
    char buffer[512];
    while (got.size() < count) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, timeoutMs) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, size_t(qMin(count - got.size(), int(sizeof buffer))));
        if (n <= 0)
            break;
        got.append(buffer, int(n));
    }
    return got;
}

// True only if a single write took all the bytes.
bool writeFd(int fd, const QByteArray &data)
{
    return ::write(fd, data.constData(), size_t(data.size())) == data.size();
}

// Bytes 0 to 255 in order, used to check that no value is translated or swallowed.
QByteArray everyByteValue()
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    return all;
}

const QString com1 = QStringLiteral("COM1");

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void open_missingPort_failsAtOnce_data();
    void open_missingPort_failsAtOnce();
    void open_byConstructor();
    void open_isExclusive();
    void open_onOpenObject_closesFirst();
    void open_setsRaw8N1_closeRestoresWhatItFound();
    void close_onClosedObject_returnsTrueSilently();
    void destructor_writesItsLines_data();
    void destructor_writesItsLines();

    void closedObject_refusesEverything();
    void timeouts_afterOpen();
    void setBaudRate_refusedRateStillReported();

    void read_returnsWhatArrivedAfterTimeout();
    void read_returnsAtOnceWhenAllIsIn();
    void transfers_everyByteValueUnchanged();

    void lostPort_reopenedByNameWithItsSettings();
    void lostPort_closedOnPurposeIsNoLongerWaitedFor();
    void lostPort_triesNeitherWaitNorProcessEvents();

private:
    std::unique_ptr<TestPrefix> prefix;
    std::unique_ptr<PseudoTerminal> pty;
};

void TestSerialPort::initTestCase()
{
    prefix = std::make_unique<TestPrefix>();
    QVERIFY(prefix->isValid());
}

void TestSerialPort::init()
{
    pty = std::make_unique<PseudoTerminal>();
    QVERIFY(pty->open());
    QVERIFY(pty->linkAsPort(com1));
}

void TestSerialPort::cleanup()
{
    pty.reset();
}

void TestSerialPort::open_missingPort_failsAtOnce_data()
{
    QTest::addColumn<QString>("portName");

    // Dangling entry, foreign device name and empty name are each expected to fail.
    QTest::newRow("entry linking to nothing") << QStringLiteral("COM7");
    QTest::newRow("not a port name") << QStringLiteral("LPT1");
    QTest::newRow("empty") << QString();
}

void TestSerialPort::open_missingPort_failsAtOnce()
{
    QFETCH(QString, portName);

    // How a site says "no COM7": an entry that links to nothing.
    const QString entry = platform::dosDevicesDir() + QStringLiteral("/com7");
    // Removes a leftover entry first, since QFile::link does not overwrite an existing one.
    QFile::remove(entry);
    QVERIFY(QFile::link(platform::dosDevicesDir() + QStringLiteral("/no-such-tty"), entry));

    SerialPort port;
    // The settle pause waits with events; a zero timer would fire during it.
    QTimer probe;
    probe.setSingleShot(true);
    QSignalSpy eventsRan(&probe, &QTimer::timeout);
    // A zero-interval timer fires as soon as events are processed. If it never fires, open did not
    // process events.
    probe.start(0);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!port.open(portName));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(eventsRan.count(), 0);
    // Under 80 ms: a missing port must fail without any settle pause.
    QVERIFY2(elapsed < 80, qPrintable(QString::number(elapsed)));
    QVERIFY(!port.isOpen());
    QVERIFY(port.name().isEmpty());
}

void TestSerialPort::open_byConstructor()
{
    SerialPort port(com1);
    QVERIFY(port.isOpen());
    QCOMPARE(port.name(), com1);
}

void TestSerialPort::open_isExclusive()
{
    SerialPort first;
    QVERIFY(first.open(com1));
    {
        SerialPort second;
        QVERIFY(!second.open(com1));
        QVERIFY(!second.isOpen());
        QVERIFY(second.name().isEmpty());
    }
    // The refused second user did not disturb the first.
    QCOMPARE(first.write("x", 1), 1);
    // The write from the first user still reaches the far end.
    QCOMPARE(readFd(pty->masterFd(), 1), QByteArray("x"));

    QVERIFY(first.close());
    SerialPort third;
    // After the first user closes, the port is free again.
    QVERIFY(third.open(com1));
}

void TestSerialPort::open_onOpenObject_closesFirst()
{
    SerialPort port;
    QVERIFY(port.open(com1));
    // Opening the already open port closes it and opens it again under the same name.
    QVERIFY(port.open(com1));
    QCOMPARE(port.name(), com1);

    // A failed reopen still closed the port it had, and released it.
    QVERIFY(!port.open(QStringLiteral("LPT1")));
    QVERIFY(!port.isOpen());
    QVERIFY(port.name().isEmpty());
    SerialPort other;
    // A second object can now open COM1, proving the failed reopen released it.
    QVERIFY(other.open(com1));
}

void TestSerialPort::open_setsRaw8N1_closeRestoresWhatItFound()
{
    // Termios calls on the master act on the slave's settings.
    const int line = pty->masterFd();
    termios found;
    QCOMPARE(tcgetattr(line, &found), 0);
    cfsetispeed(&found, B9600);
    cfsetospeed(&found, B9600);
    // Sets deliberately non-raw settings: 7 data bits, even parity, two stop bits and no CLOCAL,
    // plus CR/LF mapping, XON/XOFF and canonical echo. Open has to undo each of these.
    found.c_cflag = (found.c_cflag & ~(CSIZE | CLOCAL)) | CS7 | PARENB | CSTOPB;
    found.c_iflag |= ICRNL | IXON | IXOFF | INPCK;
    found.c_oflag |= OPOST | ONLCR;
    found.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
    found.c_cc[VMIN] = 1;
    found.c_cc[VTIME] = 5;
    QCOMPARE(tcsetattr(line, TCSANOW, &found), 0);
    // Re-reads the settings so the comparison later uses what the driver actually stored, not what
    // was requested.
    QCOMPARE(tcgetattr(line, &found), 0);

    SerialPort port;
    QVERIFY(port.open(com1));
    termios inUse;
    QCOMPARE(tcgetattr(line, &inUse), 0);
    // Open sets 115200 baud, 8 data bits without parity, one stop bit and no hardware flow
    // control. The receiver is enabled and modem lines are ignored. Input, output and local
    // processing are all off.
    QCOMPARE(cfgetospeed(&inUse), speed_t(B115200));
    QCOMPARE(pty->baudRate(), 115200);
    QCOMPARE(inUse.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(inUse.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(inUse.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    QCOMPARE(inUse.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | INPCK), tcflag_t(0));
    QCOMPARE(inUse.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(inUse.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), tcflag_t(0));

    QVERIFY(port.close());
    termios after;
    QCOMPARE(tcgetattr(line, &after), 0);
    // Close puts back exactly what open found: speeds, every flag word and the control characters.
    QCOMPARE(cfgetospeed(&after), speed_t(B9600));
    QCOMPARE(cfgetispeed(&after), speed_t(B9600));
    QCOMPARE(after.c_iflag, found.c_iflag);
    QCOMPARE(after.c_oflag, found.c_oflag);
    QCOMPARE(after.c_cflag, found.c_cflag);
    QCOMPARE(after.c_lflag, found.c_lflag);
    QVERIFY(std::memcmp(after.c_cc, found.c_cc, sizeof after.c_cc) == 0);
}

void TestSerialPort::close_onClosedObject_returnsTrueSilently()
{
    SerialPort never;
    SerialPort closedAgain;
    QVERIFY(closedAgain.open(com1));
    QVERIFY(closedAgain.close());

    StderrCapture capture;
    QVERIFY(capture.isCapturing());
    QVERIFY(never.close());
    QVERIFY(closedAgain.close());
    // A close on a never-opened or already closed object succeeds and writes nothing to stderr.
    QCOMPARE(capture.text(), QString());
}

void TestSerialPort::destructor_writesItsLines_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("lines");

    QTest::newRow("open") << true
                          << QStringLiteral("\n ~SerialPort() begin"
                                            "\n comport close before CloseHandle"
                                            "\n comport close after CloseHandle"
                                            "\n ~SerialPort() end");
    // The two lines about CloseHandle appear only when the destructor has an open port to close.
    QTest::newRow("closed") << false << QStringLiteral("\n ~SerialPort() begin\n ~SerialPort() end");
}

void TestSerialPort::destructor_writesItsLines()
{
    QFETCH(bool, open);
    QFETCH(QString, lines);

    auto port = std::make_unique<SerialPort>();
    if (open)
        QVERIFY(port->open(com1));
    StderrCapture capture;
    QVERIFY(capture.isCapturing());
    port.reset();
    QCOMPARE(capture.text(), lines);
}

void TestSerialPort::closedObject_refusesEverything()
{
    SerialPort port;
    QVERIFY(!port.setBaudRate(9600));
    QVERIFY(!port.setReadTimeout(50));
    QVERIFY(!port.setWriteTimeout(70));
    char buffer[4] = {};
    QCOMPARE(port.read(buffer, sizeof buffer), -1);
    QCOMPARE(port.write("abc", 3), -1);
    // Every call on a closed port fails: setters return false and read and write return -1.
    QVERIFY(!port.clearBuffers());

    // Open applies the members: the refused setters left them at their defaults.
    QVERIFY(port.open(com1));
    // The refused setters changed nothing: open applied the defaults of 115200 baud and 100 ms
    // timeouts.
    QCOMPARE(port.baudRate(), 115200);
    QCOMPARE(port.readTimeout(), 100);
    QCOMPARE(port.writeTimeout(), 100);
    QCOMPARE(pty->baudRate(), 115200);
}

void TestSerialPort::timeouts_afterOpen()
{
    SerialPort port;
    QVERIFY(port.open(com1));
    QVERIFY(port.setReadTimeout(50));
    QCOMPARE(port.readTimeout(), 50);
    // Each timeout setter changes only its own value.
    QCOMPARE(port.writeTimeout(), 100);
    QCOMPARE(port.baudRate(), 115200);

    QVERIFY(port.setWriteTimeout(70));
    QCOMPARE(port.writeTimeout(), 70);
    QCOMPARE(port.readTimeout(), 50);

    // Kept across a reopen: open applies the members.
    QVERIFY(port.open(com1));
    QCOMPARE(port.readTimeout(), 50);
    QCOMPARE(port.writeTimeout(), 70);
}

void TestSerialPort::setBaudRate_refusedRateStillReported()
{
    SerialPort port;
    QVERIFY(port.open(com1));
    QVERIFY(!port.setBaudRate(12345));
    // The rejected rate is still what baudRate() reports, while the line itself keeps 115200.
    QCOMPARE(port.baudRate(), 12345);
    QCOMPARE(pty->baudRate(), 115200); // the line kept its rate

    QVERIFY(port.setBaudRate(9600));
    QCOMPARE(port.baudRate(), 9600);
    QCOMPARE(pty->baudRate(), 9600);
}

void TestSerialPort::read_returnsWhatArrivedAfterTimeout()
{
    SerialPort port;
    QVERIFY(port.open(com1));
    // Long enough for the bytes to cross the pty on a loaded machine.
    QVERIFY(port.setReadTimeout(500));

    QVERIFY(writeFd(pty->masterFd(), QByteArray("\x01\x02\x03", 3)));
    char buffer[10] = {};
    // Only three bytes arrive, so the read returns them once the 500 ms timeout ends, not a full
    // buffer.
    QCOMPARE(port.read(buffer, sizeof buffer), 3);
    QCOMPARE(QByteArray(buffer, 3), QByteArray("\x01\x02\x03", 3));

    // With nothing left, a read returns 0 after the timeout rather than -1.
    QCOMPARE(port.read(buffer, sizeof buffer), 0);
}

void TestSerialPort::read_returnsAtOnceWhenAllIsIn()
{
    SerialPort port;
    QVERIFY(port.open(com1));
    QVERIFY(port.setReadTimeout(5000));

    QVERIFY(writeFd(pty->masterFd(), QByteArray("hello")));
    char buffer[5] = {};
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(port.read(buffer, sizeof buffer), 5);
    // The buffer fills at once, so the read must return long before its 5000 ms timeout.
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(QByteArray(buffer, 5), QByteArray("hello"));
}

void TestSerialPort::transfers_everyByteValueUnchanged()
{
    // Raw both ways: no CR/LF translation, no XON/XOFF, no signal or editing characters.
    const QByteArray all = everyByteValue();
    SerialPort port;
    QVERIFY(port.open(com1));
    QVERIFY(port.setReadTimeout(1000));

    QCOMPARE(port.write(all.constData(), quint16(all.size())), all.size());
    // Comparing as spaced hex shows exactly which byte differs when the test fails.
    QCOMPARE(readFd(pty->masterFd(), all.size()).toHex(' '), all.toHex(' '));

    QVERIFY(writeFd(pty->masterFd(), all));
    QByteArray received(all.size(), '\0');
    QCOMPARE(port.read(received.data(), quint16(received.size())), all.size());
    QCOMPARE(received.toHex(' '), all.toHex(' '));
    // Nothing was echoed back to the far end.
    QCOMPARE(readFd(pty->masterFd(), 1, 50), QByteArray());
}

void TestSerialPort::lostPort_reopenedByNameWithItsSettings()
{
    SerialPort port;
    QVERIFY(port.open(com1));
    QVERIFY(port.setReadTimeout(50));
    QVERIFY(port.setBaudRate(9600));
    QVERIFY(!port.isLost());
    // A healthy port is not due for a reopen.
    QVERIFY(!port.reopenIfDue());

    StderrCapture diagnostics;
    QVERIFY(diagnostics.isCapturing());
    pty->hangUp();
    // After the hang-up, the first write fails and marks the port lost.
    QCOMPARE(port.write("x", 1), -1);
    QVERIFY(port.isLost());
    QVERIFY(port.isOpen()); // the dead handle is kept until the first try

    // The port is missing (its entry links to nothing): the try drops the dead handle.
    QVERIFY(!port.reopenIfDue());
    QElapsedTimer sinceTry;
    sinceTry.start();
    QVERIFY(port.isLost());
    QVERIFY(!port.isOpen());
    QVERIFY(port.name().isEmpty());

    // COM1 exists again, but the next try waits for ReopenIntervalMs after the failed one.
    QVERIFY(pty->reopen());
    // Back already, but tried only once the interval has passed.
    const bool early = port.reopenIfDue();
    // Checked only within half the interval, so a slow machine cannot fail the test.
    if (sinceTry.elapsed() < SerialPort::ReopenIntervalMs / 2)
        QVERIFY(!early);
    // Polls until a try reopens the port, within five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(port.isOpen() || port.reopenIfDue(), 5000);
    QVERIFY(!port.isLost());
    QCOMPARE(port.name(), com1);
    QCOMPARE(port.readTimeout(), 50);
    // The reopened port carries the timeout and rate set before the loss, and applies that rate to
    // the line.
    QCOMPARE(port.baudRate(), 9600);
    QCOMPARE(pty->baudRate(), 9600);
    QCOMPARE(port.write("y", 1), 1);
    QCOMPARE(readFd(pty->masterFd(), 1), QByteArray("y"));
    // Exactly one line for the loss and one for the reopen, whatever number of tries came between.
    QCOMPARE(diagnostics.text(), QStringLiteral("SerialPort COM1: линия оборвана, порт будет открыт заново\n"
                                                "SerialPort COM1 открыт заново\n"));
}

void TestSerialPort::lostPort_closedOnPurposeIsNoLongerWaitedFor()
{
    SerialPort port;
    QVERIFY(port.open(com1));
    pty->hangUp();
    char byte;
    QCOMPARE(port.read(&byte, 1), -1);
    QVERIFY(port.isLost());
    QVERIFY(!port.reopenIfDue());

    QVERIFY(port.close());
    // Closing on purpose clears the lost state, so no further reopen tries are made.
    QVERIFY(!port.isLost());
    QVERIFY(pty->reopen());
    // Waits past the reopen interval so that a try would be due if the port were still waited for.
    QTest::qWait(SerialPort::ReopenIntervalMs + 100);
    QVERIFY(!port.reopenIfDue());
    QVERIFY(!port.isOpen());
}

void TestSerialPort::lostPort_triesNeitherWaitNorProcessEvents()
{
    // Not a tty: it opens, but its configuration fails, after which an open on
    // purpose waits with events before it lets go.
    QTemporaryFile notATty;
    QVERIFY(notATty.open());

    SerialPort port;
    QVERIFY(port.open(com1));
    pty->hangUp();
    QCOMPARE(port.write("x", 1), -1);
    const QString entry = platform::dosDevicesDir() + QStringLiteral("/com1");
    QVERIFY(QFile::remove(entry));
    // COM1 now links to a regular file, which opens but cannot be configured as a terminal.
    QVERIFY(QFile::link(notATty.fileName(), entry));

    QTimer probe;
    probe.setSingleShot(true);
    QSignalSpy eventsRan(&probe, &QTimer::timeout);
    probe.start(0);
    QVERIFY(!port.reopenIfDue());
    // The automatic try must not process events, unlike an open on purpose, so the zero timer
    // stays unfired.
    QCOMPARE(eventsRan.count(), 0);
    QVERIFY(port.isLost());
    QVERIFY(!port.isOpen());
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
