#include "line.h"

#include "accesslevel.h"
#include "lineeditembedded.h"
#include "line/simulatedline.h"
#include "modalanswer.h"
#include "usersimple.h"
#include "zelk21device.h"

#include <QLabel>
#include <QtTest>

#include <cmath>

namespace {

constexpr double DoseKilograms = 10;
// Bound of a wait for the full read that follows one left incomplete: its pause, then the
// read itself, slow in the sanitizer build on a busy machine.
constexpr int NextFullReadMs = Line::FullReadRetryMs + 2 * SlowMs;

// The controller as a line that loses answers serves it: in kilograms, with `decimals`
// weight and totals decimals, dosing 10 kg a dose.
void setUpController(K730Simulator &controller, int decimals)
{
    for (quint8 param : {0, 1}) {
        controller.setValue(Doser, 0x40, param, raw(decimals));
        controller.setValue(Doser, 0x41, param, raw(1));
    }
    controller.setValue(Doser, 0x20, 0, fixedPointOf(DoseKilograms, quint8(decimals)));
}

// The panel's start-up as the program entry runs it, every box answered.
void startUp(SimulatedLine &line)
{
    AnsweredBoxes boxes;
    line.window->initSystem();
}

double shiftKilograms(const SimulatedLine &line, int decimals)
{
    return line.simulated(0x00, 3) / std::pow(10.0, decimals);
}

// The weight rows hold whole doses and add up to the controller's shift total: nothing
// lost, nothing in a wrong unit or scale.
bool rowsAreWholeDoses(const SimulatedLine &line, int decimals, QString *account)
{
    const QStringList weights = weightRows();
    *account = QStringLiteral("rows %1 of a shift of %2 kg").arg(weights.join(u' ')).arg(shiftKilograms(line, decimals));
    for (const QString &weight : weights) {
        const double doses = weight.toDouble() / DoseKilograms;
        if (doses < 1 || std::abs(doses - std::round(doses)) > 1e-6)
            return false;
    }
    return std::abs(recordedKilograms() - shiftKilograms(line, decimals)) < 0.0005;
}

int countOf(const SimulatedLine &line, int code, int param, int from = 0, int to = -1)
{
    const QList<Frame> frames = line.frames();
    int count = 0;
    for (int i = from; i < (to < 0 ? frames.size() : to); ++i)
        count += frames.at(i).code == code && frames.at(i).param == param && !frames.at(i).write;
    return count;
}

// Index of the `n`-th read (1-based) of (code, param); -1 before it was sent.
int nthRead(const SimulatedLine &line, int code, int param, int n)
{
    int found = -1;
    for (int i = 0; i < n; ++i) {
        found = line.find(code, param, false, found + 1);
        if (found < 0)
            return -1;
    }
    return found;
}

// Stops the doser from the window and waits for its stop to go out.
bool stopDosing(SimulatedLine &line)
{
    const int from = line.frameCount();
    line.press("stopWork_1");
    return QTest::qWaitFor([&] { return line.find(0x2B, 0, true, from) >= 0; }, SlowMs);
}

} // namespace

// The panel on a line that loses answers now and then: the full read asks again for
// what it missed, weight rows are written only in the unit and with the decimals the
// controller reported, and a shift reset waits for the read that records what it
// zeroes.
class TestLostAnswers : public QObject
{
    Q_OBJECT

private slots:
    // The unit or the weight decimals missed in the start-up's full read, once or
    // twice: the read asks again, and every row is whole doses in kilograms.
    void scaleMissedInTheFullRead_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("missed");
        QTest::addColumn<int>("decimals");
        QTest::newRow("unit once") << 0x41 << 1 << 3;
        QTest::newRow("unit twice") << 0x41 << 2 << 3;
        QTest::newRow("decimals once") << 0x40 << 1 << 2;
    }
    void scaleMissedInTheFullRead()
    {
        QFETCH(int, code);
        QFETCH(int, missed);
        QFETCH(int, decimals);
        SimulatedLine line(SimulatedLine::ShownOnly);
        QVERIFY(line.started);
        setUpController(line.simulator, decimals);
        line.simulator.missAnswers(quint8(code), 0, missed);
        startUp(line);
        QVERIFY(line.settle());
        // Asked again at once, one request after the other.
        const int firstRead = nthRead(line, code, 0, 1);
        QVERIFY(firstRead >= 0);
        QCOMPARE(countOf(line, code, 0, firstRead, firstRead + missed + 1), missed + 1);
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);

        line.simulator.startDosing(Doser);
        QTRY_VERIFY_WITH_TIMEOUT(taskRowCount() >= 3, SlowMs);
        QVERIFY(stopDosing(line));
        QString account;
        QTRY_VERIFY2_WITH_TIMEOUT(rowsAreWholeDoses(line, decimals, &account), qPrintable(account), SlowMs);
        // The window and the doser's own panel show the controller's scale.
        QCOMPARE(line.doser()->weightDecimals(), decimals);
        QCOMPARE(line.widget<QLabel>("weightlabel_6")->text(), QStringLiteral("кг"));
        QCOMPARE(line.doser()->findChild<QLabel *>(QStringLiteral("weight_label_1"))->text(), QStringLiteral("кг"));
    }

    // The unit unanswered past the full read's bound: the read ends, the doser is to be
    // checked, and the kernel polls on for a while before the next read asks again.
    // Meanwhile the rise is kept, not written in a guessed unit; once the unit is
    // answered, the rise is written in full.
    void unitUnansweredPastTheBound()
    {
        constexpr int Decimals = 3;
        SimulatedLine line(SimulatedLine::ShownOnly);
        QVERIFY(line.started);
        setUpController(line.simulator, Decimals);
        line.simulator.missAnswers(0x41, 0, 1000);
        startUp(line);
        const int attempts = ZELK21Device::FullUpdateAttempts;
        QTRY_VERIFY_WITH_TIMEOUT(nthRead(line, 0x41, 0, attempts) >= 0, SlowMs);
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);
        QVERIFY(line.doser()->needToBeChecked);

        line.simulator.startDosing(Doser);
        // The next read comes after the kernel's passes, not at its next answer.
        QTRY_VERIFY_WITH_TIMEOUT(nthRead(line, 0x41, 0, attempts + 1) >= 0, NextFullReadMs);
        const int kernelReads = countOf(line, 0x00, 0, nthRead(line, 0x41, 0, attempts),
                                        nthRead(line, 0x41, 0, attempts + 1));
        QVERIFY2(kernelReads >= 5, qPrintable(QStringLiteral("%1 kernel reads between the full reads").arg(kernelReads)));
        // The panel has read a rise of two doses; a row would be written before it shows.
        auto *shownShift = line.widget<LineEditEmbedded>("uploadedWeightInShift");
        QTRY_VERIFY_WITH_TIMEOUT(shownShift->text().toDouble() >= 2 * DoseKilograms, SlowMs);
        QCOMPARE(taskRowCount(), 0);
        QCOMPARE(keptShiftTotal(), 0.0);

        line.simulator.missAnswers(0x41, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(taskRowCount() >= 1, NextFullReadMs);
        QVERIFY(!line.doser()->needToBeChecked);
        QVERIFY(stopDosing(line));
        QString account;
        QTRY_VERIFY2_WITH_TIMEOUT(rowsAreWholeDoses(line, Decimals, &account), qPrintable(account), SlowMs);
        QVERIFY(weightRows().first().toDouble() >= 2 * DoseKilograms);
    }

    // The read of the shift weight before a shift reset missed: the reset waits in the
    // queue, goes out once the read is answered, and the rise before it is one row.
    void shiftResetWaitsForItsRead()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);
        UserSimple::SetAccessLevel(AccessLevel::ACCESS_TECHNOLOGIST);
        const int logged = logLines().size();

        line.simulator.missAnswers(0x00, 3, 1000);
        line.simulator.setValue(Doser, 0x00, 3, raw(4000));
        const int from = line.frameCount();
        {
            ModalAnswer answer(QStringLiteral("да"));
            QVERIFY(QMetaObject::invokeMethod(line.window.get(), "resetDoserShiftResults",
                                              Q_ARG(QString, QStringLiteral("10")), Q_ARG(QString, QStringLiteral("1"))));
            QVERIFY(answer.answered);
        }
        QTRY_VERIFY_WITH_TIMEOUT(countOf(line, 0x00, 3, from) >= 4, SlowMs);
        QCOMPARE(line.find(0x00, 3, true, from), -1);
        QCOMPARE(line.simulated(0x00, 3), 4000.0);
        QCOMPARE(taskRowCount(), 0);

        line.simulator.missAnswers(0x00, 3, 0);
        QTRY_COMPARE_WITH_TIMEOUT(line.simulated(0x00, 3), 0.0, SlowMs);
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);
        QCOMPARE(column("data.db", "SELECT uploaded_weight FROM Task;"), QStringList{QStringLiteral("4")});
        QCOMPARE(logLines().mid(logged), QStringList{QStringLiteral("дозатор 1: обнулены итоги за смену")});
    }

    // A share of the answers lost at random from the start-up on, while the doser doses:
    // the rows still add up to the controller's shift total, in whole doses.
    void randomLossWhileDosing()
    {
        constexpr int Decimals = 3;
        SimulatedLine line(SimulatedLine::ShownOnly);
        QVERIFY(line.started);
        setUpController(line.simulator, Decimals);
        K730Simulator::RandomFaults loss;
        loss.dropRate = 0.1;
        loss.seed = 9; // loses an answer of the unit in the start-up's full read
        line.simulator.setRandomFaults(loss);
        startUp(line);
        // A loss may leave a full read incomplete: the next one comes a while later.
        QTRY_VERIFY_WITH_TIMEOUT(!line.doser()->needToBeChecked, 2 * NextFullReadMs);
        QVERIFY(line.settle());
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);

        line.simulator.startDosing(Doser);
        QTRY_VERIFY_WITH_TIMEOUT(line.simulated(0x00, 2) >= 8, SlowMs);
        // The stop write itself is not to be lost.
        line.simulator.setRandomFaults({});
        QVERIFY(stopDosing(line));
        QString account;
        QTRY_VERIFY2_WITH_TIMEOUT(rowsAreWholeDoses(line, Decimals, &account), qPrintable(account), SlowMs);
    }
};

QTEST_MAIN(TestLostAnswers)
#include "tst_lostanswers.moc"
