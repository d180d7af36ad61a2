#include "drivemap.h"
#include "pseudoterminal.h"
#include "serialline.h"
#include "testprefix.h"

#include <QtTest>

#include <memory>

#include <linux/serial.h>
#include <unistd.h>

using namespace platform;

// The serial line on termios: the RS-485 direction bits it asks of a driver, and what
// it makes of a line that hangs up, on a real pseudo-terminal linked as COM1.
class TestSerialLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rs485Flags_raiseRtsOnlyWhileSending_data();
    void rs485Flags_raiseRtsOnlyWhileSending();
    void rs485_lineWithoutItIsSkippedNotRefused();

    void hangUp_failsTransfersAtOnceAndIsKept_data();
    void hangUp_failsTransfersAtOnceAndIsKept();
    void hangUp_clearedByOpeningTheNewLine();

private:
    std::unique_ptr<TestPrefix> prefix;
    std::unique_ptr<PseudoTerminal> pty;
};

void TestSerialLine::init()
{
    prefix = std::make_unique<TestPrefix>();
    QVERIFY(prefix->isValid());
    pty = std::make_unique<PseudoTerminal>();
    QVERIFY(pty->open());
    QVERIFY(pty->linkAsPort(QStringLiteral("COM1")));
}

void TestSerialLine::cleanup()
{
    pty.reset();
    prefix.reset();
}

void TestSerialLine::rs485Flags_raiseRtsOnlyWhileSending_data()
{
    QTest::addColumn<quint32>("found");
    QTest::addColumn<bool>("rtsOnSend");
    QTest::addColumn<quint32>("expected");

    const quint32 on = SER_RS485_ENABLED;
    const quint32 during = SER_RS485_RTS_ON_SEND;
    const quint32 after = SER_RS485_RTS_AFTER_SEND;
    const quint32 rxDuringTx = SER_RS485_RX_DURING_TX;

    // Wanted while the port is ours: enabled, RTS up while sending, down after.
    QTest::newRow("off: switched on") << 0u << true << (on | during);
    QTest::newRow("active-low: after-send cleared") << (on | after) << true << (on | during);
    QTest::newRow("both set: after-send cleared") << (on | during | after) << true << (on | during);
    QTest::newRow("after-send while off: cleared") << after << true << (on | during);
    QTest::newRow("already so: unchanged") << (on | during) << true << (on | during);
    QTest::newRow("other bits kept") << (on | after | rxDuringTx) << true << (on | during | rxDuringTx);

    // Putting back what was found: the found flags, bit for bit.
    QTest::newRow("found off, put back") << 0u << false << 0u;
    QTest::newRow("found active-low, put back") << (on | after) << false << (on | after);
    QTest::newRow("found both set, put back") << (on | during | after) << false << (on | during | after);
    QTest::newRow("found after-send only, put back") << (after | rxDuringTx) << false << (after | rxDuringTx);
    // Asked to stop switching a line that raises RTS only while sending.
    QTest::newRow("switching stopped") << (on | during | rxDuringTx) << false << (during | rxDuringTx);
}

void TestSerialLine::rs485Flags_raiseRtsOnlyWhileSending()
{
    QFETCH(quint32, found);
    QFETCH(bool, rtsOnSend);
    QFETCH(quint32, expected);

    QCOMPARE(rs485Flags(found, rtsOnSend), expected);
    // Applying the result again changes nothing more.
    QCOMPARE(rs485Flags(expected, rtsOnSend), expected);
}

void TestSerialLine::rs485_lineWithoutItIsSkippedNotRefused()
{
    SerialLine line;
    QVERIFY(line.open(QStringLiteral("COM1")));
    LineSettings settings;
    QVERIFY(line.readSettings(settings));
    QVERIFY(settings.nativeRs485.isEmpty());
    QVERIFY(!settings.rtsOnSend);

    settings.baudRate = 115200;
    settings.rtsOnSend = true;
    QVERIFY(line.applySettings(settings));
    LineSettings after;
    QVERIFY(line.readSettings(after));
    QVERIFY(!after.rtsOnSend);
}

void TestSerialLine::hangUp_failsTransfersAtOnceAndIsKept_data()
{
    QTest::addColumn<bool>("writeFirst");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void TestSerialLine::hangUp_failsTransfersAtOnceAndIsKept()
{
    QFETCH(bool, writeFirst);
    SerialLine line;
    QVERIFY(line.open(QStringLiteral("COM1")));
    LineSettings settings;
    QVERIFY(line.readSettings(settings));
    settings.baudRate = 115200;
    settings.binary = true;
    settings.local = true;
    QVERIFY(line.applySettings(settings));
    // Long enough that a read waiting out its time-out cannot pass for one that failed.
    QVERIFY(line.applyTimeouts(LineTimeouts{5000, 5000}));

    char byte = 'x';
    QCOMPARE(line.write(&byte, 1), 1);
    QVERIFY(!line.isHungUp());

    pty->close(); // the far end goes: the line hangs up under the open handle

    QElapsedTimer clock;
    clock.start();
    if (writeFirst)
        QCOMPARE(line.write(&byte, 1), -1);
    else
        QCOMPARE(line.read(&byte, 1), -1);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(line.isHungUp());

    // Every later transfer fails the same way: the handle is dead for good.
    QCOMPARE(line.read(&byte, 1), -1);
    QCOMPARE(line.write(&byte, 1), -1);
    QVERIFY(line.isHungUp());
    QVERIFY(line.close());
}

void TestSerialLine::hangUp_clearedByOpeningTheNewLine()
{
    SerialLine line;
    QVERIFY(line.open(QStringLiteral("COM1")));
    pty->close();
    char byte = 'x';
    QCOMPARE(line.write(&byte, 1), -1);
    QVERIFY(line.isHungUp());

    // A new line under the same port name, as a replugged adapter or a restarted
    // simulator gives.
    QVERIFY(pty->open());
    QVERIFY(pty->linkAsPort(QStringLiteral("COM1")));
    QVERIFY(line.close());
    QVERIFY(line.open(QStringLiteral("COM1")));
    QVERIFY(!line.isHungUp());
    QCOMPARE(line.write(&byte, 1), 1);
}

QTEST_GUILESS_MAIN(TestSerialLine)
#include "tst_serialline.moc"
