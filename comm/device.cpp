#include "device.h"

#include "drivemap.h"
#include "serialport.h"
#include "serialschedule.h"

#include <QFile>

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
    needToBeChecked = arg_bool;
    if (arg_bool)
        switchToCheckTimer();
    else
        switchToPollTimer();
}

void Device::setDeviceActive(bool arg_bool)
{
    active = arg_bool;
}

// Both timers tick here; only the period differs.
void Device::getPermanentDataFromDeviceOrCheckDevice()
{
    if (!isVisible() || !active)
        return;
    if (needToBeChecked)
        checkDeviceState();
    else
        getPermanentDataFromDevice();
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
    if (!active)
        return;
    if (list.isEmpty()) {
        getDeviceData(0, 0, 0, 0);
        return;
    }
    if (commandIndex >= list.size())
        commandIndex = 0;
    const Command *command = list.at(commandIndex);
    getDeviceData(command->code, command->param, 0, 0);
    ++commandIndex;
}

void Device::setDeviceName(QString name)
{
    deviceName = name;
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
    Command *own = commands.value(command->getCommandKey());
    if (own && !list.contains(own))
        list.append(own);
}

void Device::deleteAllCommands()
{
    permanentDataCommands.clear();
    checkStateCommands.clear();
    qDeleteAll(commands);
    commands.clear();
}

void Device::clearReceiptFrames()
{
    receiptFrames.clear();
}

QString DevicesDatabase::chooseFolder()
{
    const QString onD = QStringLiteral("D://settings//");
    if (platform::makePath(onD))
        return onD;
    const QString onC = QStringLiteral("C://settings//");
    platform::ensureSystemDrive();
    platform::makePath(onC);
    return onC;
}

DevicesDatabase::DevicesDatabase()
    : windowsFolder(chooseFolder()),
      connection(QFile::encodeName(platform::mapPath(windowsFolder + QStringLiteral("devices.db")))
                     .toStdString())
{
}
