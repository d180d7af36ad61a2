// Waiting while events go on being delivered: the limits, the wake-ups of nested
// waits, and a thread that sleeps instead of spinning.
#include "wait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <time.h>

using namespace platform;

namespace {

// Generous against a loaded machine; a wait that is woken ends long before.
constexpr int LongLimitMs = 10000;

double threadCpuMs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

class TestWait : public QObject
{
    Q_OBJECT

private slots:
    void waitWithEvents_nothingToWaitFor_returnsAtOnce_data();
    void waitWithEvents_nothingToWaitFor_returnsAtOnce();
    void waitWithEvents_deliversEventsAndSleeps();
    void until_conditionAlreadyHolds_returnsWithoutDeliveringEvents();
    void until_limitPasses_returnsFalseAfterDeliveringEvents();
    void wake_endsTheWaitOnceTheConditionHolds();
    void wake_withoutTheCondition_waitGoesOnToItsLimit();
    void wake_endsNestedWaitsToo();
};

void TestWait::waitWithEvents_nothingToWaitFor_returnsAtOnce_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

void TestWait::waitWithEvents_nothingToWaitFor_returnsAtOnce()
{
    QFETCH(int, ms);
    bool delivered = false;
    QTimer::singleShot(0, this, [&] { delivered = true; });

    waitWithEvents(ms);

    QVERIFY(!delivered);
    QTRY_VERIFY(delivered);
}

void TestWait::waitWithEvents_deliversEventsAndSleeps()
{
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuMs();

    waitWithEvents(300);

    const double cpu = threadCpuMs() - cpuBefore;
    const qint64 elapsed = wall.elapsed();
    QVERIFY2(elapsed >= 300, qPrintable(QString::number(elapsed)));
    QVERIFY(ticks >= 1);
    // A loop that spins on the clock burns the whole wait; a sleeping one almost nothing.
    QVERIFY2(cpu < elapsed / 2.0, qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpu).arg(elapsed)));
}

void TestWait::until_conditionAlreadyHolds_returnsWithoutDeliveringEvents()
{
    EventWait wait;
    bool delivered = false;
    QTimer::singleShot(0, this, [&] { delivered = true; });

    QVERIFY(wait.until([] { return true; }, LongLimitMs));

    QVERIFY(!delivered);
    QTRY_VERIFY(delivered);
}

void TestWait::until_limitPasses_returnsFalseAfterDeliveringEvents()
{
    EventWait wait;
    bool delivered = false;
    QTimer::singleShot(20, this, [&] { delivered = true; });
    QElapsedTimer wall;
    wall.start();

    QVERIFY(!wait.until([] { return false; }, 200));

    QVERIFY2(wall.elapsed() >= 200, qPrintable(QString::number(wall.elapsed())));
    QVERIFY(delivered);
}

void TestWait::wake_endsTheWaitOnceTheConditionHolds()
{
    EventWait wait;
    bool done = false;
    QTimer::singleShot(50, this, [&] {
        done = true;
        wait.wake();
    });
    QElapsedTimer wall;
    wall.start();

    QVERIFY(wait.until([&] { return done; }, LongLimitMs));

    QVERIFY2(wall.elapsed() < LongLimitMs / 2, qPrintable(QString::number(wall.elapsed())));
}

void TestWait::wake_withoutTheCondition_waitGoesOnToItsLimit()
{
    EventWait wait;
    int wakes = 0;
    QTimer::singleShot(30, this, [&] {
        ++wakes;
        wait.wake();
    });
    QElapsedTimer wall;
    wall.start();

    QVERIFY(!wait.until([] { return false; }, 300));

    QCOMPARE(wakes, 1);
    QVERIFY2(wall.elapsed() >= 300, qPrintable(QString::number(wall.elapsed())));
}

void TestWait::wake_endsNestedWaitsToo()
{
    // An event delivered by the outer wait starts an inner one on the same condition
    // object; one wake must end both, and the outer must not sit out its limit.
    EventWait wait;
    bool outerDone = false;
    bool innerDone = false;
    bool innerResult = false;
    bool innerRan = false;
    QTimer::singleShot(20, this, [&] {
        innerRan = true;
        innerResult = wait.until([&] { return innerDone; }, LongLimitMs);
    });
    QTimer::singleShot(60, this, [&] {
        innerDone = true;
        outerDone = true;
        wait.wake();
    });
    QElapsedTimer wall;
    wall.start();

    QVERIFY(wait.until([&] { return outerDone; }, LongLimitMs));

    QVERIFY(innerRan);
    QVERIFY(innerResult);
    QVERIFY2(wall.elapsed() < LongLimitMs / 2, qPrintable(QString::number(wall.elapsed())));
}

QTEST_GUILESS_MAIN(TestWait)
#include "tst_wait.moc"
