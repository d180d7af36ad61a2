// Link threads against the simulated controller on a real pseudo-terminal.
#include "k730simulator.h"
#include "packetbuilders.h"
#include "serialport.h"
#include "simulatedport.h"
#include "stderrcapture.h"
#include "zelk21link.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

#include <unistd.h>

Q_DECLARE_METATYPE(K730Simulator::Fault)

namespace {

using Fault = K730Simulator::Fault;

// A request to the device at address 1 under the given addressing.
ZELK21DataPacket request(quint8 addressControl, quint8 code, quint8 index, bool write = false)
{
    ZELK21DataPacket packet = requestPacket(code, index, write);
    packet.address.addressControl = addressControl;
    return packet;
}

// The three port settings a link changes, by the name a data row gives.
int applySetting(SerialSchedule &link, const QString &setting, int value)
{
    // Any name other than the first two falls through to the write time-out; the rows from
    // portSettingRows give only the three names. The result is the link's status code: the tests
    // expect 1 when the port took the value, and -8 when the bus stayed taken.
    if (setting == QLatin1String("baud rate"))
        return link.setBaudRate(value);
    if (setting == QLatin1String("read time-out"))
        return link.setReadTimeout(value);
    return link.setWriteTimeout(value);
}

// Reads the value back from the shared port rather than from a link, so a test can tell whether
// the setter actually reached the port.
int settingOf(const SerialPort &port, const QString &setting)
{
    if (setting == QLatin1String("baud rate"))
        return port.baudRate();
    if (setting == QLatin1String("read time-out"))
        return port.readTimeout();
    return port.writeTimeout();
}

// Shared by both port-setting tests. The failure column is the tail of the message a link emits
// when it refuses the setting; only the lock-timeout test reads it.
void portSettingRows()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("failure");

    QTest::newRow("baud rate") << QStringLiteral("baud rate") << 9600
                               << QStringLiteral("Ошибка: невозможно установиьт скорость 9600 бит/с");
    QTest::newRow("read time-out")
        << QStringLiteral("read time-out") << 90
        << QStringLiteral("Ошибка: невозможно установиьт предельное время ожидания ответного сообщения (чтение из COM порта) 90 мс");
    QTest::newRow("write time-out")
        << QStringLiteral("write time-out") << 120
        << QStringLiteral("Ошибка: невозможно установиьт предельное время передачи сообщения (запись в COM порт) 120 мс");
}

// The read time-out of the tests that judge the bus lock time (twice the read time-out).
// A reply stream ends early only when the simulator's thread stalls for longer than
// this, which leaves a loaded machine room; and the lock time stays well inside the
// second that one reply collection may last, so the stream still holds the bus past it.
constexpr int LockJudgedReadTimeoutMs = 200;
// With 200 ms this is 400 ms. A 1500 ms endless stream is cut at about one second, so another link
// that waits the 400 ms still finds the bus taken.
constexpr int LockJudgedLockTimeMs = 2 * LockJudgedReadTimeoutMs;

} // namespace

// Each test gets a fresh SimulatedPort from init. All links share the static SerialSchedule state
// (busPhase, busBusy, lockTimeout), so cleanup checks that no test leaves the bus taken for the
// next one.
class TestLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneValidReply();
    void writeStoresAndConfirms();
    void silence_data();
    void silence();
    void serviceReplyWithBadChecksum();
    void noiseBeforeReply_data();
    void noiseBeforeReply();
    void strayHighByteDropsPartialReply();
    void garbageOnly_isReportedThenMissedAsSilence_data();
    void garbageOnly_isReportedThenMissedAsSilence();
    void neverCompletingStreamIsCutOff();
    void busHeldLongerThanLockTimeout();
    void readTimeoutSetsLockTimeoutOfEveryLink();
    void statusCodes_keepTheirValues_data();
    void statusCodes_keepTheirValues();
    void portSetting_waitsForAnotherLinksTransaction_data();
    void portSetting_waitsForAnotherLinksTransaction();
    void portSetting_busTakenPastLockTimeout_leavesPortAsItIs_data();
    void portSetting_busTakenPastLockTimeout_leavesPortAsItIs();
    void waitBusFree_endsWithTheTransactionAtMostTheLockTime_data();
    void waitBusFree_endsWithTheTransactionAtMostTheLockTime();
    void refusedWriteStillFreesBus();
    void hungUpPort_missedAtOnceUntilTheRelinkedLineAnswers();
    void slaveModeSendsNothing();
    void closedPortRefusesRequest();
    void manyLinksUnderRandomFaults();

private:
    // Waits until every link thread is done and its queued replies are delivered.
    void settle(std::initializer_list<ZELK21Link *> links);

    // Pointed to by XDG_DATA_HOME in initTestCase, so anything written under the user data
    // location goes into a directory removed with the test object.
    QTemporaryDir prefix;
    // Rebuilt for every test and reset in cleanup before the bus checks.
    std::unique_ptr<SimulatedPort> com1;
};

// Runs once, before any link is built, so that every link already sees the temporary data
// location.
void TestLink::initTestCase()
{
    QVERIFY(prefix.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(prefix.path()));
    // QSignalSpy and queued connections store signal arguments as QVariant, so the packet type
    // must be registered before any spy or link thread carries it.
    qRegisterMetaType<ZELK21DataPacket>("ZELK21DataPacket");
}

void TestLink::init()
{
    com1 = std::make_unique<SimulatedPort>();
    // failedStep names the setup step that did not work, so a broken pseudo-terminal shows up here
    // rather than as a later, vaguer failure.
    QVERIFY2(com1->isReady(), com1->failedStep());
}

void TestLink::cleanup()
{
    // The port and simulator go first. The checks that follow then catch a test whose link kept a
    // bus permit or left busBusy set, which would otherwise leak into the next test through the
    // static state.
    com1.reset();
    QCOMPARE(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits);
    QVERIFY(!SerialSchedule::busBusy);
}

// The comma expression calls waitStopped again on every poll until the thread reports it is no
// longer running; each link gets up to 5000 ms.
void TestLink::settle(std::initializer_list<ZELK21Link *> links)
{
    // An idle link thread lingers for the next request; waitStopped sends it off.
    for (ZELK21Link *link : links)
        QTRY_VERIFY_WITH_TIMEOUT((link->waitStopped(), !link->isRunning()), 5000);
    QCoreApplication::processEvents();
    // Once every listed link thread has ended, every bus permit must be back.
    QCOMPARE(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits);
}

void TestLink::oneValidReply()
{
    com1->simulator().setValue(1, 0x40, 0, {0xD2, 0x04, 0x00, 0x01});
    com1->simulator().setStatus(1, 0x02);
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);

    // 1 means only that the link took the request; the reply arrives later from the link's thread,
    // which is why settle comes before any check.
    QCOMPARE(link.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0)), qint8(1));
    settle({&link});

    QCOMPARE(replies.count(), 1);
    const auto reply = replies.at(0).at(0).value<ZELK21DataPacket>();
    // The second argument is 0 whenever nothing decoded (silence, garbage only, a refused write),
    // and 1 here. The third follows the addressing: 1 slot for plain Time, 2 once MD is added.
    QCOMPARE(replies.at(0).at(1).toUInt(), 1u);
    QCOMPARE(replies.at(0).at(2).toUInt(), 1u);
    QCOMPARE(reply.dataControl, quint8(0xC4));
    QCOMPARE(reply.ao, quint8(1));
    QCOMPARE(reply.code, quint8(0x40));
    QCOMPARE(reply.status, quint8(0x02));
    QCOMPARE(reply.value(), 123.4);
    QCOMPARE(reply.replyFlag, quint8(0));
    QCOMPARE(reply.expectedReplies, quint8(0));
    // The reply carries the request's address block as it went on the wire.
    QCOMPARE(reply.address.addressControl, quint8(0x88));
    QCOMPARE(reply.address.address0, quint8(1));
    // status() keeps the outcome of the last transaction; 1 is Success.
    QCOMPARE(link.status(), 1);
}

void TestLink::writeStoresAndConfirms()
{
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);
    ZELK21DataPacket write = request(ZELK21DestAddressPacket::Time, 0x90, 0x01, true);
    // Stores -1.5 into the write request; the test expects the simulator to confirm it with the
    // same value.
    write.setValue(-1.5, 1);

    QCOMPARE(link.sendCommandPacket(write), qint8(1));
    settle({&link});

    // The exact 18-byte frame the simulator recorded for the write. It is the same byte count that
    // the refused-write message names as correct.
    QCOMPARE(com1->simulator().frames().value(0).toHex(' '),
             QByteArray("88 01 00 00 00 65 c1 1f 00 10 01 00 71 7f 7f 01 39 5f"));
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(0).value<ZELK21DataPacket>().value(), -1.5);
}

void TestLink::silence_data()
{
    QTest::addColumn<quint8>("addressControl");
    QTest::addColumn<quint8>("dataControl");
    QTest::addColumn<quint8>("code");
    QTest::addColumn<quint8>("status");

    // Each row gives the dataControl, code and status the link is expected to put into the
    // no-answer reply. With SubL added, the code and status differ from the 0x40 request, which
    // shows that the link fills these fields by addressing.
    QTest::newRow("plain request") << quint8(ZELK21DestAddressPacket::Time) << quint8(0xC4) << quint8(0x40)
                                   << quint8(0x80);
    QTest::newRow("path request") << quint8(ZELK21DestAddressPacket::Time | ZELK21DestAddressPacket::SubL)
                                  << quint8(0xE4) << quint8(0x1E) << quint8(0);
}

void TestLink::silence()
{
    QFETCH(quint8, addressControl);
    QFETCH(quint8, dataControl);
    QFETCH(quint8, code);
    QFETCH(quint8, status);
    // The simulator gets the request but never answers, yet the link must still emit exactly one
    // reply signal.
    com1->simulator().setSilent(true);
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);

    QCOMPARE(link.sendCommandPacket(request(addressControl, 0x40, 0x03)), qint8(1));
    settle({&link});

    QCOMPARE(replies.count(), 1);
    const auto reply = replies.at(0).at(0).value<ZELK21DataPacket>();
    QCOMPARE(replies.at(0).at(1).toUInt(), 0u);
    QCOMPARE(reply.replyFlag, quint8(ZELK21DataPacket::NoAnswerReply));
    QCOMPARE(reply.dataControl, dataControl);
    QCOMPARE(reply.code, code);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.ao, quint8(1));
    // A no-answer reply carries a zero raw value, so it cannot be mistaken for a read of 0 with
    // another flag.
    QCOMPARE(reply.rawValue(), 0u);
}

void TestLink::serviceReplyWithBadChecksum()
{
    // With MD addressing there are two reply slots; this fault spoils the service packet's
    // checksum. The test expects the data reply still to be counted (2 of 2), plus one stderr
    // diagnostic and one message.
    com1->simulator().injectFault(Fault::BadServicePacket);
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);
    QSignalSpy messages(&link, &ZELK21Link::hasSysMes);
    // Created before the request, so that it also takes what the link's thread writes to stderr
    // while the transaction runs; it lives to the end of the test.
    StderrCapture diagnostics;

    QCOMPARE(link.sendCommandPacket(request(ZELK21DestAddressPacket::Time | ZELK21DestAddressPacket::MD, 0x40, 0)),
             qint8(1));
    settle({&link});

    QVERIFY(diagnostics.text().contains(
        QStringLiteral("ZELK21Link Ошибка -4 дешифрования пакета, номер пакета 0\n")));
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.at(0).at(0).toString().endsWith(QStringLiteral(") Ошибка: неверная контрольная сумма\n")));
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(1).toUInt(), 2u);
    QCOMPARE(replies.at(0).at(2).toUInt(), 2u);
}

void TestLink::noiseBeforeReply_data()
{
    QTest::addColumn<Fault>("fault");
    // Both kinds of bytes ahead of the real reply must be skipped, leaving the reply with value 7
    // decoded and counted as 1.
    QTest::newRow("garbage") << Fault::GarbageBefore;
    QTest::newRow("echoed request") << Fault::EchoRequest;
}

void TestLink::noiseBeforeReply()
{
    QFETCH(Fault, fault);
    com1->simulator().setValue(1, 0x21, 0x02, {7, 0, 0, 0});
    com1->simulator().injectFault(fault);
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);

    link.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x21, 0x02));
    settle({&link});

    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(1).toUInt(), 1u);
    QCOMPARE(replies.at(0).at(0).value<ZELK21DataPacket>().value(), 7.0);
}

void TestLink::strayHighByteDropsPartialReply()
{
    com1->simulator().setValue(1, 0x21, 0x02, {9, 0, 0, 0});
    // The reply is broken by a stray high byte. The link must drop the partial packet, still
    // decode the full reply with value 9, and emit no message for the dropped part.
    com1->simulator().injectFault(Fault::BrokenReply);
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);
    QSignalSpy messages(&link, &ZELK21Link::hasSysMes);

    link.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x21, 0x02));
    settle({&link});

    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(1).toUInt(), 1u);
    QCOMPARE(replies.at(0).at(0).value<ZELK21DataPacket>().value(), 9.0);
    QCOMPARE(messages.count(), 0);
}

void TestLink::garbageOnly_isReportedThenMissedAsSilence_data()
{
    QTest::addColumn<quint8>("addressControl");
    QTest::addColumn<int>("replySlots");
    QTest::newRow("one reply expected") << quint8(ZELK21DestAddressPacket::Time) << 1;
    QTest::newRow("service packet and reply expected")
        << quint8(ZELK21DestAddressPacket::Time | ZELK21DestAddressPacket::MD) << 2;
}

// Slots that start like replies but never decode: each is reported, and the request
// ends as a silence does, with the no-answer reply.
void TestLink::garbageOnly_isReportedThenMissedAsSilence()
{
    QFETCH(quint8, addressControl);
    QFETCH(int, replySlots);
    // Every reply slot receives bytes that never decode.
    com1->simulator().setGarbageOnly(true);
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);
    QSignalSpy messages(&link, &ZELK21Link::hasSysMes);

    // Three rounds show that each request repeats the pattern and the link is not left stuck.
    // Messages pile up per slot: for the MD row, 2, 4 and then 6.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(link.sendCommandPacket(request(addressControl, 0x40, quint8(i))), qint8(1));
        settle({&link});
        QCOMPARE(replies.count(), i + 1);
        const auto reply = replies.at(i).at(0).value<ZELK21DataPacket>();
        QCOMPARE(replies.at(i).at(1).toUInt(), 0u);
        QCOMPARE(replies.at(i).at(2).toUInt(), quint32(replySlots));
        QCOMPARE(reply.replyFlag, quint8(ZELK21DataPacket::NoAnswerReply));
        QCOMPARE(reply.code, quint8(0x40));
        QCOMPARE(reply.index, quint8(i));
        QCOMPARE(messages.count(), (i + 1) * replySlots);
    }
    for (const QList<QVariant> &message : qAsConst(messages))
        QVERIFY(message.at(0).toString().endsWith(QStringLiteral(") Ошибка: неверная контрольная сумма\n")));
    // One request per call reached the simulator, so the link sent no retries of its own.
    QCOMPARE(com1->simulator().requestCount(), quint64(3));
}

void TestLink::neverCompletingStreamIsCutOff()
{
    com1->simulator().setStreamMs(3000);
    com1->simulator().injectFault(Fault::EndlessStream);
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);

    link.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0));
    // The stream would last three seconds; the collection gives up after one.
    QVERIFY(replies.wait(2500));
    settle({&link});
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(1).toUInt(), 0u);
}

void TestLink::busHeldLongerThanLockTimeout()
{
    com1->simulator().setStreamMs(1500);
    com1->simulator().injectFault(Fault::EndlessStream);
    // Set before the links are built. The test then expects the shared lock time to be 2 × 200 =
    // 400 ms.
    QVERIFY(com1->port()->setReadTimeout(LockJudgedReadTimeoutMs));
    ZELK21Link holder(com1->port());
    ZELK21Link other(com1->port());
    QCOMPARE(SerialSchedule::lockTimeout, quint16(LockJudgedLockTimeMs));
    QSignalSpy messages(&other, &ZELK21Link::hasSysMes);
    QSignalSpy otherReplies(&other, &ZELK21Link::replyPacketReceived);

    QCOMPARE(holder.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0)), qint8(1));
    // Returns at once to this thread with -8. The other link waited the 400 ms lock time, while
    // the holder's stream kept the bus for about a second.
    QCOMPARE(other.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 1)), qint8(-8));

    QCOMPARE(other.status(), -8);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.at(0).at(0).toString().endsWith(
                 QStringLiteral(") Ошибка: таймаут записи в порт %1 мс\n").arg(LockJudgedLockTimeMs)),
             qPrintable(messages.at(0).at(0).toString()));
    settle({&holder, &other});
    // A request refused at hand-over gets no reply signal; by contrast, a request accepted and
    // then failing on write still gets its no-answer reply.
    QCOMPARE(otherReplies.count(), 0);
}

void TestLink::readTimeoutSetsLockTimeoutOfEveryLink()
{
    com1->port()->setReadTimeout(50);
    ZELK21Link first(com1->port());
    ZELK21Link second(com1->port());
    // 2 × 50 = 100 ms for the lock time; stopTimeout stays at 200 and does not follow the read
    // time-out.
    QCOMPARE(SerialSchedule::lockTimeout, quint16(100));
    QCOMPARE(SerialSchedule::stopTimeout, quint16(200));
    QSignalSpy messages(&second, &ZELK21Link::hasSysMes);

    // Changing the setting through one link changes the shared port. The first link therefore
    // reads 70 back, and the static lock time becomes 2 × 70 = 140; only the link that made the
    // change emits the message.
    QCOMPARE(second.setReadTimeout(70), 1);

    QCOMPARE(SerialSchedule::lockTimeout, quint16(140));
    QCOMPARE(SerialSchedule::stopTimeout, quint16(200));
    QCOMPARE(first.readTimeout(), 70);
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.at(0).at(0).toString().contains(
        QStringLiteral("Установлено предельное время ожидания ответного сообщения (чтение из COM порта) 70 мс")));
}

// Pins the numeric values of the status codes, because callers and other tests compare against the
// raw numbers; BusFree equals the full permit count.
void TestLink::statusCodes_keepTheirValues_data()
{
    QTest::addColumn<int>("named");
    QTest::addColumn<int>("value");

    QTest::newRow("success") << int(SerialSchedule::Success) << 1;
    QTest::newRow("port not open") << int(SerialSchedule::PortNotOpen) << -3;
    QTest::newRow("baud rate refused") << int(SerialSchedule::BaudRateRefused) << -4;
    QTest::newRow("not sent") << int(SerialSchedule::NotSent) << -5;
    QTest::newRow("bus not free") << int(SerialSchedule::BusNotFree) << -8;
    QTest::newRow("write time-out refused") << int(SerialSchedule::WriteTimeoutRefused) << -9;
    QTest::newRow("read time-out refused") << int(SerialSchedule::ReadTimeoutRefused) << -10;
    QTest::newRow("port unusable") << int(SerialSchedule::PortUnusable) << -11;
    QTest::newRow("bus free") << int(SerialSchedule::BusFree) << SerialSchedule::BusPermits;
}

void TestLink::statusCodes_keepTheirValues()
{
    QFETCH(int, named);
    QFETCH(int, value);
    QCOMPARE(named, value);
}

void TestLink::portSetting_waitsForAnotherLinksTransaction_data()
{
    portSettingRows();
}

void TestLink::portSetting_waitsForAnotherLinksTransaction()
{
    QFETCH(QString, setting);
    QFETCH(int, value);
    // The reply comes well within the read time-out, after the setter has been called.
    com1->simulator().setValue(1, 0x40, 0, {7, 0, 0, 0});
    // With the reply held back for a third of the read time-out, the holder's transaction is still
    // on the bus when the setter runs.
    com1->simulator().setLateReplyMs(SimulatedPort::RoomyReadTimeoutMs / 3);
    com1->simulator().injectFault(Fault::LateReply);
    ZELK21Link holder(com1->port());
    ZELK21Link setter(com1->port());
    // Generous, so that a loaded machine still shows the wait and not the give-up.
    SerialSchedule::lockTimeout = 5000;
    // Atomic because it is written in the holder's thread through the direct connection and read
    // in the test thread.
    std::atomic<bool> transactionEnded{false};
    // Direct: noted in the holder's thread before its transaction frees the bus.
    connect(&holder, &ZELK21Link::replyPacketReceived, &holder, [&] { transactionEnded = true; },
            Qt::DirectConnection);
    QSignalSpy replies(&holder, &ZELK21Link::replyPacketReceived);

    QCOMPARE(holder.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0)), qint8(1));
    // Blocks until the holder's transaction frees the bus, then applies the value and returns 1.
    QCOMPARE(applySetting(setter, setting, value), 1);

    // If the flag is still false, the setter got the bus before the holder's reply was handled.
    QVERIFY2(transactionEnded, "the port was set while the other link's transaction was on the bus");
    QCOMPARE(settingOf(*com1->port(), setting), value);
    settle({&holder, &setter});
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(1).toUInt(), 1u);
    QCOMPARE(replies.at(0).at(0).value<ZELK21DataPacket>().value(), 7.0);
}

void TestLink::portSetting_busTakenPastLockTimeout_leavesPortAsItIs_data()
{
    portSettingRows();
}

void TestLink::portSetting_busTakenPastLockTimeout_leavesPortAsItIs()
{
    QFETCH(QString, setting);
    QFETCH(int, value);
    QFETCH(QString, failure);
    // The other link's collection runs for a second, past the bus lock time.
    com1->simulator().setStreamMs(1500);
    com1->simulator().injectFault(Fault::EndlessStream);
    QVERIFY(com1->port()->setReadTimeout(LockJudgedReadTimeoutMs));
    ZELK21Link holder(com1->port());
    ZELK21Link setter(com1->port());
    QCOMPARE(SerialSchedule::lockTimeout, quint16(LockJudgedLockTimeMs));
    // Taken before the attempt, to prove afterwards that the refused setting left the port
    // untouched.
    const int before = settingOf(*com1->port(), setting);
    QSignalSpy messages(&setter, &ZELK21Link::hasSysMes);

    QCOMPARE(holder.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0)), qint8(1));
    QString diagnostics;
    {
        // Scoped to the setting call alone, so the diagnostics hold only what the refused setter
        // wrote.
        StderrCapture capture;
        // After waiting the 400 ms lock time against the holder's one-second stream, the setter
        // gives up with -8 (BusNotFree).
        QCOMPARE(applySetting(setter, setting, value), -8);
        diagnostics = capture.text();
    }

    QCOMPARE(setter.status(), -8);
    QCOMPARE(settingOf(*com1->port(), setting), before);
    // Even the read time-out row leaves the lock time at 400, because the refused setting derived
    // nothing new.
    QCOMPARE(SerialSchedule::lockTimeout, quint16(LockJudgedLockTimeMs));
    QCOMPARE(messages.count(), 1);
    // The failure text from the data row must close the message, after a space.
    QVERIFY2(messages.at(0).at(0).toString().endsWith(u' ' + failure + u'\n'),
             qPrintable(messages.at(0).at(0).toString()));
    QVERIFY2(diagnostics.contains(QStringLiteral("SerialSchedule Ошибка: шина не освободилась за %1 мс, "
                                                 "настройки порта не изменены\n")
                                      .arg(LockJudgedLockTimeMs)),
             qPrintable(diagnostics));
    settle({&holder, &setter});
}

void TestLink::waitBusFree_endsWithTheTransactionAtMostTheLockTime_data()
{
    QTest::addColumn<bool>("endlessStream");
    QTest::newRow("late reply within the lock time") << false;
    QTest::newRow("reply stream past the lock time") << true;
}

// Another link's transaction is on the bus: the wait ends when it has ended, or gives
// up at the lock time while it goes on.
void TestLink::waitBusFree_endsWithTheTransactionAtMostTheLockTime()
{
    QFETCH(bool, endlessStream);
    // The two rows put the holder's transaction either inside the lock time (a late reply) or past
    // it (a stream of up to a second against 400 ms).
    if (endlessStream) {
        // The collection runs for a second, past the bus lock time.
        com1->simulator().setStreamMs(1500);
        com1->simulator().injectFault(Fault::EndlessStream);
        QVERIFY(com1->port()->setReadTimeout(LockJudgedReadTimeoutMs));
    } else {
        com1->simulator().setLateReplyMs(SimulatedPort::RoomyReadTimeoutMs / 3);
        com1->simulator().injectFault(Fault::LateReply);
    }
    ZELK21Link holder(com1->port());
    ZELK21Link waiter(com1->port());
    std::atomic<bool> transactionEnded{false};
    // Direct: noted in the holder's thread before its transaction frees the bus.
    connect(&holder, &ZELK21Link::replyPacketReceived, &holder, [&] { transactionEnded = true; },
            Qt::DirectConnection);

    QCOMPARE(holder.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0)), qint8(1));
    // true when the holder's transaction ended within the lock time; false when the wait gave up
    // while the stream still held the bus.
    QCOMPARE(waiter.waitBusFree(), !endlessStream);

    QCOMPARE(bool(transactionEnded), !endlessStream);
    if (!endlessStream)
        QCOMPARE(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits);
    settle({&holder, &waiter});
}

void TestLink::refusedWriteStillFreesBus()
{
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);
    QSignalSpy messages(&link, &ZELK21Link::hasSysMes);
    // With the far end gone the port refuses every write.
    com1->simulator().stop();

    // The request is still accepted. The failure shows only afterwards, as status -5 (NotSent), a
    // message, and a no-answer reply, so the bus is released as after any transaction.
    QCOMPARE(link.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0)), qint8(1));
    settle({&link});

    QCOMPARE(link.status(), -5);
    QCOMPARE(messages.count(), 1);
    // The write returned -1 where the 18-byte frame was due.
    QVERIFY(messages.at(0).at(0).toString().endsWith(QStringLiteral(") Ошибка: послано -1 байт (корректно 18 байт)\n")));
    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(1).toUInt(), 0u);
    QCOMPARE(replies.at(0).at(0).value<ZELK21DataPacket>().replyFlag, quint8(ZELK21DataPacket::NoAnswerReply));
}

void TestLink::hungUpPort_missedAtOnceUntilTheRelinkedLineAnswers()
{
    com1->simulator().setValue(1, 0x40, 0, {7, 0, 0, 0});
    ZELK21Link link(com1->port());
    QSignalSpy replies(&link, &ZELK21Link::replyPacketReceived);
    QSignalSpy messages(&link, &ZELK21Link::hasSysMes);
    const ZELK21DataPacket read = request(ZELK21DestAddressPacket::Time, 0x40, 0);
    const auto lastReply = [&replies] { return replies.last().at(0).value<ZELK21DataPacket>(); };

    com1->simulator().hangUp();
    // The write finds the line gone.
    QCOMPARE(link.sendCommandPacket(read), qint8(1));
    settle({&link});
    QCOMPARE(replies.count(), 1);
    QCOMPARE(lastReply().replyFlag, quint8(ZELK21DataPacket::NoAnswerReply));
    QVERIFY(messages.last().at(0).toString().endsWith(QStringLiteral(") Ошибка: послано -1 байт (корректно 18 байт)\n")));
    // The failed write marks the port as lost.
    QVERIFY(com1->port()->isLost());

    // Lost, and the port is missing: the request is taken and missed at once.
    QCOMPARE(link.sendCommandPacket(read), qint8(1));
    settle({&link});
    QCOMPARE(replies.count(), 2);
    QCOMPARE(lastReply().replyFlag, quint8(ZELK21DataPacket::NoAnswerReply));
    // -11 is PortUnusable. Together with the closed port, this shows the link missed the request
    // without waiting on the line.
    QCOMPARE(link.status(), -11);
    QVERIFY(messages.last().at(0).toString().endsWith(QStringLiteral(") Ошибка: порт не открыт\n")));
    QVERIFY(com1->port()->isLost());
    QVERIFY(!com1->port()->isOpen());

    // A new line under COM1: the requests that keep coming open it again.
    QVERIFY(com1->simulator().restartOnNewLine());
    const quint64 before = com1->simulator().requestCount();
    bool answered = false;
    // Each attempt is itself a request that may reopen the port. The loop stops at the first
    // decoded reply, allowing up to 100 tries spaced 100 ms apart.
    for (int tries = 0; tries < 100 && !answered; ++tries) {
        QCOMPARE(link.sendCommandPacket(read), qint8(1));
        settle({&link});
        answered = lastReply().replyFlag == ZELK21DataPacket::DecodedReply;
        if (!answered)
            QTest::qWait(100);
    }
    QVERIFY(answered);
    QCOMPARE(lastReply().value(), 7.0);
    // Requests reached the simulator again over the new line.
    QVERIFY(com1->simulator().requestCount() > before);
    QVERIFY(com1->port()->isOpen());
    QVERIFY(!com1->port()->isLost());
    QCOMPARE(link.status(), 1);
}

void TestLink::slaveModeSendsNothing()
{
    ZELK21Link link(com1->port());
    QSignalSpy messages(&link, &ZELK21Link::hasSysMes);
    QSignalSpy master(&link, &ZELK21Link::linkMaster);
    // In SLAVE mode both send paths refuse: sendCommandPacket returns 0 rather than an error code,
    // and sendPacket returns -5.
    link.setMode(SerialSchedule::SLAVE);

    QCOMPARE(link.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0)), qint8(0));
    // A zeroed frame is enough here, because the refusal comes before anything is written.
    const quint8 frame[ZELK21DataPacket::FrameSize] = {};
    QCOMPARE(link.sendPacket(sizeof frame, frame, 12, 1), -5);

    // Exactly one linkMaster signal, carrying false.
    QCOMPARE(master.count(), 1);
    QCOMPARE(master.at(0).at(0).toBool(), false);
    // A single message for the two refused sends.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.at(0).at(0).toString().endsWith(QStringLiteral(") Ошибка: невозможно отослать команду, режим SLAVE\n")));
    // Gives any stray write time to reach the simulator before the count is checked.
    QTest::qWait(50);
    QCOMPARE(com1->simulator().requestCount(), quint64(0));
}

void TestLink::closedPortRefusesRequest()
{
    // A default-built port that was never opened. The refusal is synchronous with -3, so no link
    // thread starts and no settle is needed.
    SerialPort closed;
    ZELK21Link link(&closed);
    QSignalSpy messages(&link, &ZELK21Link::hasSysMes);

    QCOMPARE(link.sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, 0)), qint8(-3));
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.at(0).at(0).toString().endsWith(QStringLiteral(") Ошибка: порт не открыт\n")));
}

void TestLink::manyLinksUnderRandomFaults()
{
    // Short, so that the silences among the requests pass in seconds; far beyond the
    // longest delay, so that a reply misses its collection only when the simulator's
    // thread stalls for most of the read time-out.
    com1->port()->setReadTimeout(50);
    K730Simulator::RandomFaults faults;
    faults.dropRate = 0.05;
    faults.garbleRate = 0.05;
    faults.delayRate = 0.2;
    faults.maxDelayMs = 4;
    // The fixed seed makes the simulator's fault pattern the same on every run: 5% dropped, 5%
    // garbled, 20% delayed by up to 4 ms.
    faults.seed = 7;
    com1->simulator().setRandomFaults(faults);

    // Three links on one port, all competing for the bus.
    ZELK21Link a(com1->port()), b(com1->port()), c(com1->port());
    ZELK21Link *links[] = {&a, &b, &c};
    // Every request the bus took ends in exactly one reply signal: a reply, or the
    // no-answer reply after a silence or a damaged reply (which is also reported: any
    // link message but a refused hand-over).
    int outcomes = 0;
    int decodeErrors = 0;
    for (ZELK21Link *link : links) {
        // The receiver lives in the test thread, so signals from the link threads are queued and
        // counted when events are processed.
        connect(link, &ZELK21Link::replyPacketReceived, this, [&outcomes] { ++outcomes; });
        connect(link, &ZELK21Link::hasSysMes, this, [&](const QString &text) {
            // Messages for a refused hand-over report a write timeout and come with -8 rather than
            // a reply, so they are left out of the decode-error count.
            if (!text.contains(QStringLiteral("таймаут записи в порт")))
                ++decodeErrors;
        });
    }

    const int total = 3000;
    int accepted = 0;
    for (int i = 0; i < total; ++i) {
        // The requests cycle through the links, so consecutive requests usually overlap on the
        // bus; the index runs 0 to 99.
        const int result = links[i % 3]->sendCommandPacket(request(ZELK21DestAddressPacket::Time, 0x40, quint8(i % 100)));
        // Under contention the only allowed outcomes are accepted (1) and bus not free (-8).
        QVERIFY2(result == 1 || result == -8, qPrintable(QString::number(result)));
        accepted += result == 1;
        // Drains the queued reply and message signals as the loop runs, so the counters stay
        // current.
        QCoreApplication::processEvents();
    }
    settle({&a, &b, &c});

    // More than 1500 of the 3000 requests must get the bus.
    QVERIFY(accepted > total / 2);
    QCOMPARE(outcomes, accepted);
    // With 5% of replies garbled, at least one decode error must show up in 3000 requests.
    QVERIFY(decodeErrors > 0);
    // On a starved machine a delayed reply can come after its collection ended; the
    // next transaction's purge then also drops the following request before the
    // simulator has read it. So the simulator may have seen fewer, never more.
    QVERIFY(com1->simulator().requestCount() <= quint64(accepted));
    // At least 90% of accepted requests must reach the simulator; for example, 2000 accepted needs
    // more than 1800 seen.
    QVERIFY(com1->simulator().requestCount() > quint64(accepted) * 9 / 10);
    // After settle no link may still mark the bus busy, even after dropped and cut-short
    // transactions.
    QVERIFY(!SerialSchedule::busBusy);
}

// Runs the tests under QCoreApplication with no GUI. The moc include that follows is needed
// because TestLink declares Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
