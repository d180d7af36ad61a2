#pragma once

#include "command.h"
#include "sqlitedb.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class SerialPort;
class SerialSchedule;

// A controller on the bus, and at the same time the panel that shows and edits its
// parameters. Keeps what every device needs whatever its protocol: four address
// numbers, its command table, the poll and check lists and the two timers that read
// them while the panel is visible, and the state that reply evaluation fills. The
// protocol work is left to the virtual operations of a bus device. GUI thread only.
class Device : public QWidget
{
    Q_OBJECT
public:
    Device(SerialPort *port, int address0, int address1, int address2, int address3,
           bool active, bool needToBeChecked, QWidget *parent);
    ~Device() override;

    virtual int deviceAddress() = 0;
    // True when the recipe table was written (save), or when every stored row was sent
    // and answered by the controller (load), so an owner can tell the operator the truth.
    virtual bool saveReceiptInformation(QString dbPath) = 0;
    virtual bool loadReceiptInformation(QString dbPath) = 0;
    virtual void prepareReceiptInformation() = 0;
    virtual void createLink() = 0;
    virtual void initCommands() = 0;
    // childWidgets = every descendant widget, which replies refresh.
    virtual void collectChildWidgets();

    void setNoAnswerLimit(int limit);
    // A running timer keeps its period until it is next started.
    void setPollInterval(int ms);
    void setCheckInterval(int ms);
    // An empty name makes the widget's object name the table name.
    void setReceiptTableName(QString name);

    // Stop a running timer, then wait its interval while events are delivered.
    void stopPollTimer();
    void stopCheckTimer();
    // Stop the other timer, and start this one after a wait of its interval unless
    // it already runs.
    void switchToPollTimer();
    void switchToCheckTimer();

    // Reads the next command of the list; (0, 0) while the list is empty.
    void pollNext(const QList<Command *> &list);
    void getPermanentDataFromDevice();

    // Append the table's own descriptor with the key of the given one, once; nothing
    // when the table has no such command.
    void addPermanentDataCommand(Command *command);
    void addCheckStateCommand(Command *command);
    // Remove the first entry with that code and parameter; nothing when there is none.
    void removePermanentDataCommand(quint8 code, quint8 param);
    void removeCheckStateCommand(quint8 code, quint8 param);

    // Also empties the poll and check lists, which point into the table.
    void deleteAllCommands();
    void clearReceiptFrames();

    // The link's settings; 0 without a link.
    int setBaudRate(int bitsPerSecond);
    int setReadTimeout(int ms);
    int baudRate() const;
    int readTimeout() const;

    // The poll group: a master reads its group members in turn on its own ticks, and a
    // member that a master polls does nothing on its own. Devices are the same when
    // their four addresses are equal.
    void addToPollGroup(Device *device);
    void removeFromPollGroup(Device *device);
    void setPolledBy(bool polled, Device *master);
    // A member of owner's group (or masters) has device's addresses, which are not
    // owner's own.
    static bool pollGroupHolds(Device *owner, Device *device);
    static bool pollMastersHold(Device *owner, Device *device);

    // Runs the text as it is on the device database and keeps the result's counts and
    // cells; without an open database they stay 0 and empty.
    void queryDevicesDb(QString sql);

    QTimer pollTimer;
    QTimer checkTimer;
    int pollInterval = 120;
    int checkInterval = 220;
    int commandIndex = 0; // shared by the poll list and the check list
    QList<Command *> permanentDataCommands; // the poll list; entries belong to `commands`
    QList<Command *> checkStateCommands;    // the check list; entries belong to `commands`
    int devicesDbColumnCount = 0;
    int devicesDbRowCount = 0;
    std::vector<std::string> devicesDbCells; // row after row
    QString receiptTableName;
    QList<QByteArray> receiptFrames; // recipe write frames, 18 bytes each
    int noAnswerLimit = 2;
    int noAnswerCount = 0;
    std::unique_ptr<SerialSchedule> linkThread; // created by createLink
    SerialPort *port;                           // shared, not owned
    QList<Device *> pollGroup;   // polled in turn on this device's ticks; holds itself
    QList<Device *> pollMasters; // itself and the devices that poll it
    bool polledByMaster = false; // own ticks do nothing
    int pollGroupIndex = 0;
    int masterCount = 0;
    QHash<int, Command *> commands;             // by command key; owned
    QList<QWidget *> childWidgets;
    bool hasError = false;
    bool isWorking = false;
    int errorNumber = -1;
    int address0;
    int address1;
    int address2;
    int address3;
    int sourceAddress = 0;
    bool active;
    bool needToBeChecked; // while set, polling reads the check list
    QString deviceName;

signals:
    void deviceNameHasChanged(QString name);
    void hasGotDeviceAnswer(int code, int param, QString text, int address0, int address1,
                            int address2, int address3);

public slots:
    void setDeviceNeedToBeChecked(bool arg_bool);
    void setDeviceActive(bool arg_bool);
    void checkDeviceState();
    void setDeviceName(QString name);
    QString getDeviceName();
    virtual void setDeviceData(const Command *command, QString data_arg,
                               quint8 codeError_workPhase_arg = 0, quint8 status_arg = 0) = 0;
    virtual void getDeviceData(quint8 code_arg, quint8 param_arg,
                               quint8 codeError_workPhase_arg = 0, quint8 status_arg = 0) = 0;

private slots:
    void getPermanentDataFromDeviceOrCheckDevice();

private:
    void addListedCommand(QList<Command *> &list, const Command *command);
    static void removeListedCommand(QList<Command *> &list, quint8 code, quint8 param);
};

// The device database "devices.db" in "D://settings//", or in "C://settings//" when
// the folder on D: cannot be made; open while the object lives. The program entry
// creates it first thing: not a global constructor, because the data prefix is read
// from the environment, which tests set after static initialisation.
class DevicesDatabase
{
public:
    DevicesDatabase();
    ~DevicesDatabase();
    DevicesDatabase(const DevicesDatabase &) = delete;
    DevicesDatabase &operator=(const DevicesDatabase &) = delete;

    // The database the program opened, for the devices' queries; null while none is.
    static DevicesDatabase *current();

    // The Windows folder the database lives in, chosen (and made) when called.
    static QString chooseFolder();

    const QString windowsFolder;
    SqliteQuery connection;
};
