// The service dialog on a real pseudo-terminal with the simulated controller: the
// frames it builds from the form, the replies it shows, cyclic sending, the port
// settings it applies through its own link, value conversion, the tools and its close
// action.
#include "zelk21testgui.h"

#include "drivemap.h"
#include "lineeditembedded.h"
#include "modalanswer.h"
#include "packetbuilders.h"
#include "serialport.h"
#include "serialschedule.h"
#include "simulatedport.h"
#include "testprefix.h"
#include "usersimple.h"
#include "zelk21link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Generous bound for a frame or a reply to cross the pseudo-terminal.
constexpr int SlowMs = 3000;

// What the operator does on a touch field: the keyboard hands the text over.
void enter(zelk21testgui &dialog, const char *field, const QString &text)
{
    // The keyboard path goes through enterText on the embedded edit, so the dialog reacts as it
    // does to an operator entry, not to a plain setText.
    auto *edit = dialog.findChild<LineEditEmbedded *>(QLatin1String(field));
    // A failure here returns only from this helper; the calling test keeps running but is already
    // marked failed.
    QVERIFY2(edit, field);
    edit->enterText(text);
}

QString text(zelk21testgui &dialog, const char *field)
{
    auto *edit = dialog.findChild<QLineEdit *>(QLatin1String(field));
    // A missing field yields a "<no name>" text instead of a null dereference, so a comparison
    // fails with the field's name in the message.
    return edit ? edit->text() : QStringLiteral("<no %1>").arg(QLatin1String(field));
}

template<typename W>
W *child(zelk21testgui &dialog, const char *name)
{
    return dialog.findChild<W *>(QLatin1String(name));
}

QString log(zelk21testgui &dialog)
{
    // The log box is dereferenced unchecked; every test that reads the log relies on the form
    // having an "errorTextEdit".
    return child<QTextEdit>(dialog, "errorTextEdit")->toPlainText();
}

} // namespace

class TestService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void constructionAppliesTheFormDefaults();
    void readTimeoutEntrySetsPortAndLockTime();
    void closeActionSignalsOnceThenHides_data();
    void closeActionSignalsOnceThenHides();
    void closedPortIsLeftAlone();
    void framesOfTheFormStates_data();
    void framesOfTheFormStates();
    void repliesShownFieldByFieldAndClearedOnSend();
    void cyclicSendingStopsOnEveryClose_data();
    void cyclicSendingStopsOnEveryClose();
    void cyclicIntervalHasAFloor();
    void cyclicIntervalFollowsThePortSettings_data();
    void cyclicIntervalFollowsThePortSettings();
    void baudRateAndReadTimeoutReachThePort();
    void lockTimeDoesNotWrap();
    void valueConversion_data();
    void valueConversion();
    void changedDecimalsRewriteTheEntry();
    void changedDecimalsOfAnEmptyEntryWriteZero();
    void valuesThatDoNotFitAreRefused_data();
    void valuesThatDoNotFitAreRefused();
    void levelIsCheckedWhereTheActionRuns();
    void missingToolIsReported();
    void toolStartsDetachedWithItsArguments();

private:
    // Gives each test its own data home; toolStartsDetachedWithItsArguments writes its output file
    // there.
    std::unique_ptr<TestPrefix> prefix;
    // Owns the pseudo-terminal pair and the simulated controller behind it; a fresh one per test,
    // so no frames or silence carry over.
    std::unique_ptr<SimulatedPort> com1;
    // Borrowed from com1 and cleared in cleanup before com1 goes, so it never outlives the port it
    // points to.
    SerialPort *port = nullptr;
};

void TestService::init()
{
    prefix = std::make_unique<TestPrefix>();
    QVERIFY(prefix->isValid());
    com1 = std::make_unique<SimulatedPort>();
    QVERIFY2(com1->isReady(), com1->failedStep());
    port = com1->port();
    // Settings of the main window's own, which the dialog must replace.
    QVERIFY(port->setBaudRate(9600));
    QVERIFY(port->setReadTimeout(50));
    SerialSchedule::lockTimeout = 100;
    // Adjuster level lets sending and the tools run; levelIsCheckedWhereTheActionRuns lowers it
    // itself.
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_ADJUSTER);
}

void TestService::cleanup()
{
    // Destruction order matters: the raw pointer first, then the port it points into, then the
    // prefix.
    port = nullptr;
    com1.reset();
    prefix.reset();
    // Every test must leave all bus permits returned; a transaction still holding one after the
    // dialog is gone would show here.
    QCOMPARE(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits);
}

void TestService::constructionAppliesTheFormDefaults()
{
    zelk21testgui dialog(port);
    // Merely constructing the dialog applies its form defaults to the shared port, before any
    // show.
    QCOMPARE(port->baudRate(), 115200);
    QCOMPARE(port->readTimeout(), 70);
    // The lock time is derived from the read time-out as twice its value: 70 ms gives 140.
    QCOMPARE(SerialSchedule::lockTimeout, quint16(140));
    QVERIFY(dialog.isModal());
    QVERIFY(!dialog.isVisible());
}

void TestService::readTimeoutEntrySetsPortAndLockTime()
{
    zelk21testgui dialog(port);
    dialog.show();
    auto *wait = dialog.findChild<QSpinBox *>(QStringLiteral("comPortWaitSpinBox"));
    QVERIFY(wait);
    // The spin box starts at the dialog's default of 70, matching what construction put on the
    // port.
    QCOMPARE(wait->value(), 70);
    wait->setValue(100);
    QCOMPARE(port->readTimeout(), 100);
    // 100 ms of read time-out gives a lock time of 2 × 100 = 200 ms.
    QCOMPARE(SerialSchedule::lockTimeout, quint16(200));
    // A setting made on the port itself, as the main window puts its own back, leaves
    // the lock time where the dialog's link set it.
    QVERIFY(port->setReadTimeout(70));
    QCOMPARE(SerialSchedule::lockTimeout, quint16(200));
}

void TestService::closeActionSignalsOnceThenHides_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("escape key") << true;
}

void TestService::closeActionSignalsOnceThenHides()
{
    QFETCH(bool, escape);
    zelk21testgui dialog(port);
    dialog.show();
    QVERIFY(dialog.isVisible());
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("closePushButton"));
    QVERIFY(close);
    // The button's visible label is checked too, so a renamed or relabelled button fails here.
    QCOMPARE(close->text(), QStringLiteral("Закрыть"));
    QSignalSpy closed(&dialog, &zelk21testgui::closeWasClicked);
    bool visibleAtSignal = false;
    // Records visibility at the moment the signal fires, which the spy alone cannot tell.
    connect(&dialog, &zelk21testgui::closeWasClicked, this, [&] { visibleAtSignal = dialog.isVisible(); });

    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    // The signal comes first and the hide after it, both on the same click.
    QVERIFY(visibleAtSignal); // the main window restores the port while the dialog is up
    QVERIFY(!dialog.isVisible());

    // Kept: it shows again and closes again.
    dialog.show();
    QVERIFY(dialog.isVisible());
    // The same button object still works after the hide, so the dialog is reused rather than
    // rebuilt.
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.count(), 2);
    QVERIFY(!dialog.isVisible());
}

void TestService::closedPortIsLeftAlone()
{
    // A default-constructed port is not open; the dialog must neither fail nor change its
    // settings.
    SerialPort closedPort;
    QVERIFY(!closedPort.isOpen());
    const int baud = closedPort.baudRate();
    const int readTimeout = closedPort.readTimeout();
    zelk21testgui dialog(&closedPort);
    QCOMPARE(closedPort.baudRate(), baud);
    QCOMPARE(closedPort.readTimeout(), readTimeout);
    dialog.show();
    // The spin box takes 90, but the closed port refuses it, so its read time-out stays at the
    // value read before.
    dialog.findChild<QSpinBox *>(QStringLiteral("comPortWaitSpinBox"))->setValue(90); // refused by the port
    QCOMPARE(closedPort.readTimeout(), readTimeout);
    QSignalSpy closed(&dialog, &zelk21testgui::closeWasClicked);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closePushButton")), Qt::LeftButton);
    // Closing still signals once and hides, even though no port setting could be restored.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog.isVisible());
}

namespace {

// A request as the form builds it: the address control byte and address0, the data
// control byte, the command code and the value bytes; everything else 0.
QByteArray formFrame(quint8 addressControl, quint8 address0, quint8 dataControl = 0, quint8 code = 0,
                     const std::array<quint8, 4> &data = {})
{
    // Starts from a packet holding only the four value bytes, then sets the address and data
    // fields; the remaining fields stay 0.
    ZELK21DataPacket packet = withValueBytes(data);
    packet.address.addressControl = addressControl;
    packet.address.address0 = address0;
    packet.dataControl = dataControl;
    packet.code = code;
    // wireFrame gives the bytes as they go over the line, the form the simulator records.
    return wireFrame(packet);
}

} // namespace

void TestService::framesOfTheFormStates_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("hiddenAddress2");
    QTest::addColumn<bool>("md");
    QTest::addColumn<bool>("subL");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QByteArray>("frame");

    // Every expected frame carries the Time flag in the address control byte, whatever the
    // checkboxes say.
    const quint8 time = ZELK21DestAddressPacket::Time;
    QTest::newRow("defaults") << QString() << QString() << false << false << false << QString() << 0 << QString()
                              << formFrame(time, 0);
    QTest::newRow("address 1") << QStringLiteral("1") << QString() << false << false << false << QString() << 0
                               << QString() << formFrame(time, 1);
    QTest::newRow("with MD") << QStringLiteral("1") << QString() << true << false << false << QString() << 0
                             << QString() << formFrame(time | ZELK21DestAddressPacket::MD, 1);
    QTest::newRow("with SubL") << QStringLiteral("1") << QString() << false << true << false << QString() << 0
                               << QString() << formFrame(time | ZELK21DestAddressPacket::SubL, 1);
    // 12.5 with 2 decimals is the mantissa 1250 = 0x04e2, sent low byte first as e2 04 00, with 2
    // as the decimals byte; code "20" is read as hex 0x20.
    QTest::newRow("write of 12.5 with 2 decimals")
        << QStringLiteral("1") << QString() << false << false << true << QStringLiteral("20") << 2
        << QStringLiteral("12.5") << formFrame(time, 1, ZELK21DataPacket::WTS, 0x20, {0xe2, 0x04, 0x00, 0x02});
    // A second address field typed with 5 still goes out as address0 1 and nothing else, as its
    // name says it is hidden.
    QTest::newRow("hidden address field sent as 0")
        << QStringLiteral("1") << QStringLiteral("5") << false << false << false << QString() << 0 << QString()
        << formFrame(time, 1);
    // "zz" gives address 0; "1FF" keeps only its low byte, 0xff, as the code.
    QTest::newRow("1FF sent as FF, a non-number as 0")
        << QStringLiteral("zz") << QString() << false << false << false << QStringLiteral("1FF") << 0 << QString()
        << formFrame(time, 0, 0, 0xff);
}

// What goes over the wire for a form state, byte for byte, as the controller reads it.
void TestService::framesOfTheFormStates()
{
    QFETCH(QString, address);
    QFETCH(QString, hiddenAddress2);
    QFETCH(bool, md);
    QFETCH(bool, subL);
    QFETCH(bool, write);
    QFETCH(QString, code);
    QFETCH(int, digits);
    QFETCH(QString, sum);
    QFETCH(QByteArray, frame);

    zelk21testgui dialog(port);
    dialog.show();
    enter(dialog, "addresLineEdit_1", address);
    enter(dialog, "addresLineEdit_2", hiddenAddress2);
    child<QCheckBox>(dialog, "md")->setChecked(md);
    child<QCheckBox>(dialog, "subLAddress")->setChecked(subL);
    child<QCheckBox>(dialog, "wts")->setChecked(write);
    enter(dialog, "code", code);
    child<QSpinBox>(dialog, "floatDigitsSpinBox")->setValue(digits);
    if (!sum.isEmpty())
        enter(dialog, "dataSum", sum);

    // Frames from earlier sends are dropped, so the count below starts at this click.
    com1->simulator().clearFrames();
    QTest::mouseClick(child<QPushButton>(dialog, "sendCommandButton"), Qt::LeftButton);
    // Only one frame is expected: without the cyclic group checked the click sends once.
    QTRY_COMPARE_WITH_TIMEOUT(com1->simulator().frames().size(), 1, SlowMs);
    QCOMPARE(com1->simulator().frames().first().toHex(' '), frame.toHex(' '));
    // Sent once: no cyclic sending without its group checked.
    QTest::qWait(300);
    QCOMPARE(com1->simulator().frames().size(), 1);
    // The transaction must release the bus within the bound, or cleanup would find a permit
    // missing.
    QTRY_COMPARE_WITH_TIMEOUT(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits, SlowMs);
}

void TestService::repliesShownFieldByFieldAndClearedOnSend()
{
    // The simulator answers address 1, code 0x20, index 0 with 12.50 in the fixed-point form, 1250
    // and 2 decimals.
    com1->simulator().setValue(1, 0x20, 0, fixedPoint(1250, 2));
    zelk21testgui dialog(port);
    // The dialog's 70 ms would show a reply that a busy machine delays as none.
    child<QSpinBox>(dialog, "comPortWaitSpinBox")->setValue(SimulatedPort::RoomyReadTimeoutMs);
    dialog.show();
    enter(dialog, "addresLineEdit_1", QStringLiteral("1"));
    enter(dialog, "code", QStringLiteral("20"));
    auto *good = child<QLabel>(dialog, "goodSignalLabel");
    auto *bad = child<QLabel>(dialog, "badSignalLabel");
    // Both indicators start hidden before any request.
    QVERIFY(!good->isVisibleTo(&dialog) && !bad->isVisibleTo(&dialog));

    auto *send = child<QPushButton>(dialog, "sendCommandButton");
    QTest::mouseClick(send, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(good->isVisibleTo(&dialog), SlowMs);
    QVERIFY(!bad->isVisibleTo(&dialog));
    QCOMPARE(text(dialog, "ao_2"), QStringLiteral("1"));
    QCOMPARE(text(dialog, "code_2"), QStringLiteral("20"));
    QCOMPARE(text(dialog, "index_2"), QStringLiteral("0"));
    // Reply bytes show as hex without padding: 0x04 shows as "4", 0xe2 as "e2".
    QCOMPARE(text(dialog, "data0_2"), QStringLiteral("e2"));
    QCOMPARE(text(dialog, "data1_2"), QStringLiteral("4"));
    QCOMPARE(text(dialog, "data2_2"), QStringLiteral("0"));
    QCOMPARE(text(dialog, "data3_2"), QStringLiteral("2"));
    // The whole 32-bit word is 0x020004e2 = 33555682, the decimals byte 2 sitting in the top byte.
    QCOMPARE(text(dialog, "data4_2"), QStringLiteral("33555682"));
    // The same word read as fixed point: 1250 with 2 decimals, shown as "12.50".
    QCOMPARE(text(dialog, "data4_7"), QStringLiteral("12.50"));
    // A reply carries C/S: that flag shows, checked; the ones it lacks stay hidden.
    QVERIFY(child<QCheckBox>(dialog, "cs_2")->isVisibleTo(&dialog));
    QVERIFY(child<QCheckBox>(dialog, "cs_2")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "wts_2")->isVisibleTo(&dialog));
    // One reply expected: the other groups show nothing.
    QCOMPARE(text(dialog, "code_3"), QString());

    // The next request clears the groups and the indicator as it goes out, before any
    // answer: a silent controller never leaves the last answer on show.
    com1->simulator().setSilent(true);
    // The silent controller makes the second send go unanswered; the checks right after run before
    // any time-out.
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(text(dialog, "code_2"), QString());
    QCOMPARE(text(dialog, "data4_7"), QString());
    QVERIFY(!child<QCheckBox>(dialog, "cs_2")->isVisibleTo(&dialog));
    QVERIFY(!good->isVisibleTo(&dialog));
    // The bad indicator shows only after the read time-out, so it is awaited rather than checked
    // at once.
    QTRY_VERIFY_WITH_TIMEOUT(bad->isVisibleTo(&dialog), SlowMs);
    QVERIFY(!good->isVisibleTo(&dialog));
    // The no-answer reply made from the request: status 0x80, value 0.
    QCOMPARE(text(dialog, "status_2"), QStringLiteral("80"));
    QCOMPARE(text(dialog, "code_2"), QStringLiteral("20"));
    QCOMPARE(text(dialog, "data4_2"), QStringLiteral("0"));
}

void TestService::cyclicSendingStopsOnEveryClose_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("close button") << QStringLiteral("button");
    QTest::newRow("escape key") << QStringLiteral("escape");
    QTest::newRow("window manager") << QStringLiteral("window");
    QTest::newRow("stop button") << QStringLiteral("stop");
    QTest::newRow("click on the cyclic group") << QStringLiteral("group");
}

void TestService::cyclicSendingStopsOnEveryClose()
{
    QFETCH(QString, way);
    zelk21testgui dialog(port);
    // With room for a reply the machine delays, the transaction under way at the stop
    // ends only once the controller has its frame: the count taken then is complete.
    child<QSpinBox>(dialog, "comPortWaitSpinBox")->setValue(SimulatedPort::RoomyReadTimeoutMs);
    dialog.show();
    enter(dialog, "addresLineEdit_1", QStringLiteral("1"));
    auto *cyclic = child<QGroupBox>(dialog, "repeatSendGroupBox");
    // As the operator's click on its check box: checked, then `clicked`, which the form
    // passes on to the stop button.
    cyclic->setChecked(true);
    // setChecked alone does not emit clicked, so the signal is sent by hand to reach the stop
    // button's slot.
    emit cyclic->clicked(true);
    QVERIFY(child<QPushButton>(dialog, "stopPushButton")->isEnabled());
    // 80 is the form's default interval, above the 77 ms floor at these settings.
    QCOMPARE(child<QSpinBox>(dialog, "intervalSpinBox")->value(), 80);
    QSignalSpy closed(&dialog, &zelk21testgui::closeWasClicked);

    auto &simulator = com1->simulator();
    QTest::mouseClick(child<QPushButton>(dialog, "sendCommandButton"), Qt::LeftButton);
    // Read after the send, since starting the cycle may raise the interval to the floor.
    const int interval = child<QSpinBox>(dialog, "intervalSpinBox")->value(); // raised to the floor
    // Four frames mean the cycle has repeated; the wait allows the slow bound plus three
    // intervals.
    QTRY_VERIFY_WITH_TIMEOUT(simulator.frames().size() >= 4, SlowMs + 3 * interval);

    if (way == QLatin1String("button"))
        QTest::mouseClick(child<QPushButton>(dialog, "closePushButton"), Qt::LeftButton);
    else if (way == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (way == QLatin1String("window"))
        QVERIFY(dialog.close());
    else if (way == QLatin1String("stop"))
        QTest::mouseClick(child<QPushButton>(dialog, "stopPushButton"), Qt::LeftButton);
    else
        emit cyclic->clicked(false);

    // Only the stop button and a group click end the cycle without closing the dialog.
    const bool closes = way != QLatin1String("stop") && way != QLatin1String("group");
    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !closes);
    // A transaction under way when the sending stopped may still end; none follows.
    QTRY_COMPARE_WITH_TIMEOUT(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits, SlowMs);
    const int sent = simulator.frames().size();
    QTest::qWait(2 * interval);
    // Two intervals with no new frame show the cycle stopped rather than merely paused.
    QCOMPARE(simulator.frames().size(), sent);
}

void TestService::cyclicIntervalHasAFloor()
{
    zelk21testgui dialog(port);
    dialog.show();
    enter(dialog, "addresLineEdit_1", QStringLiteral("1"));
    child<QGroupBox>(dialog, "repeatSendGroupBox")->setChecked(true);
    auto *interval = child<QSpinBox>(dialog, "intervalSpinBox");
    // 0 is below any floor, so the next send has to raise it.
    interval->setValue(0);
    // The read time-out plus the wire time of a request and five replies at 115200 bit/s.
    QCOMPARE(dialog.minimumIntervalMs(), 70 + 7);

    QTest::mouseClick(child<QPushButton>(dialog, "sendCommandButton"), Qt::LeftButton);
    // The raise happens when sending starts and is written to the log with the new value.
    QCOMPARE(interval->value(), dialog.minimumIntervalMs());
    QVERIFY(log(dialog).contains(QStringLiteral("Предупреждение: интервал увеличен до 77 мс")));
    // The default interval is above the floor and stays.
    interval->setValue(80);
    QTest::mouseClick(child<QPushButton>(dialog, "sendCommandButton"), Qt::LeftButton);
    QCOMPARE(interval->value(), 80);
    // Closing ends the cycle, so no sends run on after the test.
    QTest::mouseClick(child<QPushButton>(dialog, "closePushButton"), Qt::LeftButton);
}

void TestService::cyclicIntervalFollowsThePortSettings_data()
{
    QTest::addColumn<int>("rateIndex");
    QTest::addColumn<int>("readTimeout");
    QTest::addColumn<int>("floor");
    // 70 ms plus 78 bytes of 10 bits at 4800 bit/s.
    QTest::newRow("rate lowered") << 0 << 70 << 70 + 163;
    // Index 5 keeps the line fast: 300 ms plus the same 7 ms of wire time as at 115200 bit/s.
    QTest::newRow("read time-out raised") << 5 << 300 << 300 + 7;
}

// A slower line or a longer read time-out while cycling raises the running interval at
// once, as the start of the cycle does.
void TestService::cyclicIntervalFollowsThePortSettings()
{
    QFETCH(int, rateIndex);
    QFETCH(int, readTimeout);
    QFETCH(int, floor);
    zelk21testgui dialog(port);
    dialog.show();
    enter(dialog, "addresLineEdit_1", QStringLiteral("1"));
    child<QGroupBox>(dialog, "repeatSendGroupBox")->setChecked(true);
    auto *interval = child<QSpinBox>(dialog, "intervalSpinBox");
    QTest::mouseClick(child<QPushButton>(dialog, "sendCommandButton"), Qt::LeftButton);
    QCOMPARE(interval->value(), 80);

    // Between two transactions of the cycle: a setting made while a reply is under way
    // waits for it only the lock time, which a busy machine can eat.
    QTRY_COMPARE_WITH_TIMEOUT(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits, SlowMs);
    child<QComboBox>(dialog, "comPortRatecomboBox")->setCurrentIndex(rateIndex);
    child<QSpinBox>(dialog, "comPortWaitSpinBox")->setValue(readTimeout);
    QCOMPARE(dialog.minimumIntervalMs(), floor);
    // The running interval is raised at once, without a new send, and the log names the new floor.
    QCOMPARE(interval->value(), floor);
    QVERIFY2(log(dialog).contains(QStringLiteral("Предупреждение: интервал увеличен до %1 мс").arg(floor)),
             qPrintable(log(dialog)));
    QTest::mouseClick(child<QPushButton>(dialog, "closePushButton"), Qt::LeftButton);
}

void TestService::baudRateAndReadTimeoutReachThePort()
{
    zelk21testgui dialog(port);
    dialog.show();
    child<QComboBox>(dialog, "comPortRatecomboBox")->setCurrentIndex(1);
    // Index 1 of the rate list sets 9600 bit/s on the port and reports it in the log.
    QCOMPARE(port->baudRate(), 9600);
    QVERIFY(log(dialog).contains(QStringLiteral("Установлена скорость 9600 бит/с")));
    auto *wait = child<QSpinBox>(dialog, "comPortWaitSpinBox");
    wait->setValue(90);
    QCOMPARE(port->readTimeout(), 90);
    // 90 ms of read time-out gives a lock time of 180 ms.
    QCOMPARE(SerialSchedule::lockTimeout, quint16(180));
    // The send button stays enabled after both changes.
    QVERIFY(child<QPushButton>(dialog, "sendCommandButton")->isEnabled());
    // Longer read time-outs than the reply collection itself are not offered.
    wait->setValue(40000);
    // The spin box caps the entry at 1000 ms, and the port and lock time follow the capped value:
    // 1000 and 2000.
    QCOMPARE(wait->value(), 1000);
    QCOMPARE(port->readTimeout(), 1000);
    QCOMPARE(SerialSchedule::lockTimeout, quint16(2000));
}

void TestService::lockTimeDoesNotWrap()
{
    QCOMPARE(SerialSchedule::lockTimeFor(70), quint16(140));
    // Twice 40000 is 80000, above what quint16 holds, so the result saturates at 65535.
    QCOMPARE(SerialSchedule::lockTimeFor(40000), quint16(65535));
    QCOMPARE(SerialSchedule::lockTimeFor(65535), quint16(65535));
    ZELK21Link link(port);
    // The lock time is checked only when the link accepts 40000; a refused setting leaves it as it
    // was.
    if (link.setReadTimeout(40000) == SerialSchedule::Success)
        QCOMPARE(SerialSchedule::lockTimeout, quint16(65535)); // not 80000 cut to 14464
}

void TestService::valueConversion_data()
{
    QTest::addColumn<bool>("fixedPoint");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("integer");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("12.5 with 2 decimals") << true << 2 << QStringLiteral("12.5") << QStringLiteral("e2 4 0 2")
                                          << QStringLiteral("33555682") << QStringLiteral("12.50");
    // With fixed point, -1 is a 24-bit two's-complement mantissa ff ff ff and a decimals byte of
    // 0, so the whole word reads as 16777215.
    QTest::newRow("-1 with 0 decimals") << true << 0 << QStringLiteral("-1") << QStringLiteral("ff ff ff 0")
                                        << QStringLiteral("16777215") << QStringLiteral("-1");
    // Without fixed point all four bytes hold -1, which reads back unsigned as 4294967295; no
    // fixed-point text is expected.
    QTest::newRow("-1 raw") << false << 0 << QStringLiteral("-1") << QStringLiteral("ff ff ff ff")
                            << QStringLiteral("4294967295") << QString();
    // 8388607 = 0x7fffff is the largest mantissa that 24 signed bits hold.
    QTest::newRow("highest mantissa") << true << 0 << QStringLiteral("8388607") << QStringLiteral("ff ff 7f 0")
                                      << QStringLiteral("8388607") << QStringLiteral("8388607");
    QTest::newRow("highest raw") << false << 0 << QStringLiteral("4294967295") << QStringLiteral("ff ff ff ff")
                                 << QStringLiteral("4294967295") << QString();
}

void TestService::valueConversion()
{
    QFETCH(bool, fixedPoint);
    QFETCH(int, digits);
    QFETCH(QString, sum);
    QFETCH(QString, bytes);
    QFETCH(QString, integer);
    QFETCH(QString, fixed);
    zelk21testgui dialog(port);
    child<QCheckBox>(dialog, "floatDigitsEnable")->setChecked(fixedPoint);
    child<QSpinBox>(dialog, "floatDigitsSpinBox")->setValue(digits);
    enter(dialog, "dataSum", sum);
    // The entry keeps the typed text as it is; only a change of decimals rewrites it.
    QCOMPARE(text(dialog, "dataSum"), sum);
    QCOMPARE(QStringList({text(dialog, "data0"), text(dialog, "data1"), text(dialog, "data2"), text(dialog, "data3")})
                 .join(u' '),
             bytes);
    QCOMPARE(text(dialog, "data4_13"), integer);
    if (!fixed.isEmpty())
        QCOMPARE(text(dialog, "data4_12"), fixed);

    // Hexadecimal bytes typed in show as numbers.
    enter(dialog, "data0", QStringLiteral("39"));
    enter(dialog, "data1", QStringLiteral("30"));
    enter(dialog, "data2", QStringLiteral("0"));
    enter(dialog, "data3", QStringLiteral("3"));
    QCOMPARE(text(dialog, "data4_13"), QStringLiteral("50343993"));
    QCOMPARE(text(dialog, "data4_12"), QStringLiteral("12.345"));
}

void TestService::changedDecimalsRewriteTheEntry()
{
    zelk21testgui dialog(port);
    dialog.show();
    auto *digits = child<QSpinBox>(dialog, "floatDigitsSpinBox");
    digits->setValue(2);
    enter(dialog, "dataSum", QStringLiteral("12.5"));
    // Raising the decimals rescales the mantissa: 12.5 becomes 12500 = 0x30d4, bytes d4 30 00 with
    // 3 in the top byte.
    digits->setValue(3);
    QCOMPARE(text(dialog, "dataSum"), QStringLiteral("12.500"));
    QCOMPARE(text(dialog, "data0"), QStringLiteral("d4"));
    QCOMPARE(text(dialog, "data1"), QStringLiteral("30"));
    QCOMPARE(text(dialog, "data3"), QStringLiteral("3"));
    QCOMPARE(text(dialog, "data4_12"), QStringLiteral("12.500"));

    // 9000 fits with 2 decimals, not with 3: the change is refused as a whole.
    digits->setValue(2);
    QCOMPARE(text(dialog, "dataSum"), QStringLiteral("12.50"));
    enter(dialog, "dataSum", QStringLiteral("9000"));
    QCOMPARE(text(dialog, "data3"), QStringLiteral("2"));
    {
        // In this scope the next message box is answered and its text recorded.
        ModalAnswer answer{QString()};
        // 9000 with 3 decimals needs 9000000, above 8388607, so the box appears and the change is
        // undone.
        digits->setValue(3);
        QVERIFY(answer.answered);
    }
    // The spin box goes back to 2 and the entry and bytes keep the old value: 900000 with 2
    // decimals.
    QCOMPARE(digits->value(), 2);
    QCOMPARE(text(dialog, "dataSum"), QStringLiteral("9000"));
    QCOMPARE(text(dialog, "data3"), QStringLiteral("2"));
    QCOMPARE(text(dialog, "data4_12"), QStringLiteral("9000.00"));
}

void TestService::changedDecimalsOfAnEmptyEntryWriteZero()
{
    zelk21testgui dialog(port);
    dialog.show();
    QCOMPARE(text(dialog, "dataSum"), QString());
    // An empty entry counts as 0, so the decimals change writes 0.000 with only the decimals byte
    // set.
    child<QSpinBox>(dialog, "floatDigitsSpinBox")->setValue(3);
    QCOMPARE(text(dialog, "dataSum"), QStringLiteral("0.000"));
    QCOMPARE(QStringList({text(dialog, "data0"), text(dialog, "data1"), text(dialog, "data2"), text(dialog, "data3")})
                 .join(u' '),
             QStringLiteral("0 0 0 3"));
    QCOMPARE(text(dialog, "data4_12"), QStringLiteral("0.000"));
}

void TestService::valuesThatDoNotFitAreRefused_data()
{
    QTest::addColumn<bool>("fixedPoint");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("box");
    QTest::newRow("mantissa above 24 bits") << true << 0 << QStringLiteral("8388608") << QStringLiteral("24 бита");
    QTest::newRow("mantissa below 24 bits") << true << 0 << QStringLiteral("-8388609") << QStringLiteral("24 бита");
    // The refused range scales with the decimals: ±8388608 over 1000 gives -8388.608 to 8388.607.
    QTest::newRow("too big for 3 decimals") << true << 3 << QStringLiteral("9000") << QStringLiteral("от -8388.608 до 8388.607");
    QTest::newRow("above 32 bits") << false << 0 << QStringLiteral("4294967296") << QStringLiteral("32 бита");
    // The lower bound of 32 bits is signed: -2147483648 fits and -2147483649 does not.
    QTest::newRow("below 32 bits") << false << 0 << QStringLiteral("-2147483649") << QStringLiteral("32 бита");
    QTest::newRow("not a number") << true << 0 << QStringLiteral("12a") << QStringLiteral("не является числом");
}

void TestService::valuesThatDoNotFitAreRefused()
{
    QFETCH(bool, fixedPoint);
    QFETCH(int, digits);
    QFETCH(QString, sum);
    QFETCH(QString, box);
    zelk21testgui dialog(port);
    dialog.show();
    child<QCheckBox>(dialog, "floatDigitsEnable")->setChecked(fixedPoint);
    child<QSpinBox>(dialog, "floatDigitsSpinBox")->setValue(digits);
    // A known value is set first, so a refused entry can be checked against the bytes it left
    // alone.
    enter(dialog, "dataSum", QStringLiteral("1"));
    const QStringList before = {text(dialog, "data0"), text(dialog, "data1"), text(dialog, "data2"),
                                text(dialog, "data3")};
    {
        ModalAnswer answer{QString()};
        // Each refusal raises one box whose text names the bound or the reason, matched by a
        // fragment.
        enter(dialog, "dataSum", sum);
        QVERIFY(answer.answered);
        QVERIFY2(answer.boxText.contains(box), qPrintable(answer.boxText));
    }
    // Nothing wrapped into the value bytes; the entry goes back to the value they hold.
    QCOMPARE(QStringList({text(dialog, "data0"), text(dialog, "data1"), text(dialog, "data2"), text(dialog, "data3")}),
             before);
    QCOMPARE(text(dialog, "dataSum"), QStringLiteral("1"));
}

// The dialog can be reached with a level below 0 and 1 (the level changes while it is
// open, or a caller skips the entry button's gate): it sends and starts nothing then.
void TestService::levelIsCheckedWhereTheActionRuns()
{
    zelk21testgui dialog(port);
    dialog.show();
    enter(dialog, "addresLineEdit_1", QStringLiteral("1"));
    child<QGroupBox>(dialog, "repeatSendGroupBox")->setChecked(true);
    // The level drops after the cyclic group was checked, so the gate inside the send itself is
    // what is tested.
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_OPERATOR);
    com1->simulator().clearFrames();
    QTest::mouseClick(child<QPushButton>(dialog, "sendCommandButton"), Qt::LeftButton);
    // Waiting 300 ms gives a wrongly started cycle time to put frames on the line.
    QTest::qWait(300);
    QCOMPARE(com1->simulator().frames().size(), 0);
    QVERIFY(log(dialog).contains(QStringLiteral("Ошибка: команда не отправлена, недостаточно прав доступа")));
    // The task manager button is refused by the same level check, with its own log line.
    QTest::mouseClick(child<QPushButton>(dialog, "taskMgr"), Qt::LeftButton);
    QVERIFY(log(dialog).contains(QStringLiteral("Ошибка: программа не запущена, недостаточно прав доступа")));

    UserSimple::SetAccessLevel(AccessLevel::ACCESS_ROOT);
    QTest::mouseClick(child<QPushButton>(dialog, "sendCommandButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(com1->simulator().frames().size() >= 1, SlowMs);
    // Root level does send; stopping ends the cycle so cleanup finds the bus free.
    QTest::mouseClick(child<QPushButton>(dialog, "stopPushButton"), Qt::LeftButton);
}

void TestService::missingToolIsReported()
{
    zelk21testgui dialog(port);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(dialog, "scrKbrd"), Qt::LeftButton);
    // With no such file at the given path, the log names the full path of the tool that could not
    // start.
    QVERIFY2(log(dialog).contains(QStringLiteral("Ошибка: невозможно запустить C:\\WINDOWS\\system32\\osk.exe")),
             qPrintable(log(dialog)));
    QTest::mouseClick(child<QPushButton>(dialog, "screenCalibr"), Qt::LeftButton);
    QVERIFY(log(dialog).contains(
        QStringLiteral("Ошибка: невозможно запустить C:\\Program Files\\PenMount Universal Driver\\DMCCtrl.exe")));
    // A failed start leaves the dialog open.
    QVERIFY(dialog.isVisible());
}

void TestService::toolStartsDetachedWithItsArguments()
{
    platform::ensureSystemDrive();
    // The program's system folder is created so the shell command's path can be mapped to a
    // writable file.
    QVERIFY(platform::makePath(QStringLiteral("C:\\WINDOWS\\system32")));
    const QString script = platform::mapPath(zelk21testgui::CommandProgram);
    QVERIFY(!script.isEmpty());
    const QString output = prefix->dataHome() + QStringLiteral("/arguments.txt");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script stands in for the command program and writes every argument it gets to the output
    // file.
    file.write("#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(output) + "'\n");
    file.close();
    // Without the owner execute bit the process could not start the script.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));

    zelk21testgui dialog(port);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(dialog, "chkdsk"), Qt::LeftButton);
    // The process runs on its own, so the test waits until the file holds text rather than for the
    // call to return.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(output).size() > 0, SlowMs);
    QFile written(output);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The arguments arrive in order and unchanged, including the drive letter and both switches.
    QCOMPARE(written.readAll().trimmed(), QByteArray("/k chkdsk.exe d: /f /x"));
    QVERIFY(!log(dialog).contains(QStringLiteral("Ошибка")));
}

QTEST_MAIN(TestService)
#include "tst_service.moc"
