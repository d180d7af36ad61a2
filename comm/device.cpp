/*
 * Gives each bus device its polling, its command lists and its poll group, and opens the device
 * database. Both timers call one tick slot, which, while the panel is visible and no master polls
 * it, picks the next poll-group member and has that member send the next command of its check or
 * poll list through the virtual getDeviceData. Devices count as the same when their four addresses
 * match. addToPollGroup, removeFromPollGroup and setPolledBy keep pollGroup, pollMasters and
 * masterCount in step. The poll and check lists point into the owned commands table, which is why
 * deleteAllCommands empties them before deleting.
 */
#include "device.h"

#include "drivemap.h"
#include "serialport.h"
#include "serialschedule.h"
#include "wait.h"

#include <QFile>

#include <algorithm>

using platform::waitWithEvents;

namespace {

// Identity is the four addresses, not the pointer: two objects with equal addresses count as one
// device everywhere below.
bool sameAddresses(const Device *a, const Device *b)
{
    return a->address0 == b->address0 && a->address1 == b->address1
        && a->address2 == b->address2 && a->address3 == b->address3;
}

// A member of the list has device's addresses, which are not owner's own.
bool listHolds(const QList<Device *> &list, const Device *owner, const Device *device)
{
    // Both lists hold the owner from construction, so without this test every device would count
    // as its own member and master.
    if (sameAddresses(owner, device))
        return false;
    for (const Device *member : list) {
        if (sameAddresses(member, device))
            return true;
    }
    return false;
}

// Set by the DevicesDatabase constructor and read by DevicesDatabase::current().
DevicesDatabase *openDevicesDatabase = nullptr;

} // namespace

Device::Device(SerialPort *port, int address0, int address1, int address2, int address3,
               bool active, bool needToBeChecked, QWidget *parent)
    : QWidget(parent),
      port(port),
      address0(address0),
      address1(address1),
      address2(address2),
      address3(address3),
      active(active),
      needToBeChecked(needToBeChecked)
{
    setNoAnswerLimit(2);
    // Every device starts as the first entry of its own group and of its own masters, and
    // removeFromPollGroup never drops that entry.
    pollGroup.append(this);
    pollMasters.append(this);
    // Both timers reach one slot, and which list is read depends on the member's needToBeChecked,
    // not on which timer fired. switchToPollTimer below waits pollInterval (120 ms by default)
    // with events delivered, so construction takes at least that long.
    connect(&pollTimer, &QTimer::timeout, this, &Device::getPermanentDataFromDeviceOrCheckDevice);
    connect(&checkTimer, &QTimer::timeout, this, &Device::getPermanentDataFromDeviceOrCheckDevice);
    // Poll mode whatever needToBeChecked says: the ticks pick the list.
    switchToPollTimer();
}

Device::~Device()
{
    // The link's thread ends before anything it reports to goes away.
    linkThread.reset();
    deleteAllCommands();
    clearReceiptFrames();
}

void Device::collectChildWidgets()
{
    // A snapshot: widgets added later are missing until this is called again.
    childWidgets = findChildren<QWidget *>();
}

void Device::setNoAnswerLimit(int limit)
{
    noAnswerLimit = limit;
}

void Device::setPollInterval(int ms)
{
    pollInterval = ms;
}

void Device::setCheckInterval(int ms)
{
    checkInterval = ms;
}

void Device::setReceiptTableName(QString name)
{
    receiptTableName = name.isEmpty() ? objectName() : name;
}

void Device::stopPollTimer()
{
    if (!pollTimer.isActive())
        return;
    pollTimer.stop();
    // Returns only after the full interval, during which other events and timer ticks are
    // processed.
    waitWithEvents(pollInterval);
}

void Device::stopCheckTimer()
{
    if (!checkTimer.isActive())
        return;
    checkTimer.stop();
    waitWithEvents(checkInterval);
}

void Device::switchToPollTimer()
{
    // From check mode the wait is 220 ms here plus 120 ms before start, so with the defaults the
    // first poll tick comes 460 ms after the call.
    stopCheckTimer();
    if (pollTimer.isActive())
        return;
    waitWithEvents(pollInterval);
    pollTimer.start(pollInterval);
}

void Device::switchToCheckTimer()
{
    stopPollTimer();
    if (checkTimer.isActive())
        return;
    waitWithEvents(checkInterval);
    checkTimer.start(checkInterval);
}

void Device::setDeviceNeedToBeChecked(bool arg_bool)
{
    // Stored before the switch because each tick reads the member's flag, not the timer.
    needToBeChecked = arg_bool;
    if (arg_bool)
        switchToCheckTimer();
    else
        switchToPollTimer();
}

void Device::setDeviceActive(bool arg_bool)
{
    // Timers keep running; ticks simply skip an inactive member.
    active = arg_bool;
}

// Both timers tick here; only the period differs. The tick reads for the next member
// of the poll group, which normally holds only this device.
void Device::getPermanentDataFromDeviceOrCheckDevice()
{
    // pollGroupIndex does not advance here, so a hidden or polled panel resumes with the same
    // member.
    if (!isVisible() || polledByMaster)
        return;
    // The group may have shrunk since the last tick: with 3 members, index 3 wraps to 0.
    if (pollGroupIndex >= pollGroup.size())
        pollGroupIndex = 0;
    Device *member = pollGroup.at(pollGroupIndex);
    // The member's own commandIndex and lists are used, not this device's.
    if (member->active) {
        if (member->needToBeChecked)
            member->checkDeviceState();
        else
            member->getPermanentDataFromDevice();
    }
    // An inactive member takes its turn without a request.
    ++pollGroupIndex;
}

void Device::checkDeviceState()
{
    pollNext(checkStateCommands);
}

void Device::getPermanentDataFromDevice()
{
    pollNext(permanentDataCommands);
}

void Device::pollNext(const QList<Command *> &list)
{
    // Returns before commandIndex moves, so an inactive device keeps its place.
    if (!active)
        return;
    if (list.isEmpty()) {
        // An empty list still sends a request, with code 0 and parameter 0.
        getDeviceData(0, 0, 0, 0);
        return;
    }
    // The index is shared by both lists: moving from index 4 of a 5-entry poll list to a 2-entry
    // check list restarts at 0, while index 1 carries over to entry 1.
    if (commandIndex >= list.size())
        commandIndex = 0;
    const Command *command = list.at(commandIndex);
    getDeviceData(command->code, command->param, 0, 0);
    ++commandIndex;
}

void Device::setDeviceName(QString name)
{
    deviceName = name;
    // Emitted even when the name is unchanged.
    emit deviceNameHasChanged(deviceName);
}

QString Device::getDeviceName()
{
    return deviceName;
}

void Device::addPermanentDataCommand(Command *command)
{
    addListedCommand(permanentDataCommands, command);
}

void Device::addCheckStateCommand(Command *command)
{
    addListedCommand(checkStateCommands, command);
}

void Device::addListedCommand(QList<Command *> &list, const Command *command)
{
    // The argument is used only for its key and is never stored; a key missing from the table
    // gives null and nothing is added.
    Command *own = commands.value(command->getCommandKey());
    if (own && !list.contains(own))
        list.append(own);
}

void Device::removePermanentDataCommand(quint8 code, quint8 param)
{
    removeListedCommand(permanentDataCommands, code, param);
}

void Device::removeCheckStateCommand(quint8 code, quint8 param)
{
    removeListedCommand(checkStateCommands, code, param);
}

void Device::removeListedCommand(QList<Command *> &list, quint8 code, quint8 param)
{
    for (int i = 0; i < list.size(); ++i) {
        // Matches on code and parameter rather than the key, and only the first match goes.
        if (list.at(i)->code == code && list.at(i)->param == param) {
            list.removeAt(i);
            return;
        }
    }
}

void Device::deleteAllCommands()
{
    // The lists hold pointers into commands, so they are emptied before those objects are deleted.
    permanentDataCommands.clear();
    checkStateCommands.clear();
    qDeleteAll(commands);
    commands.clear();
}

void Device::clearReceiptFrames()
{
    receiptFrames.clear();
}

int Device::setBaudRate(int bitsPerSecond)
{
    // linkThread stays null until createLink, so every call before that yields 0.
    return linkThread ? linkThread->setBaudRate(bitsPerSecond) : 0;
}

int Device::setReadTimeout(int ms)
{
    return linkThread ? linkThread->setReadTimeout(ms) : 0;
}

int Device::baudRate() const
{
    return linkThread ? linkThread->baudRate() : 0;
}

int Device::readTimeout() const
{
    return linkThread ? linkThread->readTimeout() : 0;
}

bool Device::pollGroupHolds(Device *owner, Device *device)
{
    return listHolds(owner->pollGroup, owner, device);
}

bool Device::pollMastersHold(Device *owner, Device *device)
{
    return listHolds(owner->pollMasters, owner, device);
}

void Device::addToPollGroup(Device *device)
{
    // A polled device does not poll others; the group holds each device once, and
    // this device from the start.
    if (polledByMaster)
        return;
    // This device is already in the group, so adding itself, or any device with the same
    // addresses, does nothing.
    for (const Device *member : qAsConst(pollGroup)) {
        if (sameAddresses(member, device))
            return;
    }
    pollGroup.append(device);
    // Called after the append because setPolledBy ignores a master whose group does not yet hold
    // this device.
    device->setPolledBy(true, this);
}

void Device::removeFromPollGroup(Device *device)
{
    for (int i = 0; i < pollGroup.size(); ++i) {
        if (!sameAddresses(pollGroup.at(i), device))
            continue;
        if (sameAddresses(device, this))
            return; // the group always holds this device
        // Called before removeAt for the same reason: setPolledBy only acts while the group still
        // holds this device.
        device->setPolledBy(false, this);
        pollGroup.removeAt(i);
        return;
    }
}

void Device::setPolledBy(bool polled, Device *master)
{
    // Only a master whose group holds this device is obeyed, which ties setPolledBy to
    // addToPollGroup and removeFromPollGroup.
    if (!pollGroupHolds(master, this))
        return;
    // Duplicates are refused, so masterCount counts distinct masters: with two masters, removing
    // one leaves the count at 1 and the device still polled.
    const bool known = pollMastersHold(this, master);
    if (polled && !known) {
        pollMasters.append(master);
        ++masterCount;
        polledByMaster = true;
    } else if (!polled && known) {
        pollMasters.erase(std::remove_if(pollMasters.begin(), pollMasters.end(),
                                         [master](const Device *entry) {
                                             return sameAddresses(entry, master);
                                         }),
                          pollMasters.end());
        if (--masterCount == 0)
            polledByMaster = false;
    }
}

void Device::queryDevicesDb(QString sql)
{
    // Reset first, so a missing database leaves zero counts and no cells.
    devicesDbColumnCount = 0;
    devicesDbRowCount = 0;
    devicesDbCells.clear();
    DevicesDatabase *database = DevicesDatabase::current();
    if (!database)
        return;
    // The statement's text runs as given: building it is the caller's business.
    SqliteQuery &connection = database->connection;
    connection.exec(sql.toUtf8().toStdString());
    devicesDbColumnCount = connection.nColumn;
    devicesDbRowCount = connection.nRow;
    devicesDbCells = connection.cells;
}

QString DevicesDatabase::chooseFolder()
{
    const QString onD = QStringLiteral("D://settings//");
    // D: is used whenever its folder can be made; otherwise C: is returned even if making its
    // folder fails.
    if (platform::makePath(onD))
        return onD;
    const QString onC = QStringLiteral("C://settings//");
    platform::ensureSystemDrive();
    platform::makePath(onC);
    return onC;
}

// windowsFolder is declared before connection, so the folder is chosen and made before the
// database path is built from it.
DevicesDatabase::DevicesDatabase()
    : windowsFolder(chooseFolder()),
      connection(QFile::encodeName(platform::mapPath(windowsFolder + QStringLiteral("devices.db")))
                     .toStdString())
{
    // A later instance replaces an earlier one in current().
    openDevicesDatabase = this;
}

DevicesDatabase::~DevicesDatabase()
{
    // Only the registered instance clears the pointer, so destroying a replaced one leaves the
    // newer one current.
    if (openDevicesDatabase == this)
        openDevicesDatabase = nullptr;
}

DevicesDatabase *DevicesDatabase::current()
{
    return openDevicesDatabase;
}
