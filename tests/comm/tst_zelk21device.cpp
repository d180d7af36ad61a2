// The bus device against the simulated controller on a real pseudo-terminal: requests
// of its commands, replies that refresh its bound widgets, the status evaluation with
// its messages, missed answers and the full update.
#include "answerview.h"
#include "checkboxembedded.h"
#include "comboboxembedded.h"
#include "k730simulator.h"
#include "lineeditembedded.h"
#include "packetbuilders.h"
#include "serialport.h"
#include "simulatedport.h"
#include "stderrcapture.h"
#include "testprefix.h"
#include "zelk21device.h"
#include "zelk21link.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// A controller with a handful of commands, which records the replies it interprets.
class TestBusDevice : public ZELK21Device
{
    Q_OBJECT
public:
    // The addresses are passed in the base constructor's order (address0 to address3, then the
    // path flag). The table gets five commands, each keyed by code and parameter, with 0x40
    // present under parameters 0 and 1.
    explicit TestBusDevice(SerialPort *port, int address0 = 1, bool pathAddressing = false,
                           int address1 = 0, int address2 = 0, int address3 = 0)
        : ZELK21Device(port, address0, address1, address2, address3, pathAddressing, true, false,
                       nullptr)
    {
        // A reply to (0x10, 0) puts the device in check mode, as
        // reply_checkRequestPutsDeviceInCheckMode shows.
        addCommand(0x10, 0, false, 0, 0, 0, Command_Types::RAW_INT32, ZELK21Command::RO, 0, QString());
        // The fixed-point types give the decimals used for writes: 1 for 0x40, 2 for 0x41, 0 for
        // 0x42. Parameter 1 of 0x40 takes plain integers.
        addCommand(0x40, 0, true, 0, 0, 0, Command_Types::FIXED_POINT_1, ZELK21Command::RW, 0, QString());
        addCommand(0x40, 1, true, 0, 0, 0, Command_Types::RAW_INT32, ZELK21Command::RW, 0, QString());
        addCommand(0x41, 0, false, 0, 0, 0, Command_Types::FIXED_POINT_2, ZELK21Command::RW, 0, QString());
        addCommand(0x42, 0, false, 0, 0, 0, Command_Types::FIXED_POINT_0, ZELK21Command::RW, 0, QString());
    }

    // Uses the table's own key, code * 256 + param; for example (0x40, 1) gives 16385.
    Command *command(quint8 code, quint8 param) { return commands.value(code * 256 + param); }
    // Calls the device's reply slot by name, as if the link had delivered the reply, with both
    // quint32 arguments set to 1. If no slot matches the signature, invokeMethod fails and the
    // test records a failure.
    void takeReply(const ZELK21DataPacket &reply)
    {
        QVERIFY(QMetaObject::invokeMethod(this, "replyPacketReceived", Q_ARG(ZELK21DataPacket, reply),
                                          Q_ARG(quint32, 1), Q_ARG(quint32, 1)));
    }

    // The replies that reached processDeviceReply, in arrival order. Tests clear it after setup,
    // so only later replies count.
    QList<ZELK21DataPacket> interpreted;

protected:
    // Records the reply instead of interpreting it. A call here shows that the base accepted the
    // reply as controller data.
    void processDeviceReply(const ZELK21DataPacket &reply, const quint32 &, const quint32 &) override
    {
        interpreted.append(reply);
    }
};

// A widget outside the kit that shows answers: what it was shown goes to a shared log,
// under its name.
class RecordingView : public QWidget, public AnswerView
{
    Q_OBJECT
    Q_INTERFACES(AnswerView)
public:
    RecordingView(QWidget *parent, const QString &name, quint8 code, QStringList &log)
        : QWidget(parent), name(name), code(code), log(log)
    {
    }
    // The argument code hides the field, hence this->code. Only parameter 0 of the view's own code
    // is claimed.
    bool showsAnswersTo(quint8 code, quint8 param) const override { return code == this->code && param == 0; }
    void showAnswer(const QString &text, int number) override
    {
        // Lines look like name:text:number, for example first:4.5:0.
        log << QStringLiteral("%1:%2:%3").arg(name, text).arg(number);
    }

private:
    const QString name;
    const quint8 code;
    // Refers to a list owned by the test, which must outlive the view.
    QStringList &log;
};

// The device messages as lines, in the order they were sent.
class MessageLog : public QObject
{
public:
    // Turns each message signal into one line that starts with its kind. bool arguments print as 0
    // or 1. The log is the context object of each connection, so the connections end when the log
    // goes out of scope.
    explicit MessageLog(ZELK21Device *device)
    {
        connect(device, &ZELK21Device::handModeMes, this,
                [this](bool on) { lines << QStringLiteral("hand:%1").arg(on); });
        connect(device, &ZELK21Device::lastTaskFinishedMes, this,
                [this](bool on) { lines << QStringLiteral("task:%1").arg(on); });
        connect(device, &ZELK21Device::isWorkingMes, this,
                [this](bool on) { lines << QStringLiteral("work:%1").arg(on); });
        connect(device, &ZELK21Device::hasErrorResetMes, this,
                [this](const QString &text) { lines << QStringLiteral("reset:") + text; });
        connect(device, &ZELK21Device::hasConnectionOkMes, this,
                [this](const QString &text) { lines << QStringLiteral("ok:") + text; });
        connect(device, &ZELK21Device::hasConnectionErrorMes, this,
                [this](const QString &text) { lines << QStringLiteral("lost:") + text; });
        connect(device, &ZELK21Device::hasErrorMes, this, [this](qint32 number, const QString &text) {
            lines << QStringLiteral("error:%1:").arg(number) + text;
        });
        connect(device, &ZELK21Device::hasStateMes, this, [this](qint32 number, const QString &text) {
            lines << QStringLiteral("state:%1:").arg(number) + text;
        });
    }
    // Hands back the lines gathered so far and empties the log, so each step checks only its own
    // messages.
    QStringList take()
    {
        const QStringList taken = lines;
        lines.clear();
        return taken;
    }

    QStringList lines;
};

// Reads the literals as UTF-8, because many expected lines hold Cyrillic text.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// A reply as the controller sends it: CS data control, ao 1 to match the device's address0, and
// the given status, ntxt, code and parameter.
ZELK21DataPacket reply(quint8 status, quint8 ntxt, quint8 code = 0x40, quint8 param = 0)
{
    ZELK21DataPacket packet;
    packet.dataControl = ZELK21DataPacket::CS;
    packet.ao = 1;
    packet.status = status;
    packet.ntxt = ntxt;
    packet.code = code;
    packet.index = param;
    return packet;
}

} // namespace

class TestZelk21Device : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void write_fromBoundLineEdit_reachesWireAndRefreshesEveryBoundWidget();
    void write_fromBoundComboBox_refreshesComboCheckBoxAndLineEdit();
    void reply_refreshesEveryAnswerViewAmongChildrenInTheirOrder();
    void write_codesByTheTablesDataType_data();
    void write_codesByTheTablesDataType();
    void write_refusesEntriesThatDoNotFit_data();
    void write_refusesEntriesThatDoNotFit();
    void write_unknownCommandIsReportedAndNotSent();
    void read_onlyEnabledCommandsOfTheTable();
    void reply_showsTheRepliesOwnDecimals();
    void reply_forAnotherDeviceIsDropped();
    void reply_checkRequestPutsDeviceInCheckMode();
    void status_tableGivesEachMessageOnceWhileItLasts();
    void status_reportRules_data();
    void status_reportRules();
    void status_timePrefix();
    void noAnswer_fiveMissedGiveOneConnectionLoss_realReplyRestores();
    void garbageOnly_isMissedLikeSilence_oneConnectionLossAtTheLimit();
    void hangUp_connectionLossThenPollingResumesOnTheRelinkedLine();
    void noAnswer_eitherFormIsNoControllerData_data();
    void noAnswer_eitherFormIsNoControllerData();
    void fullUpdate_readsEveryEnabledFullUpdateCommand();
    void fullUpdate_asksAgainForAMissedAnswer_data();
    void fullUpdate_asksAgainForAMissedAnswer();
    void fullUpdate_stopsAtConnectionLoss();
    void deviceAddress_data();
    void deviceAddress();
    void accessLevel_reachesDeviceOnlyThroughOpenGate();
    void addCommand_replacesTheCommandUnderItsKey();
    void createLink_replacesTheLinkAndItsConnections();

private:
    // One request of the device's own, then the wait for its handling.
    bool exchange(quint8 code, quint8 param = 0);
    // A line edit of the device bound to command 0x40, whose value the controller holds
    // as 12.5.
    LineEditEmbedded *editBoundTo0x40Of12_5();

    TestPrefix prefix;
    // Recreated for each test, so every test starts with a fresh simulator and an empty frame log.
    std::unique_ptr<SimulatedPort> com1;
    // Owned here and deleted in cleanup before com1 is reset, the reverse of their creation order.
    TestBusDevice *device = nullptr;
};

void TestZelk21Device::initTestCase()
{
    QVERIFY(prefix.isValid());
    // The flag is static and stays set for all tests, so messages compare without a time stamp;
    // status_timePrefix clears it only briefly.
    ZELK21Device::noTimePrefix = true;
}

void TestZelk21Device::init()
{
    com1 = std::make_unique<SimulatedPort>();
    QVERIFY2(com1->isReady(), com1->failedStep());
    // Hidden, so its own timers read nothing: only the test's requests go out.
    device = new TestBusDevice(com1->port());
    // Error 0 is the one used for a lost connection, as the no-answer tests show. 6 and 7 are
    // ordinary errors, and 4 and 5 are states.
    device->addErrorText(0, QStringLiteral("Нет связи"));
    device->addErrorText(6, QStringLiteral("Перегруз"));
    device->addErrorText(7, QStringLiteral("Недогруз"));
    device->addStateText(4, QStringLiteral("Набор дозы"));
    device->addStateText(5, QStringLiteral("Выгрузка"));
}

void TestZelk21Device::cleanup()
{
    delete device;
    device = nullptr;
    com1.reset();
}

bool TestZelk21Device::exchange(quint8 code, quint8 param)
{
    // The spy is created before the request, so a quick answer is not missed. The result is false
    // if answerHandled does not arrive within 3 seconds; the garbage test shows that a request
    // answered only with garbage still ends.
    QSignalSpy handled(device, &ZELK21Device::answerHandled);
    device->getDeviceData(code, param);
    return handled.wait(3000);
}

LineEditEmbedded *TestZelk21Device::editBoundTo0x40Of12_5()
{
    // The binding takes effect only after collectChildWidgets. The simulator bytes {125, 0, 0, 1}
    // are mantissa 125 with one decimal, which is 12.5. The edit changes only when a reply is
    // read.
    auto *edit = new LineEditEmbedded(device);
    edit->setCommandCode(0x40);
    device->collectChildWidgets();
    com1->simulator().setValue(1, 0x40, 0, {125, 0, 0, 1});
    return edit;
}

void TestZelk21Device::write_fromBoundLineEdit_reachesWireAndRefreshesEveryBoundWidget()
{
    // Each edit is bound to parameter 0 and starts as "before", so any refresh is visible. The
    // Protocol property is what the rows vary.
    const auto boundEdit = [this](quint8 code, Command_Types::ProtocolType protocol) {
        auto *edit = new LineEditEmbedded(device);
        edit->setProperty("Protocol", QVariant::fromValue(protocol));
        edit->setCommandCode(code);
        edit->setCommandCodeParam(0);
        edit->setText(QStringLiteral("before"));
        return edit;
    };
    LineEditEmbedded *entered = boundEdit(0x40, Command_Types::ZELK_2_PROTOCOL);
    LineEditEmbedded *twin = boundEdit(0x40, Command_Types::K730_PROTOCOL);
    LineEditEmbedded *display = boundEdit(0x40, Command_Types::NONE_PROTOCOL);
    LineEditEmbedded *other = boundEdit(0x41, Command_Types::ZELK_2_PROTOCOL);
    device->collectChildWidgets();
    // Connected by signature, so entering text in this one edit issues the write.
    QVERIFY(connect(entered, SIGNAL(commandEntered(const Command *, QString)), device,
                    SLOT(setDeviceData(const Command *, QString))));
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);
    QSignalSpy handled(device, &ZELK21Device::answerHandled);

    entered->enterText(QStringLiteral("12.5"));
    QVERIFY(handled.wait(3000));

    // 12.5 with the command's one decimal: mantissa 125.
    QCOMPARE(com1->simulator().frames(), QList<QByteArray>{requestFrame(0x40, 0, true, {125, 0, 0, 1})});
    QCOMPARE(entered->text(), QStringLiteral("12.5"));
    QCOMPARE(twin->text(), QStringLiteral("12.5"));
    // Only the edits of 0x40 with the ZELK 2 or K730 protocol take the answer. The one with no
    // protocol and the one bound to 0x41 keep their text.
    QCOMPARE(display->text(), QStringLiteral("before"));
    QCOMPARE(other->text(), QStringLiteral("before"));
    QCOMPARE(device->command(0x40, 0)->currentValue, 12.5);
    QCOMPARE(answers.size(), 1);
    // The answer signal carries the code, the parameter and the shown text first.
    QCOMPARE(answers.at(0), (QVariantList{0x40, 0, QStringLiteral("12.5"), 1, 0, 0, 0}));
    QCOMPARE(device->interpreted.size(), 1);
    QCOMPARE(device->interpreted.at(0).code, quint8(0x40));
}

void TestZelk21Device::write_fromBoundComboBox_refreshesComboCheckBoxAndLineEdit()
{
    auto *combo = new ComboBoxEmbedded(device);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto *check = new CheckBoxEmbedded(device);
    // Watches bit 1 of the value. 2 is binary 10, so the box ends up checked.
    check->setControlledBit(1);
    auto *edit = new LineEditEmbedded(device);
    for (EmbeddedCommandInterface *bound : std::initializer_list<EmbeddedCommandInterface *>{combo, check, edit}) {
        bound->setCommandCode(0x40);
        bound->setCommandCodeParam(1);
    }
    device->collectChildWidgets();
    QVERIFY(connect(combo, SIGNAL(commandEntered(const Command *, QString)), device,
                    SLOT(setDeviceData(const Command *, QString))));
    QSignalSpy handled(device, &ZELK21Device::answerHandled);

    // activated(2) stands for picking the third item; the item's index is the value written.
    emit combo->activated(2);
    QVERIFY(handled.wait(3000));

    // For RAW_INT32 the plain integer is written, with a zero decimals byte.
    QCOMPARE(com1->simulator().frames(), QList<QByteArray>{requestFrame(0x40, 1, true, {2, 0, 0, 0})});
    QCOMPARE(combo->currentIndex(), 2);
    QVERIFY(check->isChecked());
    // The edit shows the integer without decimals.
    QCOMPARE(edit->text(), QStringLiteral("2"));
    QCOMPARE(device->command(0x40, 1)->currentValue, 2.0);
}

void TestZelk21Device::reply_refreshesEveryAnswerViewAmongChildrenInTheirOrder()
{
    // The device knows the views only through the interface: any widget that shows
    // answers is refreshed, a grandchild too, and only for its own command.
    QStringList log;
    new RecordingView(device, QStringLiteral("first"), 0x40, log);
    auto *panel = new QWidget(device);
    new RecordingView(panel, QStringLiteral("nested"), 0x40, log);
    new RecordingView(device, QStringLiteral("other"), 0x41, log);
    new RecordingView(device, QStringLiteral("last"), 0x40, log);
    device->collectChildWidgets();
    ZELK21DataPacket answer = reply(0x02, 0, 0x40, 0);
    // The reply carries 4.5 for command 0x40.
    answer.setValue(4.5, 1);

    device->takeReply(answer);

    // The order is that of the children, taken depth first: first, then nested under panel, then
    // last. other is bound to 0x41 and is not called.
    QCOMPARE(log, QStringList({QStringLiteral("first:4.5:0"), QStringLiteral("nested:4.5:0"),
                               QStringLiteral("last:4.5:0")}));
}

void TestZelk21Device::write_codesByTheTablesDataType_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("raw"); // the four value bytes, little-endian

    // The low three bytes are the signed 24-bit mantissa and the high byte is the decimals: 12.5 ×
    // 10 = 125 = 0x7D, with 0x01 on top.
    QTest::newRow("1 decimal") << 0x40 << 0 << QStringLiteral("12.5") << quint32(0x0100007D);
    // The blanks are trimmed; 3.25 × 100 = 325 = 0x145.
    QTest::newRow("2 decimals, blanks") << 0x41 << 0 << QStringLiteral(" 3.25 ") << quint32(0x02000145);
    // -0.005 × 100 = -0.5, which rounds away from zero to -1, or 0xFFFFFF in 24 bits.
    QTest::newRow("rounding half away from zero") << 0x41 << 0 << QStringLiteral("-0.005") << quint32(0x02FFFFFF);
    // The expected mantissa is 15 = 0x0F.
    QTest::newRow("tie rounded as doubles round it") << 0x41 << 0 << QStringLiteral("0.145") << quint32(0x0200000F);
    // The mantissa is -268, which is 0x1000000 - 268 = 0xFFFEF4 in 24 bits.
    QTest::newRow("negative tie") << 0x41 << 0 << QStringLiteral("-2.675") << quint32(0x02FFFEF4);
    // 2^23 - 1 = 0x7FFFFF with 0 decimals, the upper end of the mantissa.
    QTest::newRow("largest mantissa") << 0x42 << 0 << QStringLiteral("8388607") << quint32(0x007FFFFF);
    // -2^23, which is 0x800000 in 24 bits, the lower end.
    QTest::newRow("smallest mantissa") << 0x42 << 0 << QStringLiteral("-8388608") << quint32(0x00800000);
    // RAW_INT32 cuts the fraction toward zero, 12.7 to 12 and -3.9 to -3, and fills all four
    // bytes.
    QTest::newRow("integer truncated") << 0x40 << 1 << QStringLiteral("12.7") << quint32(12);
    QTest::newRow("negative integer truncated") << 0x40 << 1 << QStringLiteral("-3.9") << quint32(-3);
    // The integer range accepts from the signed minimum up to the unsigned maximum.
    QTest::newRow("largest unsigned") << 0x40 << 1 << QStringLiteral("4294967295") << quint32(0xFFFFFFFF);
    QTest::newRow("smallest signed") << 0x40 << 1 << QStringLiteral("-2147483648") << quint32(0x80000000);
}

void TestZelk21Device::write_codesByTheTablesDataType()
{
    QFETCH(int, code);
    QFETCH(int, param);
    QFETCH(QString, text);
    QFETCH(quint32, raw);
    // The given descriptor only names the command: its own data type is not used.
    ZELK21Command naming(quint8(code), quint8(param), false, 0, 0, 0, Command_Types::UNSET_DATA_TYPE,
                         ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString(), nullptr);
    QSignalSpy requests(device, &ZELK21Device::requestSignal);
    // ntxt 3 and status 5 pass into the packet unchanged.
    device->setDeviceData(&naming, text, 3, 5);
    QCOMPARE(requests.size(), 1);
    const auto sent = requests.at(0).at(0).value<ZELK21DataPacket>();
    // Writes go out with WTS as the data control; reads use 0, as
    // read_onlyEnabledCommandsOfTheTable checks.
    QCOMPARE(sent.dataControl, quint8(ZELK21DataPacket::WTS));
    QCOMPARE(sent.code, quint8(code));
    QCOMPARE(sent.index, quint8(param));
    QCOMPARE(sent.ntxt, quint8(3));
    QCOMPARE(sent.status, quint8(5));
    QCOMPARE(sent.rawValue(), raw);
}

void TestZelk21Device::write_refusesEntriesThatDoNotFit_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty") << 0x40 << 0 << QString() << QStringLiteral("пустое значение");
    QTest::newRow("blanks") << 0x40 << 0 << QStringLiteral("  ") << QStringLiteral("пустое значение");
    QTest::newRow("letters") << 0x40 << 0 << QStringLiteral("abc") << QStringLiteral("не число");
    QTest::newRow("decimal comma") << 0x40 << 0 << QStringLiteral("12,5") << QStringLiteral("не число");
    QTest::newRow("not finite") << 0x40 << 0 << QStringLiteral("inf") << QStringLiteral("не конечное число");
    QTest::newRow("nan") << 0x40 << 1 << QStringLiteral("nan") << QStringLiteral("не конечное число");
    // 838860.8 × 10 = 8388608, one more than the largest 24-bit mantissa.
    QTest::newRow("mantissa too large") << 0x40 << 0 << QStringLiteral("838860.8")
                                        << QStringLiteral("вне диапазона 24-битной мантиссы");
    QTest::newRow("mantissa too small") << 0x42 << 0 << QStringLiteral("-8388609")
                                        << QStringLiteral("вне диапазона 24-битной мантиссы");
    // Rounding away from zero turns it into 8388608, which is out of range.
    QTest::newRow("rounds out of range") << 0x42 << 0 << QStringLiteral("8388607.5")
                                         << QStringLiteral("вне диапазона 24-битной мантиссы");
    // 1e30 × 100 is beyond any 64-bit integer as well; the same range reason is expected.
    QTest::newRow("beyond any 64-bit mantissa") << 0x41 << 0 << QStringLiteral("1e30")
                                                << QStringLiteral("вне диапазона 24-битной мантиссы");
    // 2^32 and -2^31 - 1, one step past each end of the integer range.
    QTest::newRow("integer too large") << 0x40 << 1 << QStringLiteral("4294967296")
                                       << QStringLiteral("вне диапазона 32-битного целого");
    QTest::newRow("integer too small") << 0x40 << 1 << QStringLiteral("-2147483649")
                                       << QStringLiteral("вне диапазона 32-битного целого");
}

void TestZelk21Device::write_refusesEntriesThatDoNotFit()
{
    QFETCH(int, code);
    QFETCH(int, param);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QSignalSpy requests(device, &ZELK21Device::requestSignal);
    StderrCapture diagnostics;
    // The command is looked up in the device's table, so its data type decides the checks.
    device->setDeviceData(device->command(quint8(code), quint8(param)), text);
    const QString written = diagnostics.text();
    QCOMPARE(requests.size(), 0);
    // The diagnostic names the code, the parameter and the quoted text, then a reason; only its
    // start and the reason are checked.
    QVERIFY2(written.startsWith(QStringLiteral("ZELK21Device::setDeviceData команда %1,%2: значение \"%3\" "
                                               "не записано: ")
                                    .arg(code)
                                    .arg(param)
                                    .arg(text)),
             qPrintable(written));
    QVERIFY2(written.contains(reason), qPrintable(written));
}

void TestZelk21Device::write_unknownCommandIsReportedAndNotSent()
{
    ZELK21Command unknown(200, 0, false, 0, 0, 0, Command_Types::UNSET_DATA_TYPE,
                          ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString(), nullptr);
    // A plain Command, not a ZELK21Command.
    Command plain(0x40, 0, false, 0, 0, 0, Command_Types::FIXED_POINT_1, 0, QString(), nullptr);
    QSignalSpy requests(device, &ZELK21Device::requestSignal);
    StderrCapture diagnostics;
    device->setDeviceData(&unknown, QStringLiteral("1"));
    device->setDeviceData(&plain, QStringLiteral("1"));
    device->setDeviceData(nullptr, QStringLiteral("1"));
    device->command(0x40, 0)->enabled = false;
    device->setDeviceData(device->command(0x40, 0), QStringLiteral("1"));
    // Three lines for four refused calls: code 200 is unsupported, and the plain Command and the
    // null pointer both give the not-ZELK21 line. The disabled 0x40 is dropped without any line.
    QCOMPARE(diagnostics.text(),
             QStringLiteral("ZELK21Device::setDeviceData команда 200 не поддерживается\n"
                            "ZELK21Device::setDeviceData команда НЕ ZELK21 протокола\n"
                            "ZELK21Device::setDeviceData команда НЕ ZELK21 протокола\n"));
    QCOMPARE(requests.size(), 0);
}

void TestZelk21Device::read_onlyEnabledCommandsOfTheTable()
{
    QSignalSpy requests(device, &ZELK21Device::requestSignal);
    // One argument, as a connection by signature may call it: parameter 0.
    QVERIFY(QMetaObject::invokeMethod(device, "getDeviceData", Q_ARG(quint8, 0x41)));
    // 0x55 is not in the table and 0x42 is disabled, so only the 0x41 request is sent.
    device->getDeviceData(0x55, 0);
    device->command(0x42, 0)->enabled = false;
    device->getDeviceData(0x42, 0);
    QCOMPARE(requests.size(), 1);
    const auto sent = requests.at(0).at(0).value<ZELK21DataPacket>();
    QCOMPARE(sent.code, quint8(0x41));
    QCOMPARE(sent.index, quint8(0));
    QCOMPARE(sent.dataControl, quint8(0));
    // A plain-addressed request carries only the Time bit, as deviceAddress also checks.
    QCOMPARE(sent.address.addressControl, quint8(ZELK21DestAddressPacket::Time));
    QCOMPARE(sent.ao, quint8(31));
    // The frame reaches the simulator through the port later, hence the retrying compare.
    QTRY_COMPARE(com1->simulator().frames(), QList<QByteArray>{requestFrame(0x41, 0, false)});
}

void TestZelk21Device::reply_showsTheRepliesOwnDecimals()
{
    auto *edit = new LineEditEmbedded(device);
    edit->setCommandCode(0x40);
    auto *combo = new ComboBoxEmbedded(device);
    combo->addItem(QStringLiteral("a"));
    combo->setCommandCode(0x40);
    combo->setCommandCodeParam(1);
    device->collectChildWidgets();
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);

    // Mantissa 4567 with two decimals, for a command of one decimal.
    com1->simulator().setValue(1, 0x40, 0, {0xD7, 0x11, 0x00, 0x02});
    QVERIFY(exchange(0x40));
    // The reply's two decimals win over the command's one: 45.67, not 456.7.
    QCOMPARE(edit->text(), QStringLiteral("45.67"));
    QCOMPARE(device->command(0x40, 0)->currentValue, 45.67);

    // Four 0xFF bytes for RAW_INT32 read as unsigned 4294967295.
    com1->simulator().setValue(1, 0x40, 1, {0xFF, 0xFF, 0xFF, 0xFF});
    QVERIFY(exchange(0x40, 1));
    QCOMPARE(answers.last().at(2).toString(), QStringLiteral("4294967295"));
    // No item stands for that value, so the combo shows no selection.
    QCOMPARE(combo->currentIndex(), -1);
}

void TestZelk21Device::reply_forAnotherDeviceIsDropped()
{
    QSignalSpy handled(device, &ZELK21Device::answerHandled);
    MessageLog log(device);
    // Reset by hand, so it staying false shows that neither reply counted.
    device->answerArrived = false;
    ZELK21DataPacket foreign = reply(0x04, 0);
    // ao 2 is not this device's address.
    foreign.ao = 2;
    device->takeReply(foreign);
    // Path addressed: all four addresses must match.
    ZELK21DataPacket path = reply(0x04, 0);
    // Path addressing is on, but address1 is 3 while the device's is 0.
    path.dataControl |= ZELK21DataPacket::SubL;
    path.address.address0 = 1;
    path.address.address1 = 3;
    device->takeReply(path);
    QCOMPARE(handled.size(), 0);
    QVERIFY(log.lines.isEmpty());
    QVERIFY(!device->answerArrived);
    QVERIFY(device->interpreted.isEmpty());

    // A reply for a command the table lacks is handled, but announces no answer.
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);
    // Code 0x77 is not in the table.
    device->takeReply(reply(0x04, 0, 0x77));
    QVERIFY(device->answerArrived);
    QCOMPARE(answers.size(), 0);
    QVERIFY(device->interpreted.isEmpty());
}

void TestZelk21Device::reply_checkRequestPutsDeviceInCheckMode()
{
    QVERIFY(!device->needToBeChecked);
    // A reply to (0x10, 0) sets needToBeChecked and starts checkTimer.
    device->takeReply(reply(0x04, 0, 0x10, 0));
    QVERIFY(device->needToBeChecked);
    QVERIFY(device->checkTimer.isActive());
}

// Each step: the status and ntxt the controller reports, and the messages of the reply.
void TestZelk21Device::status_tableGivesEachMessageOnceWhileItLasts()
{
    // One reply's status and ntxt, the exact messages expected, and the device's working flag and
    // error number afterwards, with -1 meaning no error.
    struct Step
    {
        quint8 status;
        quint8 ntxt;
        QStringList messages;
        bool working;
        int errorNumber;
    };
    // Every reply sends hand and ok, and reset while no error stands. task, work, state and error
    // lines come only when their value changes; after an error is reset the state is announced
    // again.
    const Step steps[] = {
        // Working in automatic mode, filling: the first reply sends both edges.
        {0x06, 4, texts({"hand:0", "task:0", "work:1", "reset:", "ok:Связь установлена", "state:4:Набор дозы"}), true, -1},
        {0x06, 4, texts({"hand:0", "reset:", "ok:Связь установлена"}), true, -1},
        // The task finished and the doser stopped.
        {0x05, 5, texts({"hand:0", "task:1", "work:0", "reset:", "ok:Связь установлена", "state:5:Выгрузка"}), false, -1},
        {0x05, 5, texts({"hand:0", "reset:", "ok:Связь установлена"}), false, -1},
        // An error lasts two replies, then another error, then the first again.
        {0x84, 6, texts({"hand:0", "task:0", "ok:Связь установлена", "error:6:Перегруз"}), false, 6},
        {0x84, 6, texts({"hand:0", "ok:Связь установлена"}), false, 6},
        {0x84, 7, texts({"hand:0", "ok:Связь установлена", "error:7:Недогруз"}), false, 7},
        {0x84, 6, texts({"hand:0", "ok:Связь установлена", "error:6:Перегруз"}), false, 6},
        // The error reset: the state before the error is announced again.
        {0x04, 5, texts({"hand:0", "reset:", "ok:Связь установлена", "state:5:Выгрузка"}), false, -1},
        // Hand mode.
        {0x00, 5, texts({"hand:1", "reset:", "ok:Связь установлена"}), false, -1},
        // An error without a text: once, with its number.
        {0x84, 40, texts({"hand:0", "ok:Связь установлена", "error:40:Ошибка номер 40"}), false, 40},
        {0x84, 40, texts({"hand:0", "ok:Связь установлена"}), false, 40},
        {0x06, 4, texts({"hand:0", "work:1", "reset:", "ok:Связь установлена", "state:4:Набор дозы"}), true, -1},
    };
    MessageLog log(device);
    int index = 0;
    for (const Step &step : steps) {
        // Both are set before the request, so the next reply carries them.
        com1->simulator().setStatus(1, step.status);
        com1->simulator().setNtxt(1, step.ntxt);
        QVERIFY(exchange(0x40));
        const QStringList messages = log.take();
        QVERIFY2(messages == step.messages,
                 qPrintable(QStringLiteral("step %1: %2").arg(index).arg(messages.join(u' '))));
        QCOMPARE(device->isWorking, step.working);
        QCOMPARE(device->hasError, step.errorNumber >= 0);
        QCOMPARE(device->errorNumber, step.errorNumber);
        ++index;
    }
}

void TestZelk21Device::status_reportRules_data()
{
    QTest::addColumn<QList<int>>("errors"); // -1: an error-free reply; -2: clear the reports
    QTest::addColumn<bool>("zeroListed");
    QTest::addColumn<QStringList>("announced");

    QTest::newRow("a lasting error once") << QList<int>{6, 6, 6} << false << texts({"error:6"});
    QTest::newRow("again after an error-free reply")
        << QList<int>{6, -1, 6} << false << texts({"error:6", "error:6"});
    QTest::newRow("again after clearing the reports")
        << QList<int>{6, -2, 6} << false << texts({"error:6", "error:6"});
    // Error 40 has no text. It is still announced, and it makes 6 announceable again.
    QTest::newRow("an unlisted error re-arms the listed ones")
        << QList<int>{6, 40, 40, 6} << false << texts({"error:6", "error:40", "error:6"});
    // With error 0's text removed, an error 0 reply announces nothing.
    QTest::newRow("an unlisted error 0 never") << QList<int>{0, 0} << false << QStringList{};
    // A reply to command 30 counts as error 0, whatever its status and ntxt say.
    QTest::newRow("the sub-level connection failure is error 0")
        << QList<int>{30, 30} << true << texts({"error:0"});
}

void TestZelk21Device::status_reportRules()
{
    QFETCH(QList<int>, errors);
    QFETCH(bool, zeroListed);
    QFETCH(QStringList, announced);
    // Error 0 is dropped from both tables unless the row keeps it listed.
    if (!zeroListed) {
        device->errorTexts.remove(0);
        device->errorReportable.remove(0);
    }
    QStringList got;
    // The lambda takes only the number; Qt passes it the leading arguments of the signal.
    connect(device, &ZELK21Device::hasErrorMes, this,
            [&got](qint32 number) { got << QStringLiteral("error:%1").arg(number); });
    for (int error : qAsConst(errors)) {
        if (error == -2)
            device->clearErrorReports();
        else if (error == -1)
            device->takeReply(reply(0x04, 0));
        else if (error == 30)
            device->takeReply(reply(0x04, 9, 30, 0)); // whatever its status says
        else
            device->takeReply(reply(0x84, quint8(error)));
    }
    QCOMPARE(got, announced);
}

void TestZelk21Device::status_timePrefix()
{
    MessageLog log(device);
    // The flag is static, so it is set back below before any other test runs.
    ZELK21Device::noTimePrefix = false;
    device->takeReply(reply(0x84, 6));
    device->takeReply(reply(0x04, 4));
    ZELK21Device::noTimePrefix = true;
    // ok, error 6 and state 4 lines carry an (hh:mm:ss) stamp after their kind. There are four of
    // them: two ok lines, one error and one state.
    const QRegularExpression prefixed(QStringLiteral("^(ok|error:6|state:4):\\(\\d\\d:\\d\\d:\\d\\d\\): "));
    QCOMPARE(log.lines.filter(prefixed).size(), 4);
    // reset has empty text, and it carries no stamp.
    QVERIFY(log.lines.contains(QStringLiteral("reset:")));
}

// A missed answer is no controller data: nothing of the device's values or panel
// changes, only the count towards the lost connection.
void TestZelk21Device::noAnswer_fiveMissedGiveOneConnectionLoss_realReplyRestores()
{
    device->setNoAnswerLimit(5);
    auto *edit = editBoundTo0x40Of12_5();
    // Status 0x06 makes the device working, so the check below can show that isWorking survives
    // the misses.
    com1->simulator().setStatus(1, 0x06);
    QVERIFY(exchange(0x40));
    QCOMPARE(edit->text(), QStringLiteral("12.5"));
    device->interpreted.clear();

    MessageLog log(device);
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);
    QSignalSpy missed(device, &ZELK21Device::hasGotNoAnswer);
    // The simulator now answers nothing.
    com1->simulator().setSilent(true);
    // From the first miss hasError is set with error 0, yet no message is sent and check mode is
    // not entered.
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(exchange(0x40));
        QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join(u' ')));
        QVERIFY(device->hasError);
        QCOMPARE(device->errorNumber, 0);
        QVERIFY(!device->needToBeChecked);
    }
    // The fifth miss reaches the limit: one loss line and one error 0 line, and the device enters
    // check mode and marks noConnection.
    QVERIFY(exchange(0x40));
    QCOMPARE(log.take(), texts({"lost:Нет связи", "error:0:Нет связи"}));
    QVERIFY(device->needToBeChecked);
    QVERIFY(device->noConnection);

    QCOMPARE(missed.size(), 5);
    QCOMPARE(missed.at(0), (QVariantList{0x40, 0, 1, 0, 0, 0}));
    QCOMPARE(answers.size(), 0);
    QVERIFY(device->interpreted.isEmpty());
    QCOMPARE(edit->text(), QStringLiteral("12.5"));
    QCOMPARE(device->command(0x40, 0)->currentValue, 12.5);
    // isWorking keeps its last real value.
    QVERIFY(device->isWorking);

    com1->simulator().setSilent(false);
    QVERIFY(exchange(0x40));
    // One real reply clears the error. reset and ok come back; hand appears too, while work and
    // state do not, since they did not change.
    QCOMPARE(log.take(), texts({"hand:0", "reset:", "ok:Связь установлена"}));
    QVERIFY(!device->hasError);
    QVERIFY(!device->noConnection);
    QCOMPARE(answers.size(), 1);
}

// Replies that never decode are no controller data either: each request counts as
// missed, and the limit gives one connection loss while the values stay as they were.
void TestZelk21Device::garbageOnly_isMissedLikeSilence_oneConnectionLossAtTheLimit()
{
    const int limit = 3;
    device->setNoAnswerLimit(limit);
    auto *edit = editBoundTo0x40Of12_5();
    QVERIFY(exchange(0x40));
    QCOMPARE(edit->text(), QStringLiteral("12.5"));
    device->interpreted.clear();

    MessageLog log(device);
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);
    QSignalSpy missed(device, &ZELK21Device::hasGotNoAnswer);
    // The simulator's value changes to 9.9 now, so any controller data taken during the garbage
    // phase would show.
    com1->simulator().setValue(1, 0x40, 0, {99, 0, 0, 1});
    com1->simulator().setGarbageOnly(true);
    for (int i = 1; i < limit; ++i) {
        QVERIFY2(exchange(0x40), "a request answered only with garbage ends all the same");
        QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join(u' ')));
    }
    // The third request reaches the limit.
    QVERIFY(exchange(0x40));
    QCOMPARE(log.take(), texts({"lost:Нет связи", "error:0:Нет связи"}));
    QVERIFY(device->noConnection);
    QVERIFY(device->needToBeChecked);
    // Garbage goes on: the error is not announced again.
    for (int i = 0; i < limit; ++i)
        QVERIFY(exchange(0x40));
    QVERIFY(!log.lines.contains(QStringLiteral("error:0:Нет связи")));

    // 2 × limit = 6: three misses before the loss and three after it.
    QCOMPARE(missed.size(), 2 * limit);
    QCOMPARE(answers.size(), 0);
    QVERIFY(device->interpreted.isEmpty());
    QCOMPARE(edit->text(), QStringLiteral("12.5"));
    QCOMPARE(device->command(0x40, 0)->currentValue, 12.5);

    com1->simulator().setGarbageOnly(false);
    QVERIFY(exchange(0x40));
    QVERIFY(!device->noConnection);
    // The first decoded reply brings the new mantissa 99 with one decimal, which is 9.9.
    QCOMPARE(edit->text(), QStringLiteral("9.9"));
}

// The port's line hangs up under a polling device (an adapter unplugged, or the
// controller's end restarted on a new line under the same COM port): the device shows
// the lost connection as for a silent controller, and its own polling carries on to
// the new line without anyone opening the port.
void TestZelk21Device::hangUp_connectionLossThenPollingResumesOnTheRelinkedLine()
{
    device->setNoAnswerLimit(2);
    // 0x40 is both polled data and the check-state command, so the device's timers keep asking for
    // it.
    device->addPermanentDataCommand(device->command(0x40, 0));
    device->addCheckStateCommand(device->command(0x40, 0));
    auto *edit = editBoundTo0x40Of12_5();
    MessageLog log(device);
    device->show(); // its timers poll while it is visible
    // The long timeouts leave room for polling by the device's own timers.
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("12.5"), 5000);

    com1->simulator().hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(log.lines.contains(QStringLiteral("error:0:Нет связи")), 10000);
    QVERIFY(log.lines.contains(QStringLiteral("lost:Нет связи")));
    // The port reports the hang-up as lost.
    QVERIFY(com1->port()->isLost());
    QCOMPARE(edit->text(), QStringLiteral("12.5"));
    log.lines.clear();

    com1->simulator().setValue(1, 0x40, 0, {99, 0, 0, 1});
    const quint64 before = com1->simulator().requestCount();
    // The port is not reopened here. The rising request count shows that polling reached the new
    // line by itself.
    QVERIFY(com1->simulator().restartOnNewLine());
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("9.9"), 10000);
    QVERIFY(com1->simulator().requestCount() > before);
    QVERIFY(log.lines.contains(QStringLiteral("ok:Связь установлена")));
    QVERIFY(com1->port()->isOpen());
    // Hidden again, so its timers stop polling before cleanup.
    device->hide();
}

void TestZelk21Device::noAnswer_eitherFormIsNoControllerData_data()
{
    QTest::addColumn<bool>("path");
    QTest::newRow("plain: the request's command, status 0x80") << false;
    QTest::newRow("path: command 0x1E") << true;
}

void TestZelk21Device::noAnswer_eitherFormIsNoControllerData()
{
    QFETCH(bool, path);
    // Adds 0x1E to the table, so the path form's command is known.
    device->addCommand(0x1E, 0, false, 0, 0, 0, Command_Types::RAW_INT32, ZELK21Command::RO, 0, QString());
    auto *edit = new LineEditEmbedded(device);
    edit->setCommandCode(path ? 0x1E : 0x40);
    device->collectChildWidgets();
    // A working reply first, so that isWorking must survive the no-answer reply.
    device->takeReply(reply(0x06, 4)); // working
    // The values are set to 7 by hand, so any overwrite from the made-up reply would show.
    edit->setText(QStringLiteral("7"));
    device->command(0x40, 0)->currentValue = 7;
    device->command(0x1E, 0)->currentValue = 7;
    device->interpreted.clear();
    MessageLog log(device);
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);
    QSignalSpy missed(device, &ZELK21Device::hasGotNoAnswer);

    ZELK21DataPacket synthetic = reply(0, 0);
    synthetic.address.address0 = 1;
    if (path) {
        synthetic.address.addressControl = ZELK21DestAddressPacket::SubL;
        synthetic.makeNoAnswerPathReply(ZELK21DataPacket::NoAnswerReply);
    } else {
        synthetic.makeNoAnswerReply(1, ZELK21DataPacket::NoAnswerReply);
    }
    device->answerArrived = false;
    device->takeReply(synthetic);

    QVERIFY(device->answerArrived);
    QCOMPARE(missed.size(), 1);
    QCOMPARE(answers.size(), 0);
    QVERIFY(log.lines.isEmpty());
    QVERIFY(device->interpreted.isEmpty());
    QCOMPARE(edit->text(), QStringLiteral("7"));
    QCOMPARE(device->command(0x40, 0)->currentValue, 7.0);
    QCOMPARE(device->command(0x1E, 0)->currentValue, 7.0);
    QVERIFY(device->isWorking);
    QVERIFY(device->hasError);
    QCOMPARE(device->errorNumber, 0);
    // The made-up reply counts once toward the limit.
    QCOMPARE(device->noAnswerCount, 1);
}

void TestZelk21Device::fullUpdate_readsEveryEnabledFullUpdateCommand()
{
    // A reply of (0x10, 0) asks for check mode again: it is read in check mode only.
    device->command(0x10, 0)->readOnFullUpdate = false;
    device->command(0x42, 0)->enabled = false;
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);

    // Not in check mode and not forced, so no request is sent.
    device->updateAllInformation(false); // not in check mode: nothing
    QVERIFY(com1->simulator().frames().isEmpty());

    // In check mode the update runs its requests before returning, leaves check mode, and starts
    // pollTimer.
    device->setDeviceNeedToBeChecked(true);
    device->updateAllInformation(false);
    QVERIFY(!device->needToBeChecked);
    QVERIFY(device->pollTimer.isActive());
    QCOMPARE(answers.size(), 3); // the last answer too is waited for
    // With 0x10 and 0x42 left out, three requests go out in ascending code and parameter.
    QCOMPARE(com1->simulator().frames(), (QList<QByteArray>{requestFrame(0x40, 0, false),
                                                     requestFrame(0x40, 1, false),
                                                     requestFrame(0x41, 0, false)}));

    com1->simulator().clearFrames();
    // Forcing runs the same three requests again.
    device->updateAllInformation(true); // forced, whatever the mode
    QCOMPARE(answers.size(), 6);
    QCOMPARE(com1->simulator().frames().size(), 3);
}

void TestZelk21Device::fullUpdate_asksAgainForAMissedAnswer_data()
{
    QTest::addColumn<int>("missed");   // answers to (0x40, 0) the controller leaves out
    QTest::addColumn<int>("requests"); // of (0x40, 0)
    QTest::addColumn<bool>("complete");
    QTest::newRow("one missed") << 1 << 2 << true;
    QTest::newRow("two missed") << 2 << 3 << true;
    // Never answered: FullUpdateAttempts requests, after which the update gives up and the later
    // commands are not asked.
    QTest::newRow("never answered") << 1000 << ZELK21Device::FullUpdateAttempts << false;
}

void TestZelk21Device::fullUpdate_asksAgainForAMissedAnswer()
{
    QFETCH(int, missed);
    QFETCH(int, requests);
    QFETCH(bool, complete);
    device->command(0x10, 0)->readOnFullUpdate = false;
    device->command(0x42, 0)->enabled = false;
    device->setNoAnswerLimit(5); // the main window's: misses of one command stay below it
    editBoundTo0x40Of12_5();
    // The simulator drops that many answers to (0x40, 0) before it answers.
    com1->simulator().missAnswers(0x40, 0, missed);

    device->updateAllInformation(true);
    QList<QByteArray> expected;
    for (int i = 0; i < requests; ++i)
        expected << requestFrame(0x40, 0, false);
    if (complete)
        expected << requestFrame(0x40, 1, false) << requestFrame(0x41, 0, false);
    QCOMPARE(com1->simulator().frames(), expected);
    // An incomplete update leaves check mode set, with its timer running.
    QCOMPARE(device->needToBeChecked, !complete);
    QCOMPARE(device->checkTimer.isActive(), !complete);
    // The controller's value, not the made-up reply's.
    QCOMPARE(device->command(0x40, 0)->currentValue, complete ? 12.5 : 0.0);
}

void TestZelk21Device::fullUpdate_stopsAtConnectionLoss()
{
    device->setNoAnswerLimit(2);
    com1->simulator().setSilent(true);
    // With the controller silent and a limit of 2, the update ends early.
    device->updateAllInformation(true);
    // The first missed answer is asked again; the second is the lost connection.
    QCOMPARE(com1->simulator().frames().size(), 2);
    QVERIFY(device->needToBeChecked);
    QVERIFY(device->checkTimer.isActive());
}

void TestZelk21Device::deviceAddress_data()
{
    QTest::addColumn<bool>("path");
    QTest::addColumn<QList<int>>("addresses");
    // Plain mode uses address0. Path mode uses the deepest nonzero level after address0, or 0 when
    // there is none.
    QTest::addColumn<int>("address");
    QTest::newRow("plain") << false << QList<int>{5, 3, 7, 0} << 5;
    QTest::newRow("path, one level") << true << QList<int>{5, 0, 0, 0} << 0;
    QTest::newRow("path, two levels") << true << QList<int>{5, 3, 0, 0} << 3;
    QTest::newRow("path, three levels") << true << QList<int>{5, 3, 7, 0} << 7;
    QTest::newRow("path, four levels") << true << QList<int>{5, 3, 7, 9} << 9;
}

void TestZelk21Device::deviceAddress()
{
    QFETCH(bool, path);
    QFETCH(QList<int>, addresses);
    QFETCH(int, address);
    TestBusDevice addressed(com1->port(), addresses[0], path, addresses[1], addresses[2], addresses[3]);
    QCOMPARE(addressed.deviceAddress(), address);
    QSignalSpy requests(&addressed, &ZELK21Device::requestSignal);
    addressed.getDeviceData(0x40);
    const auto sent = requests.at(0).at(0).value<ZELK21DataPacket>();
    // Path addressing adds SubL to the Time bit.
    QCOMPARE(sent.address.addressControl,
             quint8(ZELK21DestAddressPacket::Time | (path ? ZELK21DestAddressPacket::SubL : 0)));
    // All four address bytes go out as given, in either mode.
    QCOMPARE((QList<int>{sent.address.address0, sent.address.address1, sent.address.address2,
                         sent.address.address3}),
             addresses);
}

void TestZelk21Device::accessLevel_reachesDeviceOnlyThroughOpenGate()
{
    class LevelDevice : public TestBusDevice
    {
    public:
        using TestBusDevice::TestBusDevice;
        void applyAccessLevel(int level) override { levels.append(level); }
        QList<int> levels;
    } gated(com1->port());
    // The gate is closed at first, so level 2 never reaches applyAccessLevel.
    gated.applyAccessLevelIfEnabled(2);
    QVERIFY(gated.levels.isEmpty());
    gated.setAccessControlled(true);
    gated.applyAccessLevelIfEnabled(3);
    QCOMPARE(gated.levels, QList<int>{3});
}

void TestZelk21Device::addCommand_replacesTheCommandUnderItsKey()
{
    // Registered before the replacement, to check that the list follows the new entry.
    device->addPermanentDataCommand(device->command(0x40, 0));
    const Command *added = device->addCommand(0x40, 0, false, 0, 0, 0, Command_Types::FIXED_POINT_3,
                                              ZELK21Command::RW, 0, QStringLiteral("масса"));
    QCOMPARE(device->command(0x40, 0), added);
    QCOMPARE(added->dataType, Command_Types::FIXED_POINT_3);
    // Still five commands, because the new one takes the old key, and the permanent list now
    // points to the new command.
    QCOMPARE(device->commands.size(), 5);
    QCOMPARE(device->permanentDataCommands, QList<Command *>{device->command(0x40, 0)});
}

void TestZelk21Device::createLink_replacesTheLinkAndItsConnections()
{
    device->createLink();
    // The link in use is the object held by linkThread.
    QCOMPARE(static_cast<SerialSchedule *>(device->link), device->linkThread.get());
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);
    QVERIFY(exchange(0x40));
    // After a pause there is still one frame and one answer, so no request or answer is doubled by
    // a leftover link.
    QTest::qWait(200);
    QCOMPARE(com1->simulator().frames().size(), 1);
    QCOMPARE(answers.size(), 1);
}

// Creates a full application object, which the widgets in these tests need.
QTEST_MAIN(TestZelk21Device)
#include "tst_zelk21device.moc"
