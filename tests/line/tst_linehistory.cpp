#include "line.h"

#include "filefaults.h"
#include "historydb.h"
#include "line/simulatedline.h"
#include "modalanswer.h"

#include <QDir>
#include <QtTest>

#include <cmath>

namespace {

// An operator reads each warning box this long; the kernel must poll meanwhile.
constexpr int BoxHoldMs = 1500;
// Requests that a box held that long must at least see: loose, a fraction of the rate.
constexpr int MinRequestsWhileBoxUp = 10;

const QString WeightInitFailure = QStringLiteral("Ошибка инициализации базы данных истории веса");
const QString WeightWriteFailure = QStringLiteral("Ошибка записи в базу данных истории веса: \n");
const QString WeightResumed =
    QStringLiteral("Запись в базу данных истории веса возобновлена, отложенные записи сохранены");

double shiftKilograms(const SimulatedLine &line)
{
    return line.simulated(0x00, 3) / 1000;
}

// The weight rows add up to the controller's shift total, to the gram, as the rows'
// texts give six significant digits.
bool rowsAddUp(const SimulatedLine &line)
{
    return std::abs(recordedKilograms() - shiftKilograms(line)) < 0.0005;
}

// What a failed rowsAddUp says.
QString account(const SimulatedLine &line)
{
    return QStringLiteral("%1 kg recorded of %2 kg").arg(recordedKilograms()).arg(shiftKilograms(line));
}

// The weight rows' moments in id order, as "date time".
QStringList rowMoments()
{
    return column("data.db", "SELECT date || ' ' || time FROM Task ORDER BY id;");
}

bool inOrder(const QStringList &moments)
{
    for (int i = 1; i < moments.size(); ++i) {
        if (moments.at(i) < moments.at(i - 1))
            return false;
    }
    return true;
}

} // namespace

// The weight history of a dosing line under faults of its files and of the line: the
// rows of a shift add up to the controller's shift total, the kernel polls on, and the
// operator hears of each failure once.
class TestLineHistory : public QObject
{
    Q_OBJECT

private slots:
    // A history file that fails while the doser doses: its rows wait in order and all
    // land once it works again; the kernel polls on while the boxes are up; one box
    // tells of the failure (at start-up, the start-up box) and one of its end.
    void rowsSurviveAFailingFile_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("failureBox"); // beginning of the failure's box text
        QTest::newRow("locked by a reader") << int(DatabaseFault::Locked) << false << WeightWriteFailure + QStringLiteral("database is locked");
        QTest::newRow("read-only file") << int(DatabaseFault::ReadOnlyFile) << true << WeightInitFailure;
        QTest::newRow("read-only folder") << int(DatabaseFault::ReadOnlyFolder) << false << WeightWriteFailure;
        QTest::newRow("directory in its place") << int(DatabaseFault::Directory) << true << WeightInitFailure;
        QTest::newRow("full file system") << int(DatabaseFault::FullFileSystem) << false << WeightWriteFailure;
    }
    void rowsSurviveAFailingFile()
    {
        QFETCH(int, fault);
        QFETCH(bool, atStart);
        QFETCH(QString, failureBox);
        FileModesBind modesBind;
        DatabaseFault failing(DatabaseFault::Kind(fault), "Task");
        const auto breakIt = [&] {
            // A file to make read-only.
            if (fault == DatabaseFault::ReadOnlyFile && !HistoryDb(HistoryDb::weightHistory).open())
                return false;
            return failing.make(databaseFile("data.db"));
        };

        bool broken = false;
        SimulatedLine line([&] {
            if (atStart)
                broken = QDir().mkpath(databaseFile("")) && breakIt();
        });
        QVERIFY(line.started);
        QCOMPARE(broken, atStart);
        QCOMPARE(line.startupBoxes, atStart ? QStringList{failureBox} : QStringList());
        QVERIFY(line.settle());
        AnsweredBoxes boxes(AnsweredBoxes::Warnings, BoxHoldMs, [&line] { return line.frameCount(); });

        line.press("startWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.simulated(0x00, 2) >= 2, SlowMs);
        if (!atStart)
            QVERIFY(breakIt());
        const double dosesAtFailure = line.simulated(0x00, 2);
        QTRY_VERIFY_WITH_TIMEOUT(line.simulated(0x00, 2) >= dosesAtFailure + 3, SlowMs);
        if (!atStart)
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), SlowMs);
        QVERIFY(failing.repair());
        QTRY_VERIFY_WITH_TIMEOUT(boxes.boxes.size() >= (atStart ? 1 : 2), SlowMs);
        line.press("stopWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x2B, 0, true) >= 0, SlowMs);

        // Nothing lost, nothing twice, in order.
        QVERIFY(shiftKilograms(line) > 0);
        QTRY_VERIFY2_WITH_TIMEOUT(rowsAddUp(line), qPrintable(account(line)), SlowMs);
        QVERIFY(inOrder(rowMoments()));
        QVERIFY(taskRowCount() >= 4);

        // One box when it failed, one when it worked again; polling went on under both.
        const QStringList texts = boxes.texts();
        if (atStart) {
            QCOMPARE(texts, QStringList{WeightResumed});
        } else {
            QCOMPARE(texts.size(), 2);
            QVERIFY2(texts.first().startsWith(failureBox), qPrintable(texts.first()));
            QCOMPARE(texts.last(), WeightResumed);
        }
        for (const AnsweredBoxes::Box &box : qAsConst(boxes.boxes))
            QVERIFY2(box.countWhileUp >= MinRequestsWhileBoxUp,
                     qPrintable(QStringLiteral("%1 requests while \"%2\" was up").arg(box.countWhileUp).arg(box.text)));
    }

    // The controller silent for a while in the middle of dosing: what it unloaded
    // meanwhile comes as one row once it answers again.
    void silenceMidCycle()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        line.press("startWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.simulated(0x00, 2) >= 2, SlowMs);
        line.simulator.setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(logLines().contains(QStringLiteral("дозатор 1: Нет связи")), SlowMs);
        QTest::qWait(2000); // the controller doses on, unheard
        const int rowsBefore = taskRowCount();
        line.simulator.setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(!line.doser()->needToBeChecked, SlowMs);
        QTRY_VERIFY_WITH_TIMEOUT(taskRowCount() > rowsBefore, SlowMs);
        line.press("stopWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x2B, 0, true) >= 0, SlowMs);
        QTRY_VERIFY2_WITH_TIMEOUT(rowsAddUp(line), qPrintable(account(line)), SlowMs);
    }

    // The panel stopped and started again while the controller doses: the rows of the
    // shift still add up to its shift total.
    void restartsWhileDosing()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        line.press("startWork_1");
        for (int restart = 0; restart < 2; ++restart) {
            const double doses = line.simulated(0x00, 2);
            QTRY_VERIFY_WITH_TIMEOUT(line.simulated(0x00, 2) >= doses + 2, SlowMs);
            line.restart(1000);
            QVERIFY(line.startupBoxes.isEmpty());
            QVERIFY(line.settle());
        }
        const double doses = line.simulated(0x00, 2);
        QTRY_VERIFY_WITH_TIMEOUT(line.simulated(0x00, 2) >= doses + 1, SlowMs);
        line.press("stopWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x2B, 0, true) >= 0, SlowMs);
        QTRY_VERIFY2_WITH_TIMEOUT(rowsAddUp(line), qPrintable(account(line)), SlowMs);
    }

    // A shift reset while the panel was down: the lower total is taken as the new
    // recorded one, without a row, and the rows count on from it.
    void shiftResetWhileDown()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);
        line.simulator.setValue(Doser, 0x00, 3, raw(4000));
        QTRY_COMPARE_WITH_TIMEOUT(taskRowCount(), 1, SlowMs);
        line.window.reset();
        line.simulator.setValue(Doser, 0x00, 3, raw(1000));
        line.restart();
        QVERIFY(line.settle());
        // A row would be written with the total it reached, in the same transaction.
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 1000.0, SlowMs);
        QCOMPARE(taskRowCount(), 1);
        line.simulator.setValue(Doser, 0x00, 3, raw(2500));
        QTRY_COMPARE_WITH_TIMEOUT(taskRowCount(), 2, SlowMs);
        QCOMPARE(column("data.db", "SELECT uploaded_weight FROM Task ORDER BY id;"),
                 (QStringList{QStringLiteral("4"), QStringLiteral("1.5")}));
    }
};

QTEST_MAIN(TestLineHistory)
#include "tst_linehistory.moc"
