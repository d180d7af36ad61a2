#pragma once

#include <QString>
#include <QWidget>

// The enumerations that command descriptors and the widget kit's properties use.
// Nothing creates an instance.
class Command_Types : public QObject
{
    Q_OBJECT
public:
    enum ProtocolType {
        NONE_PROTOCOL = 0,   // a bound widget sends no command signals
        K730_PROTOCOL = 1,
        ZELK_2_PROTOCOL = 2,
    };
    Q_ENUM(ProtocolType)

    // How a command's value is coded on the bus. Deliberately not registered with the
    // meta-object system: the push button's `Datatype` property carries it as a number.
    enum DataType {
        FIXED_POINT_0 = 0, // fixed point with 0 to 3 decimals
        FIXED_POINT_1 = 1,
        FIXED_POINT_2 = 2,
        FIXED_POINT_3 = 3,
        RAW_INT32 = 4,
        UNSET_DATA_TYPE = 8, // a descriptor built only to name a command
    };
};

// Descriptor of one controller command, named by its 8-bit code and parameter. A
// QWidget only so that it can live in the widget tree of a form; it is never shown.
// GUI thread only.
class Command : public QWidget
{
    Q_OBJECT
public:
    Command(quint8 code, quint8 param, bool inRecipe, double auxValue1, double auxValue2,
            double auxValue3, Command_Types::DataType dataType, quint8 auxByte,
            QString description, QWidget *parent);
    // A copy has no parent; an assignment removes the target's parent.
    Command(const Command &other);
    Command &operator=(const Command &other);
    ~Command() override = default;

    // code * 256 + param: equal for two descriptors exactly when they name the same
    // command, whatever their other members say.
    virtual int getCommandKey() const;

    quint8 code;
    quint8 param;
    Command_Types::DataType dataType;
    quint8 auxByte;
    QString description;
    double currentValue = 0.0; // last value the controller reported
    double auxValue0 = 0.0;
    double auxValue1;
    double auxValue2;
    double auxValue3;
    bool inRecipe;
    bool enabled = true;          // a device neither reads nor writes a disabled command
    bool readOnFullUpdate = true; // read when a device reads all its parameters

private:
    void copyFrom(const Command &other);
};

// The descriptor of a command of the ZELK bus; every descriptor the system creates is
// one, and a bus device recognises it by a dynamic cast.
class ZELK21Command : public Command
{
    Q_OBJECT
public:
    enum CommandType {
        EXECUTE = 0,
        RO = 1,
        WO = 2,
        RW = 3,
        EEPROM_SAVED_RW = 4,
        UNCNOWNCOMANDTYPE = 5,
    };
    Q_ENUM(CommandType)

    ZELK21Command(quint8 code, quint8 param, bool inRecipe, double auxValue1, double auxValue2,
                  double auxValue3, Command_Types::DataType dataType,
                  ZELK21Command::CommandType commandType, quint8 auxByte, QString description,
                  QWidget *parent);
    ZELK21Command(const ZELK21Command &other);
    ZELK21Command &operator=(const ZELK21Command &other);
    ~ZELK21Command() override = default;

    // The same key as Command's: code * 256 + param.
    int getCommandKey() const override;

    CommandType commandType;
};
