/*
 * Unit tests for ZELK21Command. They cover its key from code and parameter, what its constructor
 * sets, how copying and assignment treat the parent widget and the other members, and the numbers
 * its enumerations have. makeCommand builds a command in which only code, parameter and parent
 * carry meaning. Every test builds its own commands, so no state passes between them.
 */
#include "command.h"

#include <QMetaEnum>
#include <QtTest>

#include <memory>

namespace {

// Everything but code, parameter and parent is zero, empty, UNSET_DATA_TYPE or UNCNOWNCOMANDTYPE.
std::unique_ptr<ZELK21Command> makeCommand(quint8 code, quint8 param, QWidget *parent = nullptr)
{
    return std::make_unique<ZELK21Command>(code, param, false, 0.0, 0.0, 0.0,
                                           Command_Types::UNSET_DATA_TYPE,
                                           ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString(),
                                           parent);
}

} // namespace

class TestCommand : public QObject
{
    Q_OBJECT
private slots:
    void key_isCodeTimes256PlusParam_data();
    void key_isCodeTimes256PlusParam();
    void key_ignoresEverythingButCodeAndParam();
    void construction_startsWithNoValueAndEnabled();
    void copy_takesEveryMemberWithoutParent();
    void assignment_dropsParentExceptOnSelf();
    void bindingEnumerations_matchWireValues();
};

void TestCommand::key_isCodeTimes256PlusParam_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("key");
    // The key is code * 256 + param: 0x40 * 256 + 0 = 16384, and 255/255 gives the largest key,
    // 65535.
    QTest::newRow("0x40/0") << 0x40 << 0 << 16384;
    QTest::newRow("0/5") << 0 << 5 << 5;
    QTest::newRow("255/255") << 255 << 255 << 65535;
    QTest::newRow("0/0") << 0 << 0 << 0;
}

void TestCommand::key_isCodeTimes256PlusParam()
{
    QFETCH(int, code);
    QFETCH(int, param);
    QFETCH(int, key);
    const auto command = makeCommand(quint8(code), quint8(param));
    QCOMPARE(command->getCommandKey(), key);
    // The qualified call runs Command's own getCommandKey, so both the base and the derived
    // computation are held to the same number.
    QCOMPARE(command->Command::getCommandKey(), key);
}

void TestCommand::key_ignoresEverythingButCodeAndParam()
{
    // `a` differs from `b` in every argument but code and parameter, and `b` also has both flags
    // cleared, yet the keys must match.
    const ZELK21Command a(0x3A, 1, true, 1.0, 2.0, 3.0, Command_Types::FIXED_POINT_3,
                          ZELK21Command::RW, 7, QStringLiteral("доз за смену"), nullptr);
    auto b = makeCommand(0x3A, 1);
    b->enabled = false;
    b->readOnFullUpdate = false;
    QCOMPARE(a.getCommandKey(), b->getCommandKey());
    // Through the base, as the device tables compute it.
    const Command &base = *b;
    // 0x3A * 256 + 1 = 0x3A01.
    QCOMPARE(base.getCommandKey(), 0x3A01);
}

void TestCommand::construction_startsWithNoValueAndEnabled()
{
    QWidget owner;
    // The fourth and sixth arguments land in auxValue1 and auxValue3. currentValue and auxValue0
    // start at zero whatever is passed.
    const ZELK21Command c(1, 2, true, 4.5, 5.5, 6.5, Command_Types::RAW_INT32, ZELK21Command::RO,
                          9, QStringLiteral("описание"), &owner);
    QCOMPARE(c.parentWidget(), &owner);
    QCOMPARE(c.currentValue, 0.0);
    QCOMPARE(c.auxValue0, 0.0);
    QVERIFY(c.enabled);
    QVERIFY(c.readOnFullUpdate);
    QCOMPARE(c.auxValue1, 4.5);
    QCOMPARE(c.auxValue3, 6.5);
    QCOMPARE(c.dataType, Command_Types::RAW_INT32);
    QCOMPARE(c.auxByte, quint8(9));
    QCOMPARE(c.commandType, ZELK21Command::RO);
    QCOMPARE(c.description, QStringLiteral("описание"));
    const Command *asBase = &c;
    // The command must also be reachable as a ZELK21Command through a Command pointer.
    QVERIFY(dynamic_cast<const ZELK21Command *>(asBase));
}

void TestCommand::copy_takesEveryMemberWithoutParent()
{
    QWidget owner;
    ZELK21Command source(0x10, 3, true, 1.0, 2.0, 3.0, Command_Types::FIXED_POINT_2,
                         ZELK21Command::EEPROM_SAVED_RW, 5, QStringLiteral("масса"), &owner);
    source.currentValue = 12.5;
    source.auxValue0 = 0.5;
    source.enabled = false;
    source.readOnFullUpdate = false;

    const ZELK21Command copy(source);
    // The source has a parent and the copy has none.
    QCOMPARE(copy.parentWidget(), nullptr);
    // 0x10 * 256 + 3 = 0x1003.
    QCOMPARE(copy.getCommandKey(), 0x1003);
    QCOMPARE(copy.dataType, Command_Types::FIXED_POINT_2);
    QCOMPARE(copy.auxByte, quint8(5));
    QCOMPARE(copy.description, QStringLiteral("масса"));
    // Values set after construction carry over too, not only the constructor's arguments.
    QCOMPARE(copy.currentValue, 12.5);
    QCOMPARE(copy.auxValue0, 0.5);
    QCOMPARE(copy.auxValue2, 2.0);
    QVERIFY(copy.inRecipe);
    QCOMPARE(copy.commandType, ZELK21Command::EEPROM_SAVED_RW);
    // A disabled command stays disabled in its copy: a device must not start reading
    // or writing it because it was copied.
    QVERIFY(!copy.enabled);
    QVERIFY(!copy.readOnFullUpdate);
}

void TestCommand::assignment_dropsParentExceptOnSelf()
{
    QWidget owner;
    auto target = makeCommand(1, 1, &owner);
    ZELK21Command source(0x20, 4, true, 0.0, 0.0, 0.0, Command_Types::FIXED_POINT_1,
                         ZELK21Command::WO, 0, QStringLiteral("x"), nullptr);
    source.enabled = false;

    // Self-assignment is the one case in which the parent survives.
    ZELK21Command &self = *target;
    self = *target;
    QCOMPARE(target->parentWidget(), &owner);

    *target = source;
    // Assigning from another command drops the target's parent, even though the source had none to
    // give.
    QCOMPARE(target->parentWidget(), nullptr);
    QCOMPARE(target->getCommandKey(), 0x2004);
    QCOMPARE(target->commandType, ZELK21Command::WO);
    QVERIFY(!target->enabled);
}

void TestCommand::bindingEnumerations_matchWireValues()
{
    const QMetaEnum protocol = QMetaEnum::fromType<Command_Types::ProtocolType>();
    // The protocol values must stay 0, 1 and 2, since the enum is looked up by name through
    // QMetaEnum.
    QCOMPARE(protocol.keyToValue("NONE_PROTOCOL"), 0);
    QCOMPARE(protocol.keyToValue("K730_PROTOCOL"), 1);
    QCOMPARE(protocol.keyToValue("ZELK_2_PROTOCOL"), 2);
    // The data type is not registered: forms carry it as a plain number.
    QCOMPARE(Command_Types::staticMetaObject.indexOfEnumerator("DataType"), -1);
    // Compared as plain numbers, since no metaobject knows this enum.
    QCOMPARE(int(Command_Types::RAW_INT32), 4);
    QCOMPARE(int(Command_Types::UNSET_DATA_TYPE), 8);
    const QMetaEnum type = QMetaEnum::fromType<ZELK21Command::CommandType>();
    // The unknown command type must stay at 5.
    QCOMPARE(type.keyToValue("UNCNOWNCOMANDTYPE"), 5);
}

QTEST_MAIN(TestCommand)
#include "tst_command.moc"
