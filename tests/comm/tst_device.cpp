// The device's polling and its database, with a device that records what each timer
// tick asks to read and, when given a port, sends that read over a real link to the
// simulated controller.
#include "device.h"
#include "drivemap.h"
#include "k730simulator.h"
#include "packetbuilders.h"
#include "serialport.h"
#include "simulatedport.h"
#include "testprefix.h"
#include "zelk21link.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Read = QPair<int, int>; // command code, parameter
using Reads = QList<Read>;

// A Device whose required hooks do nothing, except getDeviceData, which records each requested
// (code, parameter). When a link exists it also sends that read to address0.
class ProbeDevice : public Device
{
    Q_OBJECT
public:
    explicit ProbeDevice(SerialPort *port = nullptr, bool needToBeChecked = false,
                         int address0 = 1)
        : Device(port, address0, 0, 0, 0, true, needToBeChecked, nullptr)
    {
        // Only a device given a port gets a link; the stillDevice ones only record.
        if (port)
            createLink();
    }

    int deviceAddress() override { return address0; }
    bool saveReceiptInformation(QString) override { return false; }
    bool loadReceiptInformation(QString) override { return false; }
    void prepareReceiptInformation() override {}
    // The link is held in linkThread's unique_ptr, so it goes with the device.
    void createLink() override { linkThread = std::make_unique<ZELK21Link>(port); }
    void initCommands() override {}
    void setDeviceData(const Command *, QString, quint8, quint8) override {}
    void getDeviceData(quint8 code, quint8 param, quint8, quint8) override
    {
        // Recorded before the link check, so linked and unlinked devices record alike.
        reads.append({code, param});
        if (!linkThread)
            return;
        ZELK21DataPacket request;
        request.address.address0 = quint8(address0);
        request.ao = 31;
        request.code = code;
        request.index = param;
        // createLink above only ever makes a ZELK21Link, so the downcast matches what linkThread
        // holds.
        static_cast<ZELK21Link *>(linkThread.get())->sendCommandPacket(request);
    }

    // The table is keyed by getCommandKey, so (0x40, 2) goes in under 0x4002. The lists below take
    // their pointers from this table.
    Command *addCommand(quint8 code, quint8 param)
    {
        auto *command = new ZELK21Command(code, param, false, 0.0, 0.0, 0.0,
                                          Command_Types::FIXED_POINT_0,
                                          ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString(), nullptr);
        commands.insert(command->getCommandKey(), command);
        return command;
    }
    // Poll list of `count` commands with code 0x40 and parameters 0 to count - 1.
    void fillPollList(int count)
    {
        for (int i = 0; i < count; ++i)
            addPermanentDataCommand(addCommand(0x40, quint8(i)));
    }
    // Check list with code 0x10 and parameters 0 to count - 1.
    void fillCheckList(int count)
    {
        for (int i = 0; i < count; ++i)
            addCheckStateCommand(addCommand(0x10, quint8(i)));
    }
    // One tick as either timer gives it.
    void tick()
    {
        // Invoked by name on an object of this thread, so the slot runs at once. QVERIFY fails if
        // the method is not invokable.
        QVERIFY(QMetaObject::invokeMethod(this, "getPermanentDataFromDeviceOrCheckDevice"));
    }
    Reads ticks(int count)
    {
        // Cleared first, so the result holds this batch of ticks only.
        reads.clear();
        for (int i = 0; i < count; ++i)
            tick();
        return reads;
    }

    Reads reads;
};

// A visible device whose timers stand still, so that only the test's ticks read.
std::unique_ptr<ProbeDevice> stillDevice(bool needToBeChecked = false, int address0 = 1)
{
    auto device = std::make_unique<ProbeDevice>(nullptr, needToBeChecked, address0);
    // Its check timer starts only with checking. show() is needed because a hidden device reads
    // nothing.
    device->pollTimer.stop();
    device->show();
    return device;
}

Reads pollReads(std::initializer_list<int> params)
{
    Reads reads;
    for (int param : params)
        reads.append({0x40, param});
    return reads;
}

Reads checkReads(std::initializer_list<int> params)
{
    Reads reads;
    for (int param : params)
        reads.append({0x10, param});
    return reads;
}

} // namespace

class TestDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void tick_readsPollListInTurn();
    void tick_readsCheckListWhileChecking_thenPollListGoesOn();
    void tick_withEmptyListAsksForCommandZero();
    void tick_readsNothingWhileHiddenOrInactive_data();
    void tick_readsNothingWhileHiddenOrInactive();
    void lists_holdTheTablesOwnDescriptorsOnce();
    void lists_removeDropsTheCommandFromThatListOnly_data();
    void lists_removeDropsTheCommandFromThatListOnly();
    void pollGroup_masterPollsMemberInTurnUntilRemoved();
    void pollGroup_holdsEachDeviceOnce_data();
    void pollGroup_holdsEachDeviceOnce();
    void pollGroup_inactiveMemberTakesItsTurnWithoutRequest_data();
    void pollGroup_inactiveMemberTakesItsTurnWithoutRequest();
    void timers_newIntervalAppliesAtNextStart();
    void timers_readOverTheBusInTurn();
    void devicesDatabase_onDOrElseC_data();
    void devicesDatabase_onDOrElseC();
    void queryDevicesDb_keepsTheLastResult();
    void linkSettings_forwardToTheLinkOrGiveZero();

private:
    TestPrefix prefix;
};

void TestDevice::initTestCase()
{
    QVERIFY(prefix.isValid());
    qRegisterMetaType<ZELK21DataPacket>("ZELK21DataPacket");
}

void TestDevice::tick_readsPollListInTurn()
{
    auto device = stillDevice();
    device->fillPollList(3);
    // Three commands and four ticks: the index wraps after parameter 2 back to 0.
    QCOMPARE(device->ticks(4), pollReads({0, 1, 2, 0}));
}

void TestDevice::tick_readsCheckListWhileChecking_thenPollListGoesOn()
{
    auto device = stillDevice();
    device->fillPollList(14);
    device->fillCheckList(3);
    // The same index serves both lists.
    device->commandIndex = 10;

    device->setDeviceNeedToBeChecked(true);
    QVERIFY(device->checkTimer.isActive());
    // setDeviceNeedToBeChecked started the check timer; it is stopped so that only the test ticks.
    device->checkTimer.stop();
    // The shared index lies beyond the check list, so reading starts at its top.
    QCOMPARE(device->ticks(4), checkReads({0, 1, 2, 0}));

    device->setDeviceNeedToBeChecked(false);
    device->pollTimer.stop();
    // After the fourth check read, of item 0, the shared index stands at 1. The poll list
    // therefore goes on from its item 1, not from 10.
    QCOMPARE(device->ticks(2), pollReads({1, 2}));
}

void TestDevice::tick_withEmptyListAsksForCommandZero()
{
    // Checking with an empty check list: the poll list is ignored, each tick asks for (0, 0), and
    // the index stays 0.
    auto device = stillDevice(true);
    device->fillPollList(3);
    QCOMPARE(device->ticks(2), (Reads{{0, 0}, {0, 0}}));
    QCOMPARE(device->commandIndex, 0);
}

void TestDevice::tick_readsNothingWhileHiddenOrInactive_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("hidden") << true;
    QTest::newRow("inactive") << false;
}

void TestDevice::tick_readsNothingWhileHiddenOrInactive()
{
    QFETCH(bool, hidden);
    auto device = stillDevice();
    device->fillPollList(3);
    QCOMPARE(device->ticks(1), pollReads({0}));

    if (hidden)
        device->hide();
    else
        device->setDeviceActive(false);
    QCOMPARE(device->ticks(3), Reads());
    // The skipped ticks did not move the index, so reading resumes at parameter 1.
    QCOMPARE(device->commandIndex, 1);

    device->show();
    // Both calls are needed: each row switched off only one condition, and both must hold to read.
    device->setDeviceActive(true);
    QCOMPARE(device->ticks(1), pollReads({1}));
}

void TestDevice::lists_holdTheTablesOwnDescriptorsOnce()
{
    auto device = stillDevice();
    Command *own = device->addCommand(0x3A, 2);
    // A short-lived descriptor that only names the command, as callers build them.
    ZELK21Command naming(0, 0, false, 0.0, 0.0, 0.0, Command_Types::UNSET_DATA_TYPE,
                         ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString(), nullptr);
    naming.code = 0x3A;
    naming.param = 2;
    // The naming descriptor has the table command's key, so the list gets the table's own pointer.
    // It gets it once despite the second add.
    device->addPermanentDataCommand(&naming);
    device->addPermanentDataCommand(&naming);
    device->addCheckStateCommand(own);
    naming.param = 3; // not in the table
    // A key the table lacks adds nothing.
    device->addPermanentDataCommand(&naming);
    QCOMPARE(device->permanentDataCommands, QList<Command *>{own});
    QCOMPARE(device->checkStateCommands, QList<Command *>{own});

    // The lists point into the table; they go with it, and ticks ask for (0, 0).
    device->deleteAllCommands();
    QVERIFY(device->commands.isEmpty());
    QVERIFY(device->permanentDataCommands.isEmpty() && device->checkStateCommands.isEmpty());
    QCOMPARE(device->ticks(1), (Reads{{0, 0}}));
}

void TestDevice::lists_removeDropsTheCommandFromThatListOnly_data()
{
    QTest::addColumn<bool>("checkList");
    QTest::newRow("poll list") << false;
    QTest::newRow("check list") << true;
}

void TestDevice::lists_removeDropsTheCommandFromThatListOnly()
{
    QFETCH(bool, checkList);
    auto device = stillDevice();
    QList<Command *> own;
    for (quint8 param = 0; param < 3; ++param) {
        own.append(device->addCommand(0x40, param));
        device->addPermanentDataCommand(own.last());
        device->addCheckStateCommand(own.last());
    }
    const QList<Command *> &list = checkList ? device->checkStateCommands
                                             : device->permanentDataCommands;
    const QList<Command *> &other = checkList ? device->permanentDataCommands
                                              : device->checkStateCommands;
    const auto remove = [&](quint8 code, quint8 param) {
        if (checkList)
            device->removeCheckStateCommand(code, param);
        else
            device->removePermanentDataCommand(code, param);
    };

    // Removal goes by code and parameter. The repeats below, one already removed and one never
    // listed, change nothing.
    remove(0x40, 1);
    QCOMPARE(list, (QList<Command *>{own.at(0), own.at(2)}));
    remove(0x40, 1); // gone already
    remove(0x41, 0); // never listed
    QCOMPARE(list, (QList<Command *>{own.at(0), own.at(2)}));
    // The other list and the table keep all three.
    QCOMPARE(other, own);
    QCOMPARE(device->commands.size(), 3); // the table keeps its descriptors
}

// The member needs checking, so a master's tick reads the member's check list.
void TestDevice::pollGroup_masterPollsMemberInTurnUntilRemoved()
{
    auto master = stillDevice(false, 1);
    auto member = stillDevice(true, 2);
    master->fillPollList(3);
    member->fillCheckList(3);

    master->addToPollGroup(member.get());
    QVERIFY(member->polledByMaster);
    QCOMPARE(member->masterCount, 1);
    // A device's poll masters start with itself, and the master is appended after it.
    QCOMPARE(member->pollMasters, (QList<Device *>{member.get(), master.get()}));

    QCOMPARE(member->ticks(3), Reads()); // its own ticks do nothing
    // The master's ticks alternate between itself and the member. It reads its own 0 and 1 on
    // ticks 1 and 3, and the member's check list 0 and 1 on ticks 2 and 4.
    QCOMPARE(master->ticks(4), pollReads({0, 1}));
    QCOMPARE(member->reads, checkReads({0, 1}));

    // A polled device polls no one.
    auto third = stillDevice(false, 3);
    member->addToPollGroup(third.get());
    QCOMPARE(member->pollGroup, QList<Device *>{member.get()});
    QVERIFY(!third->polledByMaster);

    master->removeFromPollGroup(master.get()); // the group always holds the master
    QCOMPARE(master->pollGroup, (QList<Device *>{master.get(), member.get()}));

    master->removeFromPollGroup(member.get());
    QCOMPARE(master->pollGroup, QList<Device *>{master.get()});
    QVERIFY(!member->polledByMaster);
    QCOMPARE(member->masterCount, 0);
    QCOMPARE(member->pollMasters, QList<Device *>{member.get()});
    // Freed, the member goes on with its own check list at 2, and the master with its poll list at
    // 2 and then 0.
    QCOMPARE(member->ticks(1), checkReads({2}));
    QCOMPARE(master->ticks(2), pollReads({2, 0}));
}

void TestDevice::pollGroup_holdsEachDeviceOnce_data()
{
    QTest::addColumn<int>("address0");
    QTest::addColumn<bool>("sameObject");
    QTest::newRow("the member again") << 2 << true;
    QTest::newRow("another with the member's addresses") << 2 << false;
    // In every row the group stays as it was, so a device carrying a member's or the master's
    // address0 is refused like the member itself.
    QTest::newRow("another with the master's addresses") << 1 << false;
}

void TestDevice::pollGroup_holdsEachDeviceOnce()
{
    QFETCH(int, address0);
    QFETCH(bool, sameObject);
    auto master = stillDevice(false, 1);
    auto member = stillDevice(false, 2);
    master->addToPollGroup(member.get());

    // No twin in the row that offers the member again.
    std::unique_ptr<ProbeDevice> twin = sameObject ? nullptr : stillDevice(false, address0);
    Device *candidate = sameObject ? member.get() : twin.get();
    master->addToPollGroup(candidate);

    QCOMPARE(master->pollGroup, (QList<Device *>{master.get(), member.get()}));
    QCOMPARE(member->masterCount, 1);
    QCOMPARE(member->pollMasters, (QList<Device *>{member.get(), master.get()}));
    if (twin) {
        QVERIFY(!twin->polledByMaster);
        QCOMPARE(twin->masterCount, 0);
    }
    QVERIFY(!master->polledByMaster);
}

void TestDevice::pollGroup_inactiveMemberTakesItsTurnWithoutRequest_data()
{
    QTest::addColumn<bool>("masterActive");
    QTest::addColumn<bool>("memberActive");
    QTest::newRow("inactive member") << true << false;
    QTest::newRow("inactive master") << false << true;
}

void TestDevice::pollGroup_inactiveMemberTakesItsTurnWithoutRequest()
{
    QFETCH(bool, masterActive);
    QFETCH(bool, memberActive);
    auto master = stillDevice(false, 1);
    auto member = stillDevice(false, 2);
    master->fillPollList(3);
    member->fillPollList(3);
    master->addToPollGroup(member.get());
    master->setDeviceActive(masterActive);
    member->setDeviceActive(memberActive);

    member->reads.clear();
    // One of the two is inactive; each of its turns passes without a request.
    const Reads masterReads = master->ticks(4);
    // Each device is read on every second tick only: the skipped one kept its turn.
    QCOMPARE(masterReads, masterActive ? pollReads({0, 1}) : Reads());
    QCOMPARE(member->reads, memberActive ? pollReads({0, 1}) : Reads());
    // An inactive device's turn still moves the group index, so four ticks leave it at 2 either
    // way.
    QCOMPARE(master->pollGroupIndex, 2);
}

void TestDevice::timers_newIntervalAppliesAtNextStart()
{
    // Without stillDevice, the default device's poll timer runs from construction at 120 ms.
    ProbeDevice device;
    QVERIFY(device.pollTimer.isActive());
    QCOMPARE(device.pollTimer.interval(), 120);
    QVERIFY(!device.checkTimer.isActive());

    // New intervals are only stored; the running poll timer keeps 120 until it is started again.
    device.setPollInterval(90);
    device.setCheckInterval(90);
    QCOMPARE(device.pollTimer.interval(), 120);

    device.setDeviceNeedToBeChecked(true);
    QVERIFY(!device.pollTimer.isActive());
    QVERIFY(device.checkTimer.isActive());
    QCOMPARE(device.checkTimer.interval(), 90);
    const int running = device.checkTimer.timerId();
    // The same timer id shows that a repeated call does not restart the check timer.
    device.setDeviceNeedToBeChecked(true); // stops nothing, starts nothing new
    QCOMPARE(device.checkTimer.timerId(), running);
    QVERIFY(!device.pollTimer.isActive());

    device.setDeviceNeedToBeChecked(false);
    QVERIFY(device.pollTimer.isActive());
    // Leaving checking restarts the poll timer, now with 90 ms.
    QCOMPARE(device.pollTimer.interval(), 90);
    QVERIFY(!device.checkTimer.isActive());
}

// The timers themselves drive the reads, which reach the controller over the pty.
void TestDevice::timers_readOverTheBusInTurn()
{
    SimulatedPort com1;
    // failedStep names the step of setting up the pty and simulator that did not succeed.
    QVERIFY2(com1.isReady(), com1.failedStep());
    K730Simulator &simulator = com1.simulator();

    const auto wireReads = [&simulator](int count) {
        Reads reads;
        // Only the first `count` frames are decoded, each into its code and index.
        for (const QByteArray &frame : simulator.frames().mid(0, count)) {
            const ZELK21DataPacket packet = decodedFrame(frame);
            reads.append({packet.code, packet.index});
        }
        return reads;
    };

    // With a port the device gets a real link, and its own timers send the reads.
    ProbeDevice device(com1.port());
    device.fillPollList(3);
    device.fillCheckList(2);
    device.show();
    QTRY_VERIFY_WITH_TIMEOUT(simulator.frames().size() >= 4, 10000);
    QCOMPARE(wireReads(4), pollReads({0, 1, 2, 0}));

    device.setDeviceNeedToBeChecked(true);
    simulator.clearFrames();
    QTRY_VERIFY_WITH_TIMEOUT(simulator.frames().size() >= 3, 10000);
    const Reads checked = wireReads(3);
    for (const Read &read : checked)
        QCOMPARE(read.first, 0x10);
    // A two-item check list read in turn never gives the same read twice in a row.
    QVERIFY(checked.at(0) != checked.at(1));

    device.hide();
    // A request already handed over ends with the bus free; its frame is in by then.
    QTRY_COMPARE_WITH_TIMEOUT(SerialSchedule::busPhase.available(), int(SerialSchedule::BusPermits), 10000);
    simulator.clearFrames();
    // Half a second while hidden must bring no new frame.
    QTest::qWait(500);
    QVERIFY(simulator.frames().isEmpty());
}

void TestDevice::devicesDatabase_onDOrElseC_data()
{
    QTest::addColumn<bool>("driveD");
    QTest::addColumn<QString>("folder");
    QTest::newRow("with d:") << true << QStringLiteral("D://settings//");
    QTest::newRow("without d:") << false << QStringLiteral("C://settings//");
}

void TestDevice::devicesDatabase_onDOrElseC()
{
    QFETCH(bool, driveD);
    QFETCH(QString, folder);
    TestPrefix fresh;
    QVERIFY(fresh.isValid());
    // With a d: entry under dosdevices, the database goes to D; without it, to C.
    if (driveD)
        QVERIFY(QDir().mkpath(platform::dosDevicesDir() + QStringLiteral("/d:")));

    const DevicesDatabase devices;
    QCOMPARE(devices.windowsFolder, folder);
    QVERIFY(devices.connection.db);
    const QString file = fresh.dataHome() + QStringLiteral("/line-panel/dosdevices/")
        + (driveD ? QStringLiteral("d:") : QStringLiteral("c:")) + QStringLiteral("/settings/devices.db");
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    // The settings folder on C is made only when D is missing.
    QCOMPARE(QFileInfo::exists(fresh.dataHome()
                               + QStringLiteral("/line-panel/dosdevices/c:/settings")),
             !driveD);
}

void TestDevice::queryDevicesDb_keepsTheLastResult()
{
    TestPrefix fresh;
    QVERIFY(fresh.isValid());
    auto device = stillDevice();
    const auto result = [&device] {
        return std::make_tuple(device->devicesDbColumnCount, device->devicesDbRowCount,
                               device->devicesDbCells);
    };
    using Result = std::tuple<int, int, std::vector<std::string>>;
    {
        const DevicesDatabase devices;
        // Two statements in one call: the table is created and both rows are inserted.
        device->queryDevicesDb(QStringLiteral(
            "CREATE TABLE units(name, size); INSERT INTO units VALUES ('доза', 2), ('смена', NULL);"));
        device->queryDevicesDb(QStringLiteral("SELECT name, size FROM units ORDER BY size DESC"));
        // Cells come back as strings in row order. The NULL size becomes an empty string, and
        // SQLite sorts NULL lowest, so under DESC it comes last.
        QCOMPARE(result(), Result(2, 2, {"доза", "2", "смена", ""}));

        device->queryDevicesDb(QStringLiteral("SELECT * FROM missing"));
        // A failing query leaves no columns, rows or cells.
        QCOMPARE(result(), Result(0, 0, {}));
    }

    // The rows are in the devices database file itself.
    SqliteQuery file(QFile::encodeName(fresh.dataHome()
                                       + QStringLiteral("/line-panel/dosdevices/c:/settings/devices.db"))
                         .toStdString());
    QCOMPARE(file.exec("SELECT count(*) FROM units"), 0);
    // The count read straight from the file is 2, the two inserted rows.
    QCOMPARE(file.cells, std::vector<std::string>{"2"});

    // Without the program's database the last result is cleared and nothing runs.
    device->queryDevicesDb(QStringLiteral("SELECT name FROM units"));
    // Out of the block, the program's database is gone. Both queries, even a plain SELECT 1, leave
    // the result empty.
    device->queryDevicesDb(QStringLiteral("SELECT 1"));
    QCOMPARE(result(), Result(0, 0, {}));
}

void TestDevice::linkSettings_forwardToTheLinkOrGiveZero()
{
    auto unlinked = stillDevice();
    // Without a link, every setting call returns 0 and each getter gives 0.
    QCOMPARE(unlinked->setBaudRate(19200), 0);
    QCOMPARE(unlinked->setReadTimeout(80), 0);
    QCOMPARE(unlinked->baudRate(), 0);
    QCOMPARE(unlinked->readTimeout(), 0);

    SimulatedPort com1;
    QVERIFY2(com1.isReady(), com1.failedStep());
    ProbeDevice device(com1.port());
    QCOMPARE(device.setBaudRate(19200), 1);
    QCOMPARE(device.setReadTimeout(80), 1);
    QCOMPARE(device.baudRate(), 19200);
    QCOMPARE(device.readTimeout(), 80);
    // The read time-out reaches the port itself, not only the link.
    QCOMPARE(com1.port()->readTimeout(), 80);
}

QTEST_MAIN(TestDevice)
#include "tst_device.moc"
