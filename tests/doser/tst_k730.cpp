// The K730 doser against the simulated controller on a real pseudo-terminal: its command
// table and texts, the panel's bound fields, the weight decimals of its writes, the
// manual controls and the hopper unload, what its replies show and hide on the panel,
// its page navigation and its access gate.
#include "comboboxembedded.h"
#include "embeddedcommandinterface.h"
#include "k730.h"
#include "k730simulator.h"
#include "lineeditembedded.h"
#include "modalanswer.h"
#include "packetbuilders.h"
#include "pushbuttonembedded.h"
#include "serialport.h"
#include "simulatedport.h"
#include "stderrcapture.h"
#include "testprefix.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Packs a command code and its parameter into one key, code times 256 plus param, the same form as
// getCommandKey() and the keys of doser->commands. For example, keyOf(0x20, 0) is 8192 and
// keyOf(0x00, 8) is 8. fullUpdate splits a key back with key / 256 and key % 256, so a param must
// stay below 256.
int keyOf(int code, int param)
{
    return code * 256 + param;
}

// A request as it went over the wire: "read 40/0", or "write 20/0 12500:3" with the
// 24-bit mantissa (a raw integer's low bytes) and the byte of decimals.
QString describe(const ZELK21DataPacket &p)
{
    // The code is written as two lowercase hex digits and the index in decimal, so code 0x2B with
    // index 0 gives "2b/0". This is why the expected write strings in the manual-button and
    // calibration rows use lowercase hex.
    const QString command = QStringLiteral("%1/%2").arg(p.code, 2, 16, QLatin1Char('0')).arg(p.index);
    // Any packet without the WTS flag counts as a read, and its data bytes are not shown at all.
    if (!(p.dataControl & ZELK21DataPacket::WTS))
        return QStringLiteral("read ") + command;
    // data0, data1 and data2 are the low, middle and high bytes of the 24-bit mantissa. data3 is
    // left out here because it carries the decimals.
    qint32 mantissa = qint32(p.data0 | (p.data1 << 8) | (p.data2 << 16));
    // Sign extension from bit 23: a mantissa of 0xFFFFFF (16777215) becomes -1. A raw 8,388,608
    // and above thus reads as negative, matching the range the refusal test checks.
    if (mantissa & 0x800000)
        mantissa -= 0x1000000;
    // For example, a 12.5 kg entry with three decimals goes out as mantissa 12500 and decimals
    // byte 3, which prints as "write 20/0 12500:3".
    return QStringLiteral("write %1 %2:%3").arg(command).arg(mantissa).arg(p.data3);
}

// Keeps the packets' order, so whole lists of lines can be compared against the order of requests
// on the wire.
QStringList describeAll(const QList<ZELK21DataPacket> &packets)
{
    QStringList lines;
    for (const ZELK21DataPacket &p : packets)
        lines.append(describe(p));
    return lines;
}

// Turns a brace list of Latin-1 object names into a QStringList for the widget lookups and the
// data rows.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out.append(QString::fromLatin1(name));
    return out;
}

// The re-typable commands: weights and the values measured in weight.
const QList<int> weightCommandKeys = {
    keyOf(0x00, 0), keyOf(0x00, 1), keyOf(0x00, 8), keyOf(0x01, 1), keyOf(0x20, 0), keyOf(0x21, 0),
    keyOf(0x22, 0), keyOf(0x25, 0), keyOf(0x2C, 0), keyOf(0x42, 0), keyOf(0x43, 0), keyOf(0x44, 0),
    keyOf(0x4B, 0), keyOf(0x4D, 0), keyOf(0x5A, 0), keyOf(0x5B, 0), keyOf(0x60, 0), keyOf(0x61, 0),
};

// The commands that are never read on a full update (readOnFullUpdate false). The list is kept in
// ascending key order because commandTable_listsAndSums compares it against a sorted list.
// keyOf(0x25, 0) is in both this list and weightCommandKeys.
const QList<int> actionKeys = {
    keyOf(0x11, 0), keyOf(0x1E, 0), keyOf(0x24, 0), keyOf(0x25, 0), keyOf(0x26, 0),
    keyOf(0x28, 0), keyOf(0x2B, 0), keyOf(0x2D, 0), keyOf(0x2F, 0), keyOf(0x30, 0),
    keyOf(0x49, 0), keyOf(0x4A, 0), keyOf(0x63, 0),
};

// The nine unit labels that a 0x41/0 reply rewrites together; the unit and noAnswer tests check
// every one of them.
const QStringList unitLabels = names({"weight_label_1", "weight_label_2", "weight_label_3",
                                      "weight_label_4", "weight_label_5", "weight_label_6",
                                      "weight_label_7", "weight_label_8", "weight_label_9"});

} // namespace

// A Qt Test fixture. init gives every test function a fresh simulated port and a fresh K730 on it,
// and cleanup destroys both, so no state carries over between functions or data rows.
class TestK730 : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test function; init and cleanup run around each function and
    // each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    void commandTable_listsAndSums();
    void commandTable_row_data();
    void commandTable_row();
    void texts_data();
    void texts();
    void boundWidgets_exactlyTheEditableOnesWrite_data();
    void boundWidgets_exactlyTheEditableOnesWrite();
    void fullUpdate_fillsBoundFieldsAndReadsNoAction();
    void write_weightUsesReportedDecimals_data();
    void write_weightUsesReportedDecimals();
    void decimals_retypeTheWeightCommandsOnly();
    void entry_refusalShownNothingSent_data();
    void entry_refusalShownNothingSent();
    void noAnswer_changesNothing_data();
    void noAnswer_changesNothing();
    void manualButton_writesItsCommand_data();
    void manualButton_writesItsCommand();
    void calibrationButton_releaseWritesZero_data();
    void calibrationButton_releaseWritesZero();
    void hopper_heldSendsRepeatedlyReleaseStops();
    void hopper_shortPressSendsOnlyRelease();
    void hopper_needingCheckSendsNothing();
    void workingState_data();
    void workingState();
    void version_data();
    void version();
    void unit_data();
    void unit();
    void outputFunctionAndAlgorithm_data();
    void outputFunctionAndAlgorithm();
    void accessGate_closedUntilLevelApplied();
    void accessGate_followsLevel_data();
    void accessGate_followsLevel();
    void accessGate_withdrawnLevelLeavesConfiguration();
    void navigation_data();
    void navigation();
    void navigation_newPanelShowsMainEverywhere();
    void headers_data();
    void headers();
    void displayMode_pieceDoser();
    void languageChange_restoresFormTexts();

private:
    // One read of the doser's own, then the wait for its handling; false unless the
    // controller's own answer came (a missed one changes nothing the tests look at).
    bool exchange(quint8 code, quint8 param = 0);
    // Looks a widget up by object name under the doser. When none is found, it prints the missing
    // name before returning null, so a renamed form widget can be told apart from a failed
    // assertion.
    template <class T = QWidget>
    T *child(const QString &name) const
    {
        T *found = doser->findChild<T *>(name);
        if (!found)
            qWarning("no widget %s", qPrintable(name));
        return found;
    }
    // Every frame the simulator has received since it was created or last cleared, decoded in
    // arrival order, reads included.
    QList<ZELK21DataPacket> wire() const;
    // Only the write lines of wire(), in wire order; the reads that exchange and the full update
    // make drop out.
    QStringList writes() const;
    // Enters `text` in a bound line edit and waits for the controller's confirmation;
    // false when none came.
    bool enter(const char *edit, const QString &text);
    // Waits for the handling of the request that `send` makes; true when it ended with
    // the controller's own answer.
    bool answered(const std::function<void()> &send);

    // Must be valid before any device is built; initTestCase checks it once for the whole run.
    TestPrefix prefix;
    // Owns the pseudo-terminal pair and the simulator behind it. It is reset only after the doser
    // is gone, because the doser was built on its port.
    std::unique_ptr<SimulatedPort> com1;
    // Created without a parent, so cleanup deletes it by hand.
    K730 *doser = nullptr;
};

void TestK730::initTestCase()
{
    // Aborts the whole run when the prefix could not be set up, because no test can run without
    // it.
    QVERIFY(prefix.isValid());
    // Set once for the process; it is a static on ZELK21Device, so it holds for every doser the
    // tests create.
    ZELK21Device::noTimePrefix = true;
}

void TestK730::init()
{
    // A new simulator for every function, so the values set and the frames recorded start empty
    // each time.
    com1 = std::make_unique<SimulatedPort>();
    // Stops this function with the step that failed when the pseudo-terminal could not be opened,
    // before a doser is built on a dead port.
    QVERIFY2(com1->isReady(), com1->failedStep());
    // Hidden, so its own timers read nothing: only the test's requests go out.
    doser = new K730(com1->port(), 1, 0, 0, 0, false, true, false, nullptr);
}

void TestK730::cleanup()
{
    // The doser goes first: it uses com1->port(), so the port must outlive it.
    delete doser;
    doser = nullptr;
    com1.reset();
}

bool TestK730::answered(const std::function<void()> &send)
{
    // Both spies are attached before send runs, so an answer signalled while send is still running
    // is not lost.
    QSignalSpy handled(doser, &ZELK21Device::answerHandled);
    // A missed answer still ends in answerHandled, as noAnswer_changesNothing shows. This spy is
    // what tells a missed answer from a real one.
    QSignalSpy missed(doser, &ZELK21Device::hasGotNoAnswer);
    send();
    // Waits for the first answerHandled only, for up to 3 s. A later request's handling is not
    // awaited here.
    return handled.wait(3000) && missed.isEmpty();
}

bool TestK730::exchange(quint8 code, quint8 param)
{
    // code and param are captured by value, so the lambda holds its own copies while it runs.
    return answered([=] { doser->getDeviceData(code, param); });
}

QList<ZELK21DataPacket> TestK730::wire() const
{
    QList<ZELK21DataPacket> packets;
    // Each recorded frame is decoded back into a packet, so the tests compare what actually
    // crossed the pseudo-terminal rather than what the doser meant to send.
    for (const QByteArray &frame : com1->simulator().frames())
        packets.append(decodedFrame(frame));
    return packets;
}

QStringList TestK730::writes() const
{
    QStringList lines = describeAll(wire());
    // Erase-remove keeps the remaining lines in their wire order.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &line) { return line.startsWith(QStringLiteral("read")); }),
                lines.end());
    return lines;
}

bool TestK730::enter(const char *edit, const QString &text)
{
    // The entry goes through the widget's own enterText, the same path an operator's typing takes,
    // so the binding and the decimals in use both apply.
    return answered([=] { child<LineEditEmbedded>(QString::fromLatin1(edit))->enterText(text); });
}

void TestK730::commandTable_listsAndSums()
{
    // The table holds 70 commands: 57 read on a full update plus the 13 actionKeys.
    QCOMPARE(doser->commands.size(), 70);
    int inRecipe = 0;
    QList<int> actions;
    // Every entry must be a ZELK21Command with no command type set and enabled; a single exception
    // fails the function.
    for (const Command *command : qAsConst(doser->commands)) {
        const auto *zelk = dynamic_cast<const ZELK21Command *>(command);
        QVERIFY(zelk);
        QCOMPARE(zelk->commandType, ZELK21Command::UNCNOWNCOMANDTYPE);
        QVERIFY(command->enabled);
        // Adding the bools counts the commands stored in a recipe, which must come to 38.
        inRecipe += command->inRecipe;
        if (!command->readOnFullUpdate)
            actions.append(command->getCommandKey());
    }
    // doser->commands is a hash, so the action keys come out in no set order and are sorted before
    // being compared with actionKeys.
    std::sort(actions.begin(), actions.end());
    QCOMPARE(inRecipe, 38);
    QCOMPARE(actions, actionKeys);

    // Keeps each list in its own order, so the order of permanentDataCommands and
    // checkStateCommands is checked as well as their members.
    const auto keys = [](const QList<Command *> &list) {
        QList<int> out;
        for (const Command *command : list)
            out.append(command->getCommandKey());
        return out;
    };
    // Permanent data: the weight, 0x00/8 and 0x47/0, in that order.
    QCOMPARE(keys(doser->permanentDataCommands), (QList<int>{keyOf(0x00, 0), keyOf(0x00, 8), keyOf(0x47, 0)}));
    QCOMPARE(keys(doser->checkStateCommands), (QList<int>{keyOf(0x00, 0), keyOf(0x41, 0)}));
    QCOMPARE(doser->receiptTableName, QStringLiteral("K730UiClass"));
}

void TestK730::commandTable_row_data()
{
    // One row per sampled command; dataType is compared as an int.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("inRecipe");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("description");

    // The weight commands start with the default weight decimals.
    QTest::newRow("weight") << 0x00 << 0 << false << 3 << QStringLiteral("вес");
    QTest::newRow("shift weight") << 0x00 << 3 << false << 4 << QStringLiteral("вес за смену");
    QTest::newRow("version") << 0x01 << 1 << false << 3 << QStringLiteral("версия ПО");
    QTest::newRow("dose weight") << 0x20 << 0 << true << 3 << QStringLiteral("вес дозы НЕТТО,");
    QTest::newRow("start") << 0x2D << 0 << false << 4 << QStringLiteral("сарт проходных весов, ДНД");
    QTest::newRow("totals decimals") << 0x40 << 1 << false << 4
                                     << QStringLiteral("знаков после запятой, \"ИТОГ\"");
    QTest::newRow("unload time") << 0x50 << 0 << true << 2 << QStringLiteral("время разгрузки, с.");
    QTest::newRow("sorter minimum") << 0x5A << 0 << true << 3
                                    << QStringLiteral("минимально допустимый вес (для разбраковщика)");
    QTest::newRow("belt speed") << 0x5C << 0 << true << 1
                                << QStringLiteral("скорость движения ленты конвейера, %");
    QTest::newRow("unload all") << 0x63 << 0 << false << 4 << QStringLiteral("разгрузить всё");
}

void TestK730::commandTable_row()
{
    QFETCH(int, code);
    QFETCH(int, param);
    QFETCH(bool, inRecipe);
    QFETCH(int, dataType);
    QFETCH(QString, description);
    // value() returns null for a key that is not in the table, which the QVERIFY below turns into
    // a failure instead of a crash.
    const Command *command = doser->commands.value(keyOf(code, param));
    QVERIFY(command);
    QCOMPARE(command->inRecipe, inRecipe);
    QCOMPARE(int(command->dataType), dataType);
    QCOMPARE(command->description, description);
}

void TestK730::texts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("state");

    // Rows sample numbers from 0 to 21. Each number is looked up in both tables, the error text
    // and the state text.
    QTest::newRow("0") << 0 << QStringLiteral("Нет связи") << QStringLiteral("готов к работе");
    QTest::newRow("4") << 4 << QStringLiteral("Ошибка в номере компонента") << QStringLiteral("набор дозы");
    QTest::newRow("5") << 5 << QStringLiteral("Нестабильны показания датчика веса") << QStringLiteral("--");
    QTest::newRow("8") << 8 << QStringLiteral("Нет подачи продукта (в течение тайм-аута)")
                       << QStringLiteral("разгрузка дозы");
    QTest::newRow("11") << 11 << QStringLiteral("Тайм-аут концевика закрытия шиберной задвижки")
                        << QStringLiteral("работа остановлена");
    QTest::newRow("12") << 12 << QStringLiteral("Уменьшение веса при наборе дозы")
                        << QStringLiteral("пауза, нет разрешения работы");
    QTest::newRow("13") << 13 << QStringLiteral("Не зафиксирована тара (при фиксации по команде)")
                        << QStringLiteral("ожидание времени периода");
    QTest::newRow("15") << 15 << QStringLiteral("Низкое давление") << QStringLiteral("подгрузка продукта");
    QTest::newRow("20") << 20
                        << QStringLiteral("Контроллер PLURO штучного дозатора не отвечает (нет готовности)")
                        << QStringLiteral("закрытие шибера");
    QTest::newRow("21") << 21 << QStringLiteral("Ошибка работы с АЦП") << QStringLiteral("разгрузка бункера");
}

void TestK730::texts()
{
    QFETCH(int, number);
    QFETCH(QString, error);
    QFETCH(QString, state);
    // Both tables hold 22 texts, so the numbers 0 to 21 are all covered.
    QCOMPARE(doser->errorTexts.size(), 22);
    QCOMPARE(doser->stateTexts.size(), 22);
    QCOMPARE(doser->errorText(number), error);
    QCOMPARE(doser->stateText(number), state);
}

void TestK730::boundWidgets_exactlyTheEditableOnesWrite_data()
{
    // With rebuilt set, initCommands runs a second time on a doser that is already built. The
    // checks below then show that the bindings still send a single write per entry.
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("as built") << false;
    QTest::newRow("table rebuilt") << true; // still one write an entry
}

void TestK730::boundWidgets_exactlyTheEditableOnesWrite()
{
    QFETCH(bool, rebuilt);
    if (rebuilt)
        doser->initCommands();
    // The four display fields: entering a value in them must send no request at all.
    const QStringList display = names({"command0000", "command0000_1", "command0008", "command0101"});
    // Spies on the request before it is queued, so the assertions need no answer from the
    // controller and no waiting.
    QSignalSpy requests(doser, &ZELK21Device::requestSignal);
    int bound = 0;
    int writing = 0;
    // Walks every child widget and keeps only those that implement EmbeddedCommandInterface,
    // whatever their widget class.
    for (QWidget *w : doser->findChildren<QWidget *>()) {
        auto *binding = qobject_cast<EmbeddedCommandInterface *>(w);
        if (!binding)
            continue;
        ++bound;
        // Cleared for each widget, so the count that follows belongs to that widget alone.
        requests.clear();
        // A direct, synchronous call of the widget's commandEntered with its bound command and the
        // text "1". Any request is therefore already in the spy when invokeMethod returns.
        QVERIFY(QMetaObject::invokeMethod(w, "commandEntered", Qt::DirectConnection,
                                          Q_ARG(const Command *, binding->boundCommand()),
                                          Q_ARG(QString, QStringLiteral("1"))));
        if (display.contains(w->objectName())) {
            QVERIFY2(requests.isEmpty(), qPrintable(w->objectName()));
            continue;
        }
        // Exactly one request per editable widget: a write whose code and index are those of the
        // widget's binding.
        QVERIFY2(requests.size() == 1, qPrintable(w->objectName()));
        const auto sent = requests.at(0).at(0).value<ZELK21DataPacket>();
        QVERIFY(sent.dataControl & ZELK21DataPacket::WTS);
        QCOMPARE(uint(sent.code), binding->commandCode());
        QCOMPARE(uint(sent.index), binding->commandCodeParam());
        ++writing;
    }
    // 46 bound widgets, of which 42 write; the difference is the four display fields.
    QCOMPARE(bound, 46);
    QCOMPARE(writing, 42);
}

void TestK730::fullUpdate_fillsBoundFieldsAndReadsNoAction()
{
    // fixedPoint gives a mantissa with its decimals and raw gives a plain integer. 3210 with 3
    // decimals should come back as "3.210".
    com1->simulator().setValue(1, 0x00, 0, fixedPoint(3210, 3));
    com1->simulator().setValue(1, 0x00, 8, fixedPoint(125, 1));
    com1->simulator().setValue(1, 0x01, 1, fixedPoint(105, 2));
    com1->simulator().setValue(1, 0x20, 0, fixedPoint(12500, 3));
    com1->simulator().setValue(1, 0x36, 0, raw(2));
    com1->simulator().setValue(1, 0x40, 0, raw(3));
    com1->simulator().setValue(1, 0x41, 0, raw(1));
    com1->simulator().setValue(1, 0x47, 0, raw(12345));
    com1->simulator().setValue(1, 0x50, 0, fixedPoint(150, 2));
    // Counts every answer of the full update as it arrives.
    QSignalSpy answers(doser, &ZELK21Device::hasGotDeviceAnswer);

    doser->updateAllInformation(true);
    // 57 answers: the 70 commands minus the 13 actions that are never read. The 10 s limit covers
    // all of these round trips over the pseudo-terminal.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 57, 10000);

    const auto text = [this](const char *name) {
        return child<QLineEdit>(QString::fromLatin1(name))->text();
    };
    // The same 0x00/0 weight is shown in two fields, and both must carry it.
    QCOMPARE(text("command0000"), QStringLiteral("3.210"));
    QCOMPARE(text("command0000_1"), QStringLiteral("3.210"));
    QCOMPARE(text("command0008"), QStringLiteral("12.5"));
    QCOMPARE(text("command0101"), QStringLiteral("1.05"));
    QCOMPARE(text("command2000"), QStringLiteral("12.500"));
    QCOMPARE(text("command4700"), QStringLiteral("12345"));
    QCOMPARE(text("command5000"), QStringLiteral("1.50"));
    // 0x21/0 was never given a value in the simulator, and its field shows "0".
    QCOMPARE(text("command2100"), QStringLiteral("0"));
    // The combo boxes take the raw value as their index: 0x36/0 reported 2 gives index 2, and
    // 0x40/0 reported 3 gives index 3.
    QCOMPARE(child<QComboBox>(QStringLiteral("command3600"))->currentIndex(), 2);
    QCOMPARE(child<QComboBox>(QStringLiteral("command4000"))->currentIndex(), 3);
    QCOMPARE(doser->versionText(), QStringLiteral("1.05"));
    // The 0x41/0 report of 1 is the kilogram. The unit rows show the same thing, here seen through
    // both the text and a unit label.
    QCOMPARE(doser->weightUnitText(), QStringLiteral("кг"));
    QCOMPARE(child<QLabel>(QStringLiteral("weight_label_6"))->text(), QStringLiteral("кг"));

    // Every command but the actions, once, in key order; never the check request 0x10.
    QStringList expected;
    QList<int> keys = doser->commands.keys();
    std::sort(keys.begin(), keys.end());
    for (int key : qAsConst(keys)) {
        // Actions are skipped, and each remaining key is formatted just as describe() formats a
        // read, so the two lists can be compared line by line.
        if (!actionKeys.contains(key))
            expected.append(QStringLiteral("read %1/%2").arg(key / 256, 2, 16, QLatin1Char('0')).arg(key % 256));
    }
    // The whole wire is compared, so a repeated read or a read out of key order fails as well as a
    // missing one.
    QCOMPARE(describeAll(wire()), expected);
    QVERIFY(!expected.contains(QStringLiteral("read 10/0")));
    // A full update that got every answer leaves the doser not needing a check.
    QVERIFY(!doser->needToBeChecked);
}

void TestK730::write_weightUsesReportedDecimals_data()
{
    // The values listed are fed in turn, each one read back before the next.
    QTest::addColumn<QList<qint32>>("reports"); // 0x40/0 values the controller reports in turn
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("decimals");

    // Worked cases for 12.5: three decimals give mantissa 12500, one gives 125, and none gives 13,
    // rounded from 12.5. Reports of 0, 1, 2 and 3 are taken; 5 and -1 are not, and leave the last
    // accepted count in place.
    QTest::newRow("default 3 decimals") << QList<qint32>{} << QStringLiteral("12.5")
                                        << QStringLiteral("write 20/0 12500:3") << QStringLiteral("12.500") << 3;
    QTest::newRow("a report of 3 keeps 3") << QList<qint32>{3} << QStringLiteral("12.5")
                                           << QStringLiteral("write 20/0 12500:3") << QStringLiteral("12.500") << 3;
    QTest::newRow("reported as 1") << QList<qint32>{1} << QStringLiteral("12.5")
                                   << QStringLiteral("write 20/0 125:1") << QStringLiteral("12.5") << 1;
    QTest::newRow("reported as 0, rounded") << QList<qint32>{0} << QStringLiteral("12.5")
                                            << QStringLiteral("write 20/0 13:0") << QStringLiteral("13") << 0;
    QTest::newRow("2, then back to 3") << QList<qint32>{2, 3} << QStringLiteral("1.25")
                                       << QStringLiteral("write 20/0 1250:3") << QStringLiteral("1.250") << 3;
    QTest::newRow("a report of 5 is ignored") << QList<qint32>{1, 5} << QStringLiteral("12.5")
                                              << QStringLiteral("write 20/0 125:1") << QStringLiteral("12.5") << 1;
    QTest::newRow("a negative report is ignored") << QList<qint32>{-1} << QStringLiteral("12.5")
                                                  << QStringLiteral("write 20/0 12500:3")
                                                  << QStringLiteral("12.500") << 3;
}

void TestK730::write_weightUsesReportedDecimals()
{
    QFETCH(QList<qint32>, reports);
    QFETCH(QString, entry);
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QFETCH(int, decimals);
    for (qint32 report : qAsConst(reports)) {
        // Each report is set in the simulator and then read, so the doser sees the values in the
        // listed order.
        com1->simulator().setValue(1, 0x40, 0, raw(report));
        QVERIFY(exchange(0x40, 0));
    }
    QCOMPARE(doser->weightDecimals(), decimals);
    // The mask follows the decimals: "0" for none and "0." followed by that many zeros otherwise,
    // such as "0.000" for 3.
    QCOMPARE(doser->weightFormatMask(), decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0'));

    QVERIFY(enter("command2000", entry));
    // Exactly one write, the dose weight, and it carries the decimals in use.
    QCOMPARE(writes(), QStringList{written});
    // The field then shows the value with those decimals, such as "12.500" for three or "13" for
    // none.
    QCOMPARE(child<QLineEdit>(QStringLiteral("command2000"))->text(), shown);

    // A timing keeps its own two decimals whatever the weight decimals.
    com1->simulator().clearFrames();
    QVERIFY(enter("command5000", QStringLiteral("1.5")));
    // 1.5 s goes out as mantissa 150 with two decimals, in every row, whatever weightDecimals
    // says.
    QCOMPARE(writes(), QStringList{QStringLiteral("write 50/0 150:2")});
}

void TestK730::decimals_retypeTheWeightCommandsOnly()
{
    // A snapshot of every command's data type before any decimals are reported.
    QHash<int, int> before;
    for (const Command *command : qAsConst(doser->commands))
        before.insert(command->getCommandKey(), int(command->dataType));

    // 0x40/0 reports two weight decimals; 0x40/1 then reports one for the totals.
    com1->simulator().setValue(1, 0x40, 0, raw(2));
    QVERIFY(exchange(0x40, 0));
    com1->simulator().setValue(1, 0x40, 1, raw(1));
    QVERIFY(exchange(0x40, 1)); // the totals' decimals re-type nothing

    for (const Command *command : qAsConst(doser->commands)) {
        const int key = command->getCommandKey();
        // The weight commands must now carry 2, and every other command the type it had before.
        // The 0x40/1 report of 1 therefore changed nothing.
        const int expected = weightCommandKeys.contains(key) ? 2 : before.value(key);
        QVERIFY2(int(command->dataType) == expected, qPrintable(QString::number(key, 16)));
    }
    // The weight decimals come from 0x40/0 alone: 2, not the totals' 1.
    QCOMPARE(doser->weightDecimals(), 2);
}

void TestK730::entry_refusalShownNothingSent_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // the box's text; empty when written

    // These are the exact texts of the two refusal boxes the operator sees.
    const QString range = QStringLiteral("Значение не записано: вне допустимого диапазона.");
    const QString number = QStringLiteral("Значение не записано: введите число.");
    // 9000 kg with 3 decimals is 9,000,000, beyond the 24-bit mantissa.
    QTest::newRow("dose weight too large") << QStringLiteral("command2000") << QStringLiteral("9000") << range;
    QTest::newRow("dose weight too small") << QStringLiteral("command2000") << QStringLiteral("-9000") << range;
    QTest::newRow("unload time too long") << QStringLiteral("command5000") << QStringLiteral("90000") << range;
    // An empty entry, a lone point and letters all get the box asking for a number, not the range
    // box.
    QTest::newRow("empty") << QStringLiteral("command2000") << QString() << number;
    QTest::newRow("point alone") << QStringLiteral("command2000") << QStringLiteral(".") << number;
    QTest::newRow("letters") << QStringLiteral("command5000") << QStringLiteral("abc") << number;
    QTest::newRow("in range") << QStringLiteral("command2000") << QStringLiteral("8000") << QString();
}

// An entry the controller's command cannot carry is refused where the operator sees
// it, with the main window's kind of box; the write never leaves and the field keeps
// the controller's value.
void TestK730::entry_refusalShownNothingSent()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    // Both fields are first filled from the controller, so there is a value on show that a refusal
    // must keep.
    com1->simulator().setValue(1, 0x20, 0, fixedPoint(12500, 3));
    com1->simulator().setValue(1, 0x50, 0, fixedPoint(150, 2));
    QVERIFY(exchange(0x20));
    QVERIFY(exchange(0x50));
    auto *edit = child<LineEditEmbedded>(field);
    const QString before = edit->text();
    QVERIFY(!before.isEmpty());
    // The priming reads are cleared, so any later frame belongs to this entry.
    com1->simulator().clearFrames();

    QSignalSpy requests(doser, &ZELK21Device::requestSignal);
    QSignalSpy handled(doser, &ZELK21Device::answerHandled);
    // Collects what goes to stderr while the entry is handled.
    StderrCapture diagnostics;
    // Set up before the entry because the box is modal: it answers "Ok" and records the box's
    // text, which would otherwise block.
    ModalAnswer box(QStringLiteral("Ok"));
    edit->enterText(typed);
    // Taken right after the entry, before the reads below could add lines of their own.
    const QString written = diagnostics.text();
    QCOMPARE(box.answered, !refusal.isEmpty());
    QCOMPARE(box.boxText, refusal);
    if (refusal.isEmpty()) {
        // An entry in range is sent. Once its answer is handled, the wire holds exactly its write:
        // 8000 kg as mantissa 8,000,000 with three decimals.
        QVERIFY(handled.wait(3000));
        QCOMPARE(writes(), QStringList{QStringLiteral("write 20/0 8000000:3")});
        return;
    }
    // A refused entry emits no request at all, so nothing could have been queued for later.
    QCOMPARE(requests.size(), 0);
    QCOMPARE(edit->text(), before);
    // The device's own diagnostics line is kept.
    QVERIFY2(written.contains(QStringLiteral("не записано")), qPrintable(written));
    // A read after it finds nothing written before it, and the controller's value.
    QVERIFY(exchange(edit->commandCode()));
    QVERIFY(writes().isEmpty());
    QCOMPARE(edit->text(), before);
}

void TestK730::noAnswer_changesNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("param");
    QTest::newRow("weight decimals") << 0x40 << 0;
    QTest::newRow("weight unit") << 0x41 << 0;
    QTest::newRow("algorithm") << 0x36 << 0;
    QTest::newRow("TRIAC4") << 0x34 << 0;
    QTest::newRow("version") << 0x01 << 1;
}

// A made-up reply for a missed answer is no report of the controller: nothing that the
// real replies set moves, and the next write keeps the reported decimals.
void TestK730::noAnswer_changesNothing()
{
    QFETCH(int, code);
    QFETCH(int, param);
    // 0x12 is the status of the "working, empty" row of workingState, so after this the labels
    // show работа and the empty receptor.
    com1->simulator().setStatus(1, 0x12);
    com1->simulator().setValue(1, 0x40, 0, raw(2));
    com1->simulator().setValue(1, 0x41, 0, raw(1));
    com1->simulator().setValue(1, 0x36, 0, raw(3));
    com1->simulator().setValue(1, 0x34, 0, raw(2));
    com1->simulator().setValue(1, 0x01, 1, fixedPoint(105, 2));
    // Each real reply is read once before the fault, so every field that the missed command could
    // touch already holds a value set by the controller.
    for (const auto &[c, p] : {std::pair<quint8, quint8>{0x40, 0}, {0x41, 0}, {0x36, 0}, {0x34, 0}, {0x01, 1}})
        QVERIFY(exchange(c, p));

    QSignalSpy handled(doser, &ZELK21Device::answerHandled);
    QSignalSpy missed(doser, &ZELK21Device::hasGotNoAnswer);
    // The next request goes unanswered; the missed spy's single entry below confirms this.
    com1->simulator().injectFault(K730Simulator::Fault::MissOne);
    doser->getDeviceData(quint8(code), quint8(param));
    // The doser still signals answerHandled for the missed request, so waiting on it ends as soon
    // as the miss has been handled.
    QVERIFY(handled.wait(3000));
    QCOMPARE(missed.size(), 1);

    // Everything set by the real replies stands, for whichever command was missed. Two decimals
    // and the kilogram stay from 0x40 and 0x41.
    QCOMPARE(doser->weightDecimals(), 2);
    QCOMPARE(doser->weightUnitText(), QStringLiteral("кг"));
    for (const QString &label : unitLabels)
        QCOMPARE(child<QLabel>(label)->text(), QStringLiteral("кг"));
    QCOMPARE(child<QLabel>(QStringLiteral("isworkingLabel"))->text(), QStringLiteral("работа"));
    QCOMPARE(child<QLabel>(QStringLiteral("gpuStateLabel"))->text(),
             QStringLiteral("ГПУ пустое, готов к набору дозы"));
    // With 0x36 reported as 3 the through-weigher page is shown and the work line hidden, as in
    // the "algorithm through weigher" row. With 0x34 reported as 2 the blind page is shown.
    QVERIFY(!child(QStringLiteral("handControlFrame"))->isHidden());
    QVERIFY(!child(QStringLiteral("k730ThroughWeightConfiguration"))->isHidden());
    QVERIFY(child(QStringLiteral("workLineGroupBox"))->isHidden());
    QVERIFY(!child(QStringLiteral("k730BlindConfiguration"))->isHidden());
    QCOMPARE(doser->versionText(), QStringLiteral("1.05"));

    com1->simulator().clearFrames();
    // 12.5 with the two reported decimals is mantissa 1250. The missed answer did not reset the
    // decimals to the default three.
    QVERIFY(enter("command2000", QStringLiteral("12.5")));
    QCOMPARE(writes(), QStringList{QStringLiteral("write 20/0 1250:2")});
}

void TestK730::manualButton_writesItsCommand_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("written");
    // Each manual button writes its own command with value 0 and no decimals.
    QTest::newRow("fill") << QStringLiteral("k730DownloadDose") << QStringLiteral("write 24/0 0:0");
    QTest::newRow("unload") << QStringLiteral("k730UploadDose") << QStringLiteral("write 26/0 0:0");
    QTest::newRow("cycle") << QStringLiteral("k730DoCycle") << QStringLiteral("write 28/0 0:0");
    QTest::newRow("stop") << QStringLiteral("k730StopButton") << QStringLiteral("write 2b/0 0:0");
    QTest::newRow("error reset") << QStringLiteral("k730ErrorReset") << QStringLiteral("write 11/0 0:0");
}

void TestK730::manualButton_writesItsCommand()
{
    QFETCH(QString, button);
    QFETCH(QString, written);
    QSignalSpy handled(doser, &ZELK21Device::answerHandled);
    // A single click is enough, and the wait covers that one write's answer.
    child<QAbstractButton>(button)->click();
    QVERIFY(handled.wait(3000));
    QCOMPARE(writes(), QStringList{written});
}

void TestK730::calibrationButton_releaseWritesZero_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("written");
    QTest::newRow("zero") << QStringLiteral("command4900") << QStringLiteral("write 49/0 0:0");
    QTest::newRow("reference") << QStringLiteral("command4A00") << QStringLiteral("write 4a/0 0:0");
    QTest::newRow("tare") << QStringLiteral("command2F00") << QStringLiteral("write 2f/0 0:0");
}

// The calibration buttons carry no value of their own: a release is the command.
void TestK730::calibrationButton_releaseWritesZero()
{
    QFETCH(QString, button);
    QFETCH(QString, written);
    // Level 0 opens the calibration button, which starts out disabled.
    doser->applyAccessLevelIfEnabled(0);
    // Moving to the calibration page puts the release buttons on the tab that is showing.
    child<QAbstractButton>(QStringLiteral("k730Calibration"))->click();
    auto *release = child<PushButtonEmbedded>(button);
    // The button carries no data of its own, so the 0:0 that is written comes from the release
    // itself.
    QVERIFY(release->commandData().isEmpty());
    // The button must sit directly on the page now showing, or the mouse click below would not
    // reach it.
    QCOMPARE(release->parentWidget(), child<QTabWidget>(QStringLiteral("tabWidget"))->currentWidget());

    QSignalSpy handled(doser, &ZELK21Device::answerHandled);
    // A press followed by a release; the write comes from the release.
    QTest::mouseClick(release, Qt::LeftButton);
    QVERIFY(handled.wait(3000));
    QCOMPARE(writes(), QStringList{written});
}

void TestK730::hopper_heldSendsRepeatedlyReleaseStops()
{
    auto *hopper = child<QAbstractButton>(QStringLiteral("k730UploadBunker"));
    QTest::mousePress(hopper, Qt::LeftButton);
    // Checked at once, with no event loop turn, so any frame here would have come from the press
    // itself.
    QVERIFY(com1->simulator().frames().isEmpty()); // nothing at the press itself
    // While the button is held, writes keep coming on the unload timer; three of them show that it
    // repeats.
    QTRY_VERIFY_WITH_TIMEOUT(writes().size() >= 3, 10000);
    QTest::mouseRelease(hopper, Qt::LeftButton);
    // The release writes 0. QTRY_VERIFY polls until that write is the last line on the wire.
    QTRY_VERIFY(!writes().isEmpty() && writes().last() == QStringLiteral("write 63/0 0:0"));
    // Three more intervals give any repeat still queued after the release the time to show up on
    // the wire.
    QTest::qWait(3 * K730::HopperUnloadIntervalMs);

    QStringList sent = writes();
    // The 0 write must still be last, so no repeat followed the release.
    QCOMPARE(sent.takeLast(), QStringLiteral("write 63/0 0:0"));
    QVERIFY(sent.size() >= 3);
    // Every write before the release is the held form, value 1.
    for (const QString &line : qAsConst(sent))
        QCOMPARE(line, QStringLiteral("write 63/0 1:0"));
}

void TestK730::hopper_shortPressSendsOnlyRelease()
{
    // Counts requests as they are emitted, not as they reach the wire.
    QSignalSpy requests(doser, &ZELK21Device::requestSignal);
    auto *hopper = child<QAbstractButton>(QStringLiteral("k730UploadBunker"));
    QTest::mousePress(hopper, Qt::LeftButton);
    QTest::mouseRelease(hopper, Qt::LeftButton);
    // Long enough for the unload timer to fire three times had the press started it.
    QTest::qWait(3 * K730::HopperUnloadIntervalMs);
    QCOMPARE(requests.size(), 1);
    // A press and release with no interval between them gives a single request: the release's 0.
    QCOMPARE(describe(requests.at(0).at(0).value<ZELK21DataPacket>()), QStringLiteral("write 63/0 0:0"));
}

void TestK730::hopper_needingCheckSendsNothing()
{
    QSignalSpy requests(doser, &ZELK21Device::requestSignal);
    auto *hopper = child<QAbstractButton>(QStringLiteral("k730UploadBunker"));

    // Pressed while the doser needs checking: nothing, neither then nor at release.
    doser->setDeviceNeedToBeChecked(true);
    QTest::mousePress(hopper, Qt::LeftButton);
    QTest::qWait(3 * K730::HopperUnloadIntervalMs);
    QTest::mouseRelease(hopper, Qt::LeftButton);
    QCOMPARE(requests.size(), 0);

    // Comes to need checking while held: the next tick stops, the release sends nothing.
    doser->setDeviceNeedToBeChecked(false);
    QTest::mousePress(hopper, Qt::LeftButton);
    // Once the gate is open again, the held button starts its repeats within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(requests.size() >= 1, 10000);
    doser->setDeviceNeedToBeChecked(true);
    // Taken right after the flag is set, with no event loop turn in between, so no tick could have
    // fired in the gap; any later request would raise the count.
    const int sentWhileFree = requests.size();
    QTest::qWait(3 * K730::HopperUnloadIntervalMs);
    QTest::mouseRelease(hopper, Qt::LeftButton);
    QCOMPARE(requests.size(), sentWhileFree);
    // Every request sent is the held form: once the gate closed, the release sent no 0.
    for (const QList<QVariant> &request : qAsConst(requests))
        QCOMPARE(describe(request.at(0).value<ZELK21DataPacket>()), QStringLiteral("write 63/0 1:0"));
}

void TestK730::workingState_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("working");
    QTest::addColumn<QString>("receptor");
    // The receptor texts the label must show. Each row pairs a status byte with the working state
    // and receptor text it should give.
    const QString empty = QStringLiteral("ГПУ пустое, готов к набору дозы");
    const QString loaded = QStringLiteral("ГПУ с продуктом, разгрузка обязательна");
    QTest::newRow("working, empty") << 0x12 << true << empty;
    QTest::newRow("stopped, loaded") << 0x00 << false << loaded;
    QTest::newRow("working, loaded") << 0x02 << true << loaded;
    QTest::newRow("stopped, empty") << 0x10 << false << empty;
}

void TestK730::workingState()
{
    QFETCH(int, status);
    QFETCH(bool, working);
    QFETCH(QString, receptor);
    // Start from the opposite working state.
    com1->simulator().setStatus(1, working ? 0x00 : 0x02);
    QVERIFY(exchange(0x00, 0));
    com1->simulator().setStatus(1, quint8(status));
    QVERIFY(exchange(0x00, 0));

    auto *label = child<QLabel>(QStringLiteral("isworkingLabel"));
    QCOMPARE(label->text(), working ? QStringLiteral("работа") : QStringLiteral("останов"));
    // The colour is checked in all three colour groups, so it also holds when the window is
    // inactive or disabled.
    const QColor colour = working ? QColor(25, 140, 25) : QColor(0, 0, 0);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(label->palette().color(group, QPalette::WindowText), colour);
    // The manual controls are shown only while the doser works.
    QCOMPARE(child(QStringLiteral("handControlFrame"))->isHidden(), !working);
    QCOMPARE(child<QLabel>(QStringLiteral("gpuStateLabel"))->text(), receptor);
}

void TestK730::version_data()
{
    QTest::addColumn<int>("mantissa");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // The version is a fixed-point value. 105 with two decimals shows "1.05", and 20 with one
    // shows "2", not "2.0".
    QTest::newRow("1.05") << 105 << 2 << QStringLiteral("1.05");
    QTest::newRow("2") << 2 << 0 << QStringLiteral("2");
    QTest::newRow("2.0 as 2") << 20 << 1 << QStringLiteral("2");
}

void TestK730::version()
{
    QFETCH(int, mantissa);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // Before any reply, the version reads "--".
    QCOMPARE(doser->versionText(), QStringLiteral("--"));
    com1->simulator().setValue(1, 0x01, 1, fixedPoint(mantissa, quint8(decimals)));
    QVERIFY(exchange(0x01, 1));
    QCOMPARE(doser->versionText(), text);
}

void TestK730::unit_data()
{
    QTest::addColumn<QList<qint32>>("reports"); // 0x41/0 values reported in turn
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("unitText");
    // 0 shows the gram, 1 the kilogram and 2 the tonne. An unknown report of 3 sets the unit text
    // to "--" but leaves the labels on the last known unit.
    QTest::newRow("kilogram") << QList<qint32>{1} << QStringLiteral("кг") << QStringLiteral("кг");
    QTest::newRow("tonne") << QList<qint32>{2} << QStringLiteral("т") << QStringLiteral("т");
    QTest::newRow("gram after kilogram") << QList<qint32>{1, 0} << QStringLiteral("г") << QStringLiteral("г");
    QTest::newRow("unknown unit keeps the labels") << QList<qint32>{1, 3} << QStringLiteral("кг")
                                                   << QStringLiteral("--");
}

void TestK730::unit()
{
    QFETCH(QList<qint32>, reports);
    QFETCH(QString, labels);
    QFETCH(QString, unitText);
    QCOMPARE(doser->weightUnitText(), QStringLiteral("--"));
    for (qint32 report : qAsConst(reports)) {
        com1->simulator().setValue(1, 0x41, 0, raw(report));
        QVERIFY(exchange(0x41, 0));
    }
    for (const QString &label : unitLabels)
        QCOMPARE(child<QLabel>(label)->text(), labels);
    QCOMPARE(doser->weightUnitText(), unitText);
    // The totals' unit is not the weight's.
    com1->simulator().setValue(1, 0x41, 1, raw(2));
    QVERIFY(exchange(0x41, 1));
    QCOMPARE(doser->weightUnitText(), unitText);
}

void TestK730::outputFunctionAndAlgorithm_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    // The named combo box is set to partnerBefore and must show partnerAfter after the reply. For
    // example, 0x34 reported as 0 moves the TRIAC5 box from 0 to 1.
    QTest::addColumn<QString>("partner"); // a combo box the reply may move, or none
    QTest::addColumn<int>("partnerBefore");
    QTest::addColumn<int>("partnerAfter");
    QTest::addColumn<QStringList>("shown");  // hidden before the reply
    QTest::addColumn<QStringList>("hidden"); // shown before the reply
    QTest::addColumn<QStringList>("kept");   // shown before and after

    // An empty partner name means the row has no combo box to check.
    const QString none;
    const QString triac4 = QStringLiteral("command3400");
    const QString triac5 = QStringLiteral("command3500");
    QTest::newRow("TRIAC1 vibrating feeder")
        << 0x31 << 0 << none << 0 << 0 << names({"label_3F00", "command3F00"}) << QStringList() << QStringList();
    QTest::newRow("TRIAC1 screw")
        << 0x31 << 2 << none << 0 << 0 << QStringList() << names({"label_3F00", "command3F00"}) << QStringList();
    QTest::newRow("TRIAC3 rough feed") << 0x33 << 0 << none << 0 << 0
                                       << names({"k730RoughDownloadConfiguration"}) << QStringList() << QStringList();
    QTest::newRow("TRIAC3 end of filling") << 0x33 << 1 << none << 0 << 0 << QStringList()
                                           << names({"k730RoughDownloadConfiguration"}) << QStringList();
    QTest::newRow("algorithm through weigher")
        << 0x36 << 3 << QStringLiteral("command3800") << 1 << 0 << names({"k730ThroughWeightConfiguration"})
        << names({"workLineGroupBox"}) << QStringList();
    QTest::newRow("algorithm by weight")
        << 0x36 << 0 << QStringLiteral("command3800") << 1 << 1 << names({"workLineGroupBox"})
        << names({"k730ThroughWeightConfiguration"}) << QStringList();
    QTest::newRow("TRIAC4 filling agitator taken from TRIAC5")
        << 0x34 << 0 << triac5 << 0 << 1 << names({"downloadAttivatoreGroupBox", "k730AttivatoreConfiguration"})
        << names({"k730BlindConfiguration", "label_38", "command5600", "k730TechOperationConfiguration"})
        << names({"uploadAttivatoreGroupBox"});
    QTest::newRow("TRIAC4 end of unload, TRIAC5 no agitator")
        << 0x34 << 3 << triac5 << 2 << 2 << QStringList()
        << names({"downloadAttivatoreGroupBox", "uploadAttivatoreGroupBox", "k730AttivatoreConfiguration",
                  "k730BlindConfiguration", "label_38", "command5600", "k730TechOperationConfiguration"})
        << QStringList();
    QTest::newRow("TRIAC4 blind, TRIAC5 filling agitator")
        << 0x34 << 2 << triac5 << 0 << 0 << names({"k730BlindConfiguration"})
        << names({"uploadAttivatoreGroupBox", "label_38", "command5600", "k730TechOperationConfiguration"})
        << names({"downloadAttivatoreGroupBox", "k730AttivatoreConfiguration"});
    QTest::newRow("TRIAC4 technological operation 1")
        << 0x34 << 4 << triac5 << 3 << 3 << names({"label_38", "command5600", "k730TechOperationConfiguration"})
        << names({"k730BlindConfiguration", "downloadAttivatoreGroupBox", "uploadAttivatoreGroupBox",
                  "k730AttivatoreConfiguration"})
        << QStringList();
    QTest::newRow("TRIAC5 unloading agitator, TRIAC4 keeps its operation")
        << 0x35 << 1 << triac4 << 4 << 4 << names({"uploadAttivatoreGroupBox", "k730AttivatoreConfiguration"})
        << names({"downloadAttivatoreGroupBox", "label_37", "command5700"})
        << names({"k730TechOperationConfiguration", "k730BlindConfiguration"});
    QTest::newRow("TRIAC5 unloading agitator taken from TRIAC4")
        << 0x35 << 1 << triac4 << 1 << 0 << names({"uploadAttivatoreGroupBox", "k730AttivatoreConfiguration"})
        << names({"label_37", "command5700", "k730TechOperationConfiguration"}) << QStringList();
    QTest::newRow("TRIAC5 technological operation 2")
        << 0x35 << 4 << triac4 << 0 << 0 << names({"label_37", "command5700", "k730TechOperationConfiguration"})
        << names({"uploadAttivatoreGroupBox"}) << names({"downloadAttivatoreGroupBox", "k730AttivatoreConfiguration"});
}

void TestK730::outputFunctionAndAlgorithm()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(QString, partner);
    QFETCH(int, partnerBefore);
    QFETCH(int, partnerAfter);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, kept);
    // Each widget is first put in the opposite state from the one expected, so the reply itself
    // must show or hide it. The kept widgets are shown and must stay shown.
    for (const QString &name : qAsConst(shown))
        child(name)->hide();
    for (const QString &name : hidden + kept)
        child(name)->show();
    // The partner is moved beforehand through setIndex, and the final check shows that this sends
    // no write.
    if (!partner.isEmpty())
        child<ComboBoxEmbedded>(partner)->setIndex(partnerBefore);

    // The reply always uses param 0 of the row's command.
    com1->simulator().setValue(1, quint8(code), 0, raw(value));
    QVERIFY(exchange(quint8(code), 0));

    for (const QString &name : qAsConst(shown))
        QVERIFY2(!child(name)->isHidden(), qPrintable(name + QStringLiteral(" hidden")));
    for (const QString &name : qAsConst(hidden))
        QVERIFY2(child(name)->isHidden(), qPrintable(name + QStringLiteral(" shown")));
    for (const QString &name : qAsConst(kept))
        QVERIFY2(!child(name)->isHidden(), qPrintable(name + QStringLiteral(" hidden")));
    if (!partner.isEmpty())
        QCOMPARE(child<ComboBoxEmbedded>(partner)->currentIndex(), partnerAfter);
    // Moving a combo box to match is no write.
    QCOMPARE(writes(), QStringList());
}

void TestK730::accessGate_closedUntilLevelApplied()
{
    // All three gated buttons start disabled, before any level is applied.
    for (const char *name : {"k730WorkParam", "k730WorkConfiguration", "k730Calibration"})
        QVERIFY2(!child(QString::fromLatin1(name))->isEnabled(), name);
    // The pages stay shut where the action runs, not only at the buttons.
    for (const char *slot : {"showK730WorkParam", "showK730WorkConf", "showK730Calibration"}) {
        // The slots are called directly, with no button involved, and the tab stays on page 0.
        QVERIFY(QMetaObject::invokeMethod(doser, slot));
        QCOMPARE(child<QTabWidget>(QStringLiteral("tabWidget"))->currentIndex(), 0);
    }
}

void TestK730::accessGate_followsLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("enabled");
    // Levels 0 to 2 open the gated buttons; levels 3 and 4 keep them shut.
    QTest::newRow("root") << 0 << true;
    QTest::newRow("adjuster") << 1 << true;
    QTest::newRow("technologist") << 2 << true;
    QTest::newRow("operator") << 3 << false;
    QTest::newRow("nobody") << 4 << false;
}

void TestK730::accessGate_followsLevel()
{
    QFETCH(int, level);
    QFETCH(bool, enabled);
    // The main window's way in: the doser's own gate is open.
    doser->applyAccessLevelIfEnabled(enabled ? 4 : 0);
    doser->applyAccessLevelIfEnabled(level);
    for (const char *name : {"k730WorkParam", "k730WorkConfiguration", "k730Calibration"})
        QVERIFY2(child(QString::fromLatin1(name))->isEnabled() == enabled, name);
    // The configuration slot goes to page 1 only when the gate is open; otherwise the tab stays on
    // 0.
    QVERIFY(QMetaObject::invokeMethod(doser, "showK730WorkConf"));
    QCOMPARE(child<QTabWidget>(QStringLiteral("tabWidget"))->currentIndex(), enabled ? 1 : 0);
}

void TestK730::accessGate_withdrawnLevelLeavesConfiguration()
{
    auto *tabs = child<QTabWidget>(QStringLiteral("tabWidget"));
    // Level 2 reaches the blind sub-configuration, page 5, by way of the work-parameter page.
    doser->applyAccessLevelIfEnabled(2);
    child<QAbstractButton>(QStringLiteral("k730WorkParam"))->click();
    child<QAbstractButton>(QStringLiteral("k730BlindConfiguration"))->click();
    QCOMPARE(tabs->currentIndex(), 5);
    // Dropping to level 3 while on a gated page sends the panel back to the main page.
    doser->applyAccessLevelIfEnabled(3);
    QCOMPARE(tabs->currentIndex(), 0);
    // The service page is open to every level.
    doser->applyAccessLevelIfEnabled(2);
    QVERIFY(QMetaObject::invokeMethod(doser, "showK730Service"));
    doser->applyAccessLevelIfEnabled(4);
    QCOMPARE(tabs->currentIndex(), 4);
}

void TestK730::navigation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("configuration") << QStringLiteral("k730WorkConfiguration") << 1 << true;
    QTest::newRow("work parameters") << QStringLiteral("k730WorkParam") << 2 << true;
    QTest::newRow("calibration") << QStringLiteral("k730Calibration") << 3 << true;
    QTest::newRow("service") << QStringLiteral("k730Service") << 4 << true;
    QTest::newRow("main") << QStringLiteral("k730Main") << 0 << true;
    QTest::newRow("blind") << QStringLiteral("k730BlindConfiguration") << 5 << false;
    QTest::newRow("through weigher") << QStringLiteral("k730ThroughWeightConfiguration") << 6 << false;
    QTest::newRow("agitator") << QStringLiteral("k730AttivatoreConfiguration") << 7 << false;
    QTest::newRow("rough feed") << QStringLiteral("k730RoughDownloadConfiguration") << 8 << false;
    QTest::newRow("technological operation") << QStringLiteral("k730TechOperationConfiguration") << 9 << false;
}

void TestK730::navigation()
{
    QFETCH(QString, button);
    QFETCH(int, page);
    QFETCH(bool, mirrored);
    // A second panel on the same port. Both panels are opened at level 2, so every button is
    // usable.
    K730 other(com1->port(), 2, 0, 0, 0, false, true, false, nullptr);
    for (K730 *panel : {doser, &other})
        panel->applyAccessLevelIfEnabled(2);
    // Both start on the work-parameter page, which holds the sub-configuration buttons.
    child<QAbstractButton>(QStringLiteral("k730WorkParam"))->click();
    auto *otherTabs = other.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    // The other panel followed the first panel's page change to page 2.
    QCOMPARE(otherTabs->currentIndex(), 2);

    child<QAbstractButton>(button)->click();
    QCOMPARE(child<QTabWidget>(QStringLiteral("tabWidget"))->currentIndex(), page);
    // The five main pages are mirrored to the other panel; the sub-configuration pages, 5 to 9,
    // stay on the panel where they were chosen.
    QCOMPARE(otherTabs->currentIndex(), mirrored ? page : 2);
}

void TestK730::navigation_newPanelShowsMainEverywhere()
{
    // Level 1 lets the first panel reach the configuration page before the second panel is
    // created.
    doser->applyAccessLevelIfEnabled(1);
    child<QAbstractButton>(QStringLiteral("k730WorkConfiguration"))->click();
    QCOMPARE(child<QTabWidget>(QStringLiteral("tabWidget"))->currentIndex(), 1);
    K730 other(com1->port(), 2, 0, 0, 0, false, true, false, nullptr);
    // Creating another panel returns the existing one to the main page, and the new panel also
    // starts there.
    QCOMPARE(child<QTabWidget>(QStringLiteral("tabWidget"))->currentIndex(), 0);
    QCOMPARE(other.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 0);
}

void TestK730::headers_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    QTest::newRow("0") << QStringLiteral("doserNameInDoserSet_11") << QStringLiteral("параметры дозирования");
    QTest::newRow("1") << QStringLiteral("doserNameInDoserSet_4") << QStringLiteral("конфигурация");
    QTest::newRow("2") << QStringLiteral("doserNameInDoserSet_3") << QStringLiteral("параметры работы");
    QTest::newRow("3") << QStringLiteral("doserNameInDoserSet_2") << QStringLiteral("калибровка");
    QTest::newRow("4") << QStringLiteral("doserNameInDoserSet_10") << QStringLiteral("сервис");
    QTest::newRow("5") << QStringLiteral("doserNameInDoserSet_5") << QStringLiteral("параметры шторки");
    QTest::newRow("6") << QStringLiteral("doserNameInDoserSet_6") << QStringLiteral("проходные весы");
    QTest::newRow("7") << QStringLiteral("doserNameInDoserSet_7") << QStringLiteral("параметры побудителя");
    QTest::newRow("8") << QStringLiteral("doserNameInDoserSet_8") << QStringLiteral("грубый набор");
    QTest::newRow("9") << QStringLiteral("doserNameInDoserSet_9") << QStringLiteral("технологическая операция");
}

void TestK730::headers()
{
    QFETCH(QString, label);
    QFETCH(QString, title);
    // Named before the headers were connected: they stay empty until renamed.
    QCOMPARE(doser->getDeviceName(), QStringLiteral("Дозатор"));
    QCOMPARE(child<QLabel>(label)->text(), QString());
    doser->setDeviceName(QStringLiteral("дозатор 1"));
    // Each header reads the device name, " - ", and its page's title.
    QCOMPARE(child<QLabel>(label)->text(), QStringLiteral("дозатор 1 - ") + title);
}

void TestK730::displayMode_pieceDoser()
{
    // The weight fields and the calibration button are shown in the default display mode; the
    // piece fields are hidden.
    const QStringList weighing =
        names({"command2000Label", "weight_label_6", "command2000", "command2100Label", "weight_label_8",
               "plus_label", "command2100", "minus_label", "command2200", "command0000Label", "command0000",
               "weight_label_9", "k730Calibration"});
    const QStringList piece = names({"command6200Label", "command6200"});
    for (const QString &name : weighing)
        QVERIFY2(!child(name)->isHidden(), qPrintable(name));
    for (const QString &name : piece)
        QVERIFY2(child(name)->isHidden(), qPrintable(name));

    // A piece doser swaps the two sets: the weight widgets and the calibration button are hidden,
    // and the piece widgets are shown.
    doser->setDisplayMode(K730::PieceDoser);
    for (const QString &name : weighing)
        QVERIFY2(child(name)->isHidden(), qPrintable(name));
    for (const QString &name : piece)
        QVERIFY2(!child(name)->isHidden(), qPrintable(name));
    // Calibration is no page of a piece doser: the level leaves its button alone.
    doser->applyAccessLevelIfEnabled(0);
    // Even at level 0 the calibration button stays disabled, and the slot does not open its page.
    QVERIFY(!child(QStringLiteral("k730Calibration"))->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(doser, "showK730Calibration"));
    QCOMPARE(child<QTabWidget>(QStringLiteral("tabWidget"))->currentIndex(), 0);

    // Going back to the weighing doser restores both sets exactly as they were at the start.
    doser->setDisplayMode(K730::WeighingDoser);
    for (const QString &name : weighing)
        QVERIFY2(!child(name)->isHidden(), qPrintable(name));
    for (const QString &name : piece)
        QVERIFY2(child(name)->isHidden(), qPrintable(name));
}

void TestK730::languageChange_restoresFormTexts()
{
    // The name and a status reply first fill the header and the working label, so the language
    // change has texts to clear.
    doser->setDeviceName(QStringLiteral("дозатор 1"));
    QVERIFY(exchange(0x00, 0));
    QEvent change(QEvent::LanguageChange);
    // The change clears the texts set at run time back to the form's own. The form's fixed texts
    // stay, and the state and error tables are rebuilt in full.
    QCoreApplication::sendEvent(doser, &change);
    QCOMPARE(child<QLabel>(QStringLiteral("doserNameInDoserSet_4"))->text(), QString());
    QCOMPARE(child<QLabel>(QStringLiteral("isworkingLabel"))->text(), QString());
    QCOMPARE(child<QAbstractButton>(QStringLiteral("k730Main"))->text(), QStringLiteral("параметры\nдозирования"));
    QCOMPARE(doser->errorTexts.size(), 22);
    QCOMPARE(doser->stateText(8), QStringLiteral("разгрузка дозы"));

    // The next reply, with the same status as before the change, fills them again.
    QVERIFY(exchange(0x00, 0));
    // The status kept from before the change gives "останов" with the loaded receptor, the pair of
    // the "stopped, loaded" row.
    QCOMPARE(child<QLabel>(QStringLiteral("isworkingLabel"))->text(), QStringLiteral("останов"));
    QCOMPARE(child<QLabel>(QStringLiteral("gpuStateLabel"))->text(),
             QStringLiteral("ГПУ с продуктом, разгрузка обязательна"));
}

// Builds the application object and runs every private slot of TestK730 in turn. The moc include
// is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestK730)
#include "tst_k730.moc"
