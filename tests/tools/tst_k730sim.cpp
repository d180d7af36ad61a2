// The simulated K730 seen through a real link on a pseudo-terminal: its command table,
// its status byte and work phases, and its dosing cycle.
#include "k730simulator.h"
#include "packetbuilders.h"
#include "serialport.h"
#include "simulatedport.h"
#include "zelk21link.h"

#include "drivemap.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Doser = K730Doser;
namespace Codes = K730Codes;

// Fixed-point values carry their decimals; -1 stands for a raw integer.
constexpr int Raw = -1;
// The dose weight of a fresh controller, in its default three weight decimals; the fresh values
// and the recoding tests below check against it.
constexpr double DoseWeight = 12.5;
// 12.5 kept with three decimals: 12.5 × 1000 = 12500, the amount each counted dose adds to the
// shift and all-time weights.
constexpr qint64 DoseWeightRaw = 12500;  // in the three totals decimals
constexpr qint64 AllDosesAtStart = 12480;
constexpr qint64 AllWeightAtStart = 156000000;
// The status byte a fresh, resting controller gives with every reply: its last task finished, in
// automatic mode, hopper empty, with no Working or Error bit.
constexpr quint8 Idle = Doser::TaskFinished | Doser::Automatic | Doser::HopperEmpty;

// Builds a request with its third argument set to true, as every write in these tests does. With
// Raw, the value is truncated to a qint32 and sent as a plain integer. Otherwise it goes as fixed
// point with the given decimals, so 7.5 with 1 decimal carries the digits 75 and the decimals byte
// 1.
ZELK21DataPacket write(quint8 code, quint8 index, double value, int decimals)
{
    return requestPacket(code, index, true,
                         decimals == Raw ? raw(qint32(value)) : fixedPointOf(value, quint8(decimals)));
}

// With Raw, only the integer is compared, as a qint32, so sign and width match the request side.
// Otherwise the decimals byte data3 must match as well as the decoded value, so 12.5 sent with 3
// decimals fails against 12.5 read back with 1.
void compareValue(const ZELK21DataPacket &reply, double value, int decimals)
{
    if (decimals == Raw) {
        // The raw value is narrowed to qint32 on both sides, so -1 and 0xFFFFFFFF compare equal.
        QCOMPARE(qint32(reply.rawValue()), qint32(value));
    } else {
        QCOMPARE(int(reply.data3), decimals);
        QCOMPARE(reply.value(), value);
    }
}

} // namespace

class TestK730Sim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCommandAnswers();
    void freshControllerValues_data();
    void freshControllerValues();
    void writeStoresAndConfirms_data();
    void writeStoresAndConfirms();
    void weightDecimalsRecodeWeights_data();
    void weightDecimalsRecodeWeights();
    void testModeIsHandMode();
    void startDosesUntilStopped();
    void startDosingFromOutside();
    void fillAndUnloadByHand();
    void errorHoldsUntilReset();
    void shiftResetKeepsAllTimeTotals();
    void hangUpThenNewLine_underTheSameEntryKeepingTheController();
    void garbageOnly_actsButNeverAnswersReadably();
    void framesKeptOnlyWhenAsked();

private:
    // Sends one request and takes the controller's own reply to it.
    bool exchange(const ZELK21DataPacket &request, ZELK21DataPacket &reply);
    // The raw value of a read, -1 when no reply came.
    qint64 readRaw(quint8 code, quint8 index);

    // Holds the data prefix for the whole run. Every test function's simulated port links COM1
    // under this folder.
    QTemporaryDir prefix;
    // A new simulated K730 for every test function, made in init, so each test starts from the
    // fresh controller values and keeps none of the doses, writes or errors of the one before.
    std::unique_ptr<SimulatedPort> com1;
    // Owned here and deleted in cleanup before com1 is reset. It stays null when init fails before
    // making it.
    ZELK21Link *link = nullptr;
    // Filled only when the event loop runs, such as inside QTest::qWaitFor, because the connection
    // in init is queued.
    QList<ZELK21DataPacket> replies;
};

void TestK730Sim::initTestCase()
{
    QVERIFY(prefix.isValid());
    // Set before any SimulatedPort exists, so each COM1 entry lands in the temporary folder and
    // never among the user's real port entries.
    qputenv("XDG_DATA_HOME", QFile::encodeName(prefix.path()));
}

void TestK730Sim::init()
{
    // The K730 model rather than the command store that SimulatedPort uses by default. Only this
    // model has the doser, status byte and totals these tests check.
    com1 = std::make_unique<SimulatedPort>(K730Simulator::Model::K730);
    // On failure, QVERIFY2 returns from init with the failed step as its message. link is then
    // still null, which cleanup allows for.
    QVERIFY2(com1->isReady(), com1->failedStep());
    link = new ZELK21Link(com1->port());
    replies.clear();
    // Queued, so the reply is added by the test thread's event loop rather than on the thread that
    // emits it. exchange therefore has to wait in qWaitFor to see it.
    connect(link, &ZELK21Link::replyPacketReceived, this,
            [this](const ZELK21DataPacket &reply) { replies.append(reply); }, Qt::QueuedConnection);
}

void TestK730Sim::cleanup()
{
    // An idle link thread lingers for the next request; waitStopped sends it off. There
    // is no link when the set-up failed before making it.
    if (link)
        QTRY_VERIFY_WITH_TIMEOUT((link->waitStopped(), !link->isRunning()), 5000);
    // The link goes before com1, because the SerialPort it uses belongs to com1 and must not be
    // destroyed while the link still holds it.
    delete link;
    link = nullptr;
    com1.reset();
}

bool TestK730Sim::exchange(const ZELK21DataPacket &request, ZELK21DataPacket &reply)
{
    // Clearing first drops any late reply from an earlier request, so only a reply to this request
    // counts.
    replies.clear();
    // A send that does not return 1, or no reply within five seconds, counts as failure without
    // touching reply.
    if (link->sendCommandPacket(request) != 1 || !QTest::qWaitFor([this] { return !replies.isEmpty(); }, 5000))
        return false;
    // The reply is kept even when the checks below fail, so a caller can still look at its flag,
    // as garbageOnly_actsButNeverAnswersReadably does.
    reply = replies.takeFirst();
    // A decoded reply carrying another code or index is not this request's answer and fails the
    // exchange.
    return reply.replyFlag == ZELK21DataPacket::DecodedReply && reply.code == request.code
        && reply.index == request.index;
}

qint64 TestK730Sim::readRaw(quint8 code, quint8 index)
{
    ZELK21DataPacket reply;
    // The raw value is sign-extended from 32 bits. A failed exchange gives -1, which a controller
    // value of -1 would also give.
    return exchange(requestPacket(code, index), reply) ? qint64(qint32(reply.rawValue())) : -1;
}

void TestK730Sim::everyCommandAnswers()
{
    // What the panel's full read of the controller gets: a reply to each command, fixed
    // point with the decimals of its coding.
    for (const K730Command &command : k730Commands()) {
        ZELK21DataPacket reply;
        QVERIFY2(exchange(requestPacket(command.code, command.index), reply),
                 qPrintable(QStringLiteral("%1/%2").arg(command.code, 2, 16, QLatin1Char('0')).arg(command.index)));
        switch (command.coding) {
        case K730Coding::Fixed1:
            QCOMPARE(int(reply.data3), 1);
            break;
        case K730Coding::Fixed2:
            QCOMPARE(int(reply.data3), 2);
            break;
        case K730Coding::Weight:
            // Weights come with three decimals because the fresh controller's weight decimals are
            // 3, as the "weight decimals" row below reads.
            QCOMPARE(int(reply.data3), 3);
            break;
        case K730Coding::Raw:
            break;
        }
    }
}

void TestK730Sim::freshControllerValues_data()
{
    QTest::addColumn<quint8>("code");
    QTest::addColumn<quint8>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");

    QTest::newRow("empty scale") << Codes::Totals << Codes::ScaleWeight << 0.0 << 3;
    QTest::newRow("no doses in the shift") << Codes::Totals << Codes::ShiftDoses << 0.0 << Raw;
    QTest::newRow("doses in all") << Codes::Totals << Codes::AllDoses << double(AllDosesAtStart) << Raw;
    QTest::newRow("software version") << quint8(0x01) << quint8(1) << 2.15 << 2;
    QTest::newRow("dose weight") << Codes::DoseWeight << quint8(0) << DoseWeight << 3;
    QTest::newRow("maximum capacity") << quint8(0x42) << quint8(0) << 50.0 << 3;
    QTest::newRow("scale division") << Codes::ScaleDivision << quint8(0) << 0.005 << 3;
    QTest::newRow("unload time") << quint8(0x50) << quint8(0) << 2.0 << 2;
    QTest::newRow("belt speed") << quint8(0x5C) << quint8(0) << 50.0 << 1;
    QTest::newRow("TRIAC4 filling agitator") << quint8(0x34) << quint8(0) << 0.0 << Raw;
    QTest::newRow("TRIAC5 unloading agitator") << quint8(0x35) << quint8(0) << 1.0 << Raw;
    QTest::newRow("algorithm by set weight") << quint8(0x36) << quint8(0) << 0.0 << Raw;
    QTest::newRow("weight decimals") << Codes::Decimals << quint8(0) << 3.0 << Raw;
    QTest::newRow("totals decimals") << Codes::Decimals << quint8(1) << 3.0 << Raw;
    QTest::newRow("kilograms") << Codes::Unit << quint8(0) << 1.0 << Raw;
    QTest::newRow("ADC code of the empty scale") << Codes::AdcCode << quint8(0) << 125000.0 << Raw;
    // An unknown code still answers, with a raw 0, rather than staying silent.
    QTest::newRow("code outside the table") << quint8(0x70) << quint8(0) << 0.0 << Raw;
}

void TestK730Sim::freshControllerValues()
{
    QFETCH(quint8, code);
    QFETCH(quint8, index);
    QFETCH(double, value);
    QFETCH(int, decimals);
    ZELK21DataPacket reply;

    QVERIFY(exchange(requestPacket(code, index), reply));

    compareValue(reply, value, decimals);
    // The status and phase byte ride on every reply, so each row also checks that reading a value
    // does not disturb the resting doser.
    QCOMPARE(reply.status, Idle);
    QCOMPARE(reply.ntxt, quint8(Doser::Ready));
}

void TestK730Sim::writeStoresAndConfirms_data()
{
    QTest::addColumn<quint8>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("keptDecimals");

    QTest::newRow("dose weight") << Codes::DoseWeight << 10.25 << 3 << 3;
    // The controller keeps its weights with its own decimals.
    QTest::newRow("dose weight with one decimal") << Codes::DoseWeight << 7.5 << 1 << 3;
    QTest::newRow("unload time") << quint8(0x50) << 3.5 << 2 << 2;
    QTest::newRow("through weigher mode") << quint8(0x3C) << 2.0 << Raw << Raw;
    // Outside the table the value is stored raw and echoed whole.
    QTest::newRow("code outside the table") << quint8(0x70) << 67305985.0 << Raw << Raw;
}

void TestK730Sim::writeStoresAndConfirms()
{
    QFETCH(quint8, code);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, keptDecimals);
    ZELK21DataPacket reply;

    // The reply to a write already carries the stored value. The read that follows shows it was
    // really kept, not just echoed.
    QVERIFY(exchange(write(code, 0, value, decimals), reply));
    compareValue(reply, value, keptDecimals);

    QVERIFY(exchange(requestPacket(code, 0), reply));
    compareValue(reply, value, keptDecimals);
}

void TestK730Sim::weightDecimalsRecodeWeights_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("weightDecimals");

    QTest::newRow("one") << 1 << 1;
    QTest::newRow("none") << 0 << 0;
    // Writing 5 is echoed as 5, but the weights keep three decimals.
    QTest::newRow("out of range keeps the default") << 5 << 3;
}

void TestK730Sim::weightDecimalsRecodeWeights()
{
    QFETCH(int, written);
    QFETCH(int, weightDecimals);
    ZELK21DataPacket reply;

    QVERIFY(exchange(write(Codes::Decimals, 0, written, Raw), reply));
    QCOMPARE(int(reply.rawValue()), written);

    QVERIFY(exchange(requestPacket(Codes::DoseWeight, 0), reply));
    QCOMPARE(int(reply.data3), weightDecimals);
    // With no decimals, 12.5 reads as 13, the stored dose weight rounded half up. With one or
    // three decimals it stays 12.5.
    QCOMPARE(reply.value(), weightDecimals == 0 ? 13.0 : DoseWeight);
    // Settings with decimals of their own keep them.
    QVERIFY(exchange(requestPacket(0x50, 0), reply));
    // The unload time keeps its own two decimals whatever the weight decimals are.
    compareValue(reply, 2.0, 2);
}

void TestK730Sim::testModeIsHandMode()
{
    ZELK21DataPacket reply;

    QVERIFY(exchange(write(Codes::TestMode, 0, 1, Raw), reply));
    QCOMPARE(reply.status, quint8(Idle & ~Doser::Automatic));

    QVERIFY(exchange(write(Codes::TestMode, 0, 0, Raw), reply));
    QCOMPARE(reply.status, Idle);
}

void TestK730Sim::startDosesUntilStopped()
{
    // A 60 ms cycle keeps the dosing tests short. The doses-per-minute reading below follows from
    // it.
    com1->simulator().setCycleMs(60);
    ZELK21DataPacket reply;

    // The main window starts with an empty value.
    QVERIFY(exchange(write(Codes::Start, 0, 0, Raw), reply));
    // The start sets Working in place of TaskFinished, with the hopper still empty while filling
    // begins.
    QCOMPARE(reply.status, quint8(Doser::Working | Doser::Automatic | Doser::HopperEmpty));
    QCOMPARE(reply.ntxt, quint8(Doser::Filling));

    // Polled until three doses are counted and both phases have been seen.
    QSet<quint8> phases;
    // Each poll records the phase through the comma operator before checking the count, so every
    // reply's phase is kept even while fewer than three doses are counted.
    QTRY_VERIFY_WITH_TIMEOUT(exchange(requestPacket(Codes::Totals, Codes::ShiftDoses), reply)
                                 && (phases.insert(reply.ntxt), qint32(reply.rawValue()) >= 3)
                                 && phases.contains(Doser::Filling) && phases.contains(Doser::Unloading),
                             20000);
    QVERIFY(reply.status & Doser::Working);
    // At work the doser reports filling or unloading, nothing else.
    QCOMPARE(phases, (QSet<quint8>{Doser::Filling, Doser::Unloading}));
    QVERIFY(exchange(requestPacket(Codes::Totals, Codes::DosesPerMinute), reply));
    // With a 60 ms cycle, 60000 / 60 = 1000 doses per minute, given with one decimal.
    compareValue(reply, 1000.0, 1);

    QVERIFY(exchange(write(Codes::Stop, 0, 0, Raw), reply));
    // After Stop, of these two bits only TaskFinished may be set.
    QCOMPARE(reply.status & (Doser::Working | Doser::TaskFinished), int(Doser::TaskFinished));
    QCOMPARE(reply.ntxt, quint8(Doser::Stopped));

    const qint64 doses = readRaw(Codes::Totals, Codes::ShiftDoses);
    QVERIFY(doses >= 3);
    // Each dose adds 12500, so 3 doses give 37500, which is 37.500 with three decimals.
    QCOMPARE(readRaw(Codes::Totals, Codes::ShiftWeight), doses * DoseWeightRaw);
    QCOMPARE(readRaw(Codes::Totals, Codes::AllDoses), AllDosesAtStart + doses);
    // The all-time weight grows by the same amount: 156000000 + 3 × 12500 = 156037500 for three
    // doses.
    QCOMPARE(readRaw(Codes::Totals, Codes::AllWeight), AllWeightAtStart + doses * DoseWeightRaw);
    QVERIFY(exchange(requestPacket(Codes::Totals, Codes::LastDose), reply));
    compareValue(reply, DoseWeight, 3);
    QVERIFY(exchange(requestPacket(Codes::Totals, Codes::DosesPerMinute), reply));
    compareValue(reply, 0.0, 1);

    // Stopped means stopped: several cycle lengths later nothing has been added.
    QTest::qWait(300);
    QCOMPARE(readRaw(Codes::Totals, Codes::ShiftDoses), doses);
}

void TestK730Sim::startDosingFromOutside()
{
    com1->simulator().setCycleMs(60);
    // Dosing starts with no request on the bus, so the link only sees it through the status of the
    // replies that follow.
    com1->simulator().startDosing(1);

    // At work without a request from the bus, counting doses as after the start command.
    ZELK21DataPacket reply;
    // Any read carries the status byte, so the scale weight serves only to see Working.
    QVERIFY(exchange(requestPacket(Codes::Totals, Codes::ScaleWeight), reply));
    QVERIFY(reply.status & Doser::Working);
    QTRY_VERIFY_WITH_TIMEOUT(exchange(requestPacket(Codes::Totals, Codes::ShiftDoses), reply)
                                 && qint32(reply.rawValue()) >= 2,
                             20000);
    QVERIFY(reply.status & Doser::Working);

    QVERIFY(exchange(write(Codes::Stop, 0, 0, Raw), reply));
    QCOMPARE(reply.ntxt, quint8(Doser::Stopped));
}

void TestK730Sim::fillAndUnloadByHand()
{
    com1->simulator().setCycleMs(60);
    ZELK21DataPacket reply;

    QVERIFY(exchange(write(Codes::Fill, 0, 0, Raw), reply));
    QVERIFY(reply.status & Doser::Working);
    // Filling by hand ends with TaskFinished set and no dose counted.
    QTRY_VERIFY_WITH_TIMEOUT(exchange(requestPacket(Codes::Totals, Codes::ScaleWeight), reply)
                                 && (reply.status & Doser::TaskFinished),
                             10000);
    // The dose stays in the hopper: nothing counted, the hopper not empty.
    compareValue(reply, DoseWeight, 3);
    // Compared with Idle, only HopperEmpty is missing, because the dose is still in the hopper.
    QCOMPARE(reply.status, quint8(Doser::TaskFinished | Doser::Automatic));
    QCOMPARE(readRaw(Codes::Totals, Codes::ShiftDoses), qint64(0));

    QVERIFY(exchange(write(Codes::Unload, 0, 0, Raw), reply));
    QCOMPARE(reply.ntxt, quint8(Doser::Unloading));
    QTRY_VERIFY_WITH_TIMEOUT(exchange(requestPacket(Codes::Totals, Codes::ShiftDoses), reply)
                                 && (reply.status & Doser::TaskFinished),
                             10000);
    QCOMPARE(qint32(reply.rawValue()), 1);
    QCOMPARE(reply.status, Idle);
    QCOMPARE(readRaw(Codes::Totals, Codes::ShiftWeight), DoseWeightRaw);
}

void TestK730Sim::errorHoldsUntilReset()
{
    com1->simulator().setCycleMs(60);
    ZELK21DataPacket reply;
    QVERIFY(exchange(write(Codes::Start, 0, 0, Raw), reply));

    com1->simulator().raiseError(1, 6);

    QVERIFY(exchange(requestPacket(Codes::Totals, Codes::ScaleWeight), reply));
    QVERIFY(reply.status & Doser::Error);
    QVERIFY(!(reply.status & Doser::Working));
    QCOMPARE(reply.ntxt, quint8(6));
    // A doser in error does not start.
    QVERIFY(exchange(write(Codes::Start, 0, 0, Raw), reply));
    QVERIFY(reply.status & Doser::Error);
    QVERIFY(!(reply.status & Doser::Working));
    QCOMPARE(reply.ntxt, quint8(6));

    // A reset clears the error and leaves the doser stopped; only a new start makes it work again.
    QVERIFY(exchange(write(Codes::ErrorReset, 0, 0, Raw), reply));
    QVERIFY(!(reply.status & Doser::Error));
    QVERIFY(!(reply.status & Doser::Working));
    QCOMPARE(reply.ntxt, quint8(Doser::Stopped));

    QVERIFY(exchange(write(Codes::Start, 0, 0, Raw), reply));
    QVERIFY(reply.status & Doser::Working);
}

void TestK730Sim::shiftResetKeepsAllTimeTotals()
{
    com1->simulator().setCycleMs(60);
    ZELK21DataPacket reply;
    // OneCycle runs a single fill-and-unload and then rests, unlike Start, which repeats until
    // Stop.
    QVERIFY(exchange(write(Codes::OneCycle, 0, 0, Raw), reply));
    QVERIFY(reply.status & Doser::Working);
    QTRY_VERIFY_WITH_TIMEOUT(exchange(requestPacket(Codes::Totals, Codes::ShiftDoses), reply)
                                 && (reply.status & Doser::TaskFinished),
                             10000);
    // One cycle, then ready again with an empty hopper.
    QCOMPARE(qint32(reply.rawValue()), 1);
    QCOMPARE(reply.status, Idle);
    QCOMPARE(reply.ntxt, quint8(Doser::Ready));

    // The main window's shift reset: both shift totals written 0.
    QVERIFY(exchange(write(Codes::Totals, Codes::ShiftDoses, 0, Raw), reply));
    QVERIFY(exchange(write(Codes::Totals, Codes::ShiftWeight, 0, Raw), reply));

    QCOMPARE(readRaw(Codes::Totals, Codes::ShiftDoses), qint64(0));
    QCOMPARE(readRaw(Codes::Totals, Codes::ShiftWeight), qint64(0));
    // The all-time totals keep the one dose from before the reset: 12480 + 1 doses and 156000000 +
    // 12500 weight.
    QCOMPARE(readRaw(Codes::Totals, Codes::AllDoses), AllDosesAtStart + 1);
    QCOMPARE(readRaw(Codes::Totals, Codes::AllWeight), AllWeightAtStart + DoseWeightRaw);
}

void TestK730Sim::hangUpThenNewLine_underTheSameEntryKeepingTheController()
{
    ZELK21DataPacket reply;
    // A stored value that must still be there after the line changes, showing the controller
    // itself was kept.
    QVERIFY(exchange(write(Codes::DoseWeight, 0, 10.25, 3), reply));
    // The entry that linking as COM1 made: a symlink named com1 whose target is the simulator's
    // pseudo-terminal slave.
    const QFileInfo entry(platform::dosDevicesDir() + QStringLiteral("/com1"));
    const QString firstLine = com1->simulator().line().slavePath();
    QCOMPARE(entry.symLinkTarget(), firstLine);

    com1->simulator().hangUp();
    // The entry stays and links to nothing, as the link of an unplugged adapter does.
    QVERIFY(QFileInfo(entry.filePath()).isSymLink());
    // A symlink whose target is gone: isSymLink holds while exists, which follows the link, fails.
    QVERIFY(!QFileInfo::exists(entry.filePath()));
    QVERIFY(!com1->simulator().line().isOpen());

    // The same entry is pointed at the new line's slave path, so the port name is unchanged.
    QVERIFY(com1->simulator().restartOnNewLine());
    QCOMPARE(QFileInfo(entry.filePath()).symLinkTarget(), com1->simulator().line().slavePath());
    // The old line hung up under the port; the requests that go on open the new one.
    bool answered = false;
    // Up to 100 tries. Each failed exchange may wait five seconds before the extra 100 ms pause
    // while the port finds the new line.
    for (int tries = 0; tries < 100 && !answered; ++tries) {
        answered = exchange(requestPacket(Codes::DoseWeight, 0), reply);
        if (!answered)
            QTest::qWait(100);
    }
    QVERIFY(answered);
    compareValue(reply, 10.25, 3);
}

void TestK730Sim::garbageOnly_actsButNeverAnswersReadably()
{
    com1->simulator().setGarbageOnly(true);
    ZELK21DataPacket reply;
    QVERIFY(!exchange(write(Codes::DoseWeight, 0, 7.5, 3), reply));
    // The link's own reply reports that no answer came, and requestCount shows that the simulator
    // still took the request.
    QCOMPARE(reply.replyFlag, quint8(ZELK21DataPacket::NoAnswerReply));
    QCOMPARE(com1->simulator().requestCount(), quint64(1));

    com1->simulator().setGarbageOnly(false);
    QVERIFY(exchange(requestPacket(Codes::DoseWeight, 0), reply));
    compareValue(reply, 7.5, 3);
}

void TestK730Sim::framesKeptOnlyWhenAsked()
{
    // As k730-sim plays for a demonstration: nobody asked, so nothing is kept however
    // long it answers.
    K730Simulator unasked;
    QVERIFY(unasked.start());
    // Opened directly on the slave, with no SerialPort or link, and with O_NOCTTY so the
    // pseudo-terminal does not become the test's controlling terminal.
    const int slave = ::open(QFile::encodeName(unasked.line().slavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(slave >= 0);
    const QByteArray frame = requestFrame(Codes::DoseWeight, 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(::write(slave, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
    // Waits until all three raw frames have been counted as requests.
    QTRY_COMPARE(unasked.requestCount(), quint64(3));
    ::close(slave);
    QVERIFY(unasked.frames().isEmpty());

    // The bus tests asked: each frame is kept until they say otherwise.
    ZELK21DataPacket reply;
    QVERIFY(exchange(requestPacket(Codes::DoseWeight, 0), reply));
    // The kept frame is exactly the bytes that requestFrame builds for the same request.
    QCOMPARE(com1->simulator().frames(), QList<QByteArray>{requestFrame(Codes::DoseWeight, 0)});
    com1->simulator().setKeepingFrames(false);
    QVERIFY(exchange(requestPacket(Codes::AllDoses, 0), reply));
    QCOMPARE(com1->simulator().requestCount(), quint64(2));
    // With keeping switched off, the second request is counted but not kept, and the first frame
    // stays.
    QCOMPARE(com1->simulator().frames().size(), 1);
}

// Runs the tests without a GUI application object. Its event loop still delivers the queued
// replies.
QTEST_GUILESS_MAIN(TestK730Sim)
#include "tst_k730sim.moc"
