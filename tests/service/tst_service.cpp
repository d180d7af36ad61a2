// The service dialog on a real pseudo-terminal with the simulated controller: the port
// settings it applies through its own link, and its close action.
#include "zelk21testgui.h"

#include "serialport.h"
#include "serialschedule.h"
#include "simulatedport.h"
#include "testprefix.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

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

private:
    std::unique_ptr<TestPrefix> prefix;
    std::unique_ptr<SimulatedPort> com1;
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
}

void TestService::cleanup()
{
    port = nullptr;
    com1.reset();
    prefix.reset();
    QCOMPARE(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits);
}

void TestService::constructionAppliesTheFormDefaults()
{
    zelk21testgui dialog(port);
    QCOMPARE(port->baudRate(), 115200);
    QCOMPARE(port->readTimeout(), 70);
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
    QCOMPARE(wait->value(), 70);
    wait->setValue(100);
    QCOMPARE(port->readTimeout(), 100);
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
    QCOMPARE(close->text(), QStringLiteral("Закрыть"));
    QSignalSpy closed(&dialog, &zelk21testgui::closeWasClicked);
    bool visibleAtSignal = false;
    connect(&dialog, &zelk21testgui::closeWasClicked, this, [&] { visibleAtSignal = dialog.isVisible(); });

    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(visibleAtSignal); // the main window restores the port while the dialog is up
    QVERIFY(!dialog.isVisible());

    // Kept: it shows again and closes again.
    dialog.show();
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.count(), 2);
    QVERIFY(!dialog.isVisible());
}

void TestService::closedPortIsLeftAlone()
{
    SerialPort closedPort;
    QVERIFY(!closedPort.isOpen());
    const int baud = closedPort.baudRate();
    const int readTimeout = closedPort.readTimeout();
    zelk21testgui dialog(&closedPort);
    QCOMPARE(closedPort.baudRate(), baud);
    QCOMPARE(closedPort.readTimeout(), readTimeout);
    dialog.show();
    dialog.findChild<QSpinBox *>(QStringLiteral("comPortWaitSpinBox"))->setValue(90); // refused by the port
    QCOMPARE(closedPort.readTimeout(), readTimeout);
    QSignalSpy closed(&dialog, &zelk21testgui::closeWasClicked);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closePushButton")), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestService)
#include "tst_service.moc"
