#include "line.h"

#include "drivemap.h"
#include "k730.h"
#include "k730model.h"
#include "k730simulator.h"
#include "keyboard.h"
#include "line/simulatedline.h"
#include "lineeditembedded.h"
#include "modalanswer.h"
#include "serialschedule.h"
#include "sqlitedb.h"
#include "stderrcapture.h"
#include "testprefix.h"
#include "usersimple.h"
#include "zelk21packets.h"

#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include <memory>
#include <set>

namespace {

// An adjuster opens the service dialog from the version button: the modal dialog, or
// null when none came up.
QWidget *openServiceDialog(SimulatedLine &line)
{
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_ADJUSTER);
    emit line.widget<UserSimple>("accessLevel")->userLoggedIn(AccessLevel::ACCESS_ADJUSTER);
    QTest::mouseClick(line.widget<QPushButton>("jadriLabel"), Qt::LeftButton);
    QWidget *service = QApplication::activeModalWidget();
    return service && service->inherits("zelk21testgui") ? service : nullptr;
}

} // namespace

// The main window against a simulated K730 on a pseudo-terminal: the kernel's traffic
// as the controller sees it, and what the operator sees and the databases keep.
class TestLineKernel : public QObject
{
    Q_OBJECT

private slots:
    // The first frame reads the weight; its answer brings the connection, whose full
    // read of every parameter runs before the pass goes on with the shift weight; then
    // the passes alternate with and without a read of the rotating list. A first answer
    // that comes late is missed: the passes go on until one answer brings the
    // connection, so the full read comes in later by as many frames as were missed.
    void startUpOrder()
    {
        SimulatedLine line;
        QVERIFY(line.started);
        QVERIFY(line.startupBoxes.isEmpty());
        QSignalSpy missed(line.doser(), &ZELK21Device::hasGotNoAnswer);
        std::set<std::pair<int, int>> fullRead;
        for (const Command *command : qAsConst(line.doser()->commands)) {
            if (command->readOnFullUpdate && command->enabled)
                fullRead.insert({command->code, command->param});
        }
        const int count = int(fullRead.size());
        QVERIFY(count > 50);
        // Where the frames read exactly the full read's parameters, -1 if nowhere.
        const auto fullReadAt = [&](const QList<Frame> &frames) {
            for (int start = 1; start + count <= frames.size(); ++start) {
                std::set<std::pair<int, int>> sent;
                for (int i = start; i < start + count && !frames.at(i).write; ++i)
                    sent.insert({frames.at(i).code, frames.at(i).param});
                if (sent == fullRead)
                    return start;
            }
            return -1;
        };
        const QList<std::pair<int, int>> expected{{0x00, 0}, {0x00, 3}, {0x00, 0}, {0x00, 3}, {0x00, 2},
                                                  {0x00, 0}, {0x00, 3}, {0x00, 0}, {0x00, 3}, {0x00, 5},
                                                  {0x00, 0}, {0x00, 3}, {0x00, 0}, {0x00, 3}, {0x00, 6}};
        QList<Frame> frames;
        int start = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                frames = line.frames();
                start = fullReadAt(frames);
                return start > 0 && frames.size() >= count + int(expected.size());
            },
            SlowMs));
        QVERIFY2(start <= 1 + missed.count(), qPrintable(QStringLiteral("full read from frame %1, %2 answers missed")
                                                             .arg(start)
                                                             .arg(missed.count())));

        // The passes' own frames, the full read cut out.
        QList<std::pair<int, int>> passes;
        for (int i = 0; passes.size() < expected.size(); ++i) {
            if (i < start || i >= start + count)
                passes.append({frames.at(i).code, frames.at(i).param});
        }
        QCOMPARE(passes, expected);
        QCOMPARE(logLines(), QStringList{QStringLiteral("оператор вошел в систему")});
    }

    // An entry on the on-screen keyboard goes out as a write before the next pass's
    // reads, and is logged at once with the doser's unit.
    void doseWeightThroughKeyboard()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        auto *edit = line.widget<LineEditEmbedded>("doseWeightLineEdit");
        QTest::mouseClick(edit, Qt::LeftButton);
        Keyboard *keyboard = edit->keyboard();
        QVERIFY(keyboard && keyboard->isVisible());
        for (const QChar character : QStringLiteral("7.25")) {
            for (KeyboardButton *key : keyboard->findChildren<KeyboardButton *>()) {
                if (key->objectName().isEmpty() && key->character(Keyboard::LC) == character)
                    QTest::mouseClick(key, Qt::LeftButton);
            }
        }
        const int mark = line.frameCount();
        QTest::mouseClick(keyboard->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
        QCOMPARE(logLines().last(), QStringLiteral("дозатор 1: установлена масса дозы 7.25 кг"));

        QVERIFY(QTest::qWaitFor([&] { return line.find(0x20, 0, true, mark) >= 0; }, SlowMs));
        const int write = line.find(0x20, 0, true, mark);
        QCOMPARE(line.frames().at(write).value, 7.25);
        // Reads of the pass under way may come first; the next pass's come after.
        const int nextPass = line.find(0x00, 0, false, mark);
        QVERIFY(nextPass < 0 || write < nextPass);
        QCOMPARE(line.simulated(0x20, 0), 7.25);
        QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("7.250"), SlowMs);
    }

    // What the operator types is checked before anything is queued: nothing goes out
    // and nothing is logged for an entry the doser cannot take.
    void refusedEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        const QString number = QStringLiteral("Значение не записано: введите число.");
        const QString range = QStringLiteral("Значение не записано: вне допустимого диапазона.");
        QTest::newRow("empty") << QString() << number;
        QTest::newRow("blank") << QStringLiteral("  ") << number;
        QTest::newRow("letters") << QStringLiteral("abc") << number;
        QTest::newRow("comma") << QStringLiteral("1,5") << number;
        QTest::newRow("beyond 24 bits") << QStringLiteral("9000") << range;
    }
    void refusedEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        SimulatedLine line;
        QVERIFY(line.settle());
        const QStringList logBefore = logLines();
        const int mark = line.frameCount();
        auto *edit = line.widget<LineEditEmbedded>("doseWeightLineEdit");
        ModalAnswer answer(QStringLiteral("Ok"));
        emit edit->textEntered(entry, edit->accessibleName(), edit->accessibleDescription());
        QVERIFY(answer.answered);
        QCOMPARE(answer.boxText, message);
        QVERIFY(QTest::qWaitFor([&] { return line.find(0x00, 0, false, mark + 6) >= 0; }, SlowMs));
        QCOMPARE(line.find(0x20, 0, true, mark), -1);
        QCOMPARE(logLines(), logBefore);
    }

    // A value entered twice before the next pass goes out once; different values and
    // the two-write actions go out in the order queued.
    void queuedWritesInOrder()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        UserSimple::SetAccessLevel(AccessLevel::ACCESS_TECHNOLOGIST);
        emit line.widget<UserSimple>("accessLevel")->userLoggedIn(AccessLevel::ACCESS_TECHNOLOGIST);
        auto *edit = line.widget<LineEditEmbedded>("doseWeightLineEdit");
        int mark = line.frameCount();
        for (const char *value : {"5", "5", "6"})
            emit edit->textEntered(QLatin1String(value), edit->accessibleName(), edit->accessibleDescription());
        QVERIFY(QTest::qWaitFor([&] { return line.find(0x00, 0, false, mark + 4) >= 0; }, SlowMs));
        QList<double> written;
        for (const Frame &frame : line.frames(mark)) {
            if (frame.write)
                written << frame.value;
        }
        QCOMPARE(written, (QList<double>{5, 6}));

        mark = line.frameCount();
        line.press("stopWork_1");
        line.press("resetShiftResult_1");
        QVERIFY(QTest::qWaitFor([&] { return line.find(0x00, 3, true, mark) >= 0; }, SlowMs));
        QList<std::pair<int, int>> writes;
        for (const Frame &frame : line.frames(mark)) {
            if (frame.write)
                writes.append({frame.code, frame.param});
        }
        QCOMPARE(writes, (QList<std::pair<int, int>>{{0x11, 0}, {0x2B, 0}, {0x00, 2}, {0x00, 3}}));
    }

    // The through-weigher mode decides which of unload period and productivity the
    // operator sets; the other follows from the dose weight.
    void summaryByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("productivity");
        QTest::addColumn<double>("period");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("periodText");
        QTest::addColumn<bool>("periodEnabled");
        QTest::addColumn<QString>("productivityText");
        QTest::addColumn<bool>("productivityEnabled");
        QTest::addColumn<QString>("title");
        QTest::newRow("measuring") << 0 << 30.0 << 5.0 << false << QStringLiteral("5.00") << true << QStringLiteral("30.000") << true
                                   << QStringLiteral("проходные весы (режим измерения)");
        QTest::newRow("constant period") << 1 << 0.0 << 5.0 << true << QStringLiteral("5.00") << true << QStringLiteral("30.000") << false
                                         << QStringLiteral("проходные весы (постоянный период)");
        QTest::newRow("constant period, no period") << 1 << 0.0 << 0.0 << true << QStringLiteral("0.00") << true << QStringLiteral("0.000") << false
                                                    << QStringLiteral("проходные весы (постоянный период)");
        QTest::newRow("set productivity") << 2 << 30.0 << 0.0 << true << QStringLiteral("5.00") << false << QStringLiteral("30.000") << true
                                          << QStringLiteral("проходные весы (заданная производительность)");
        QTest::newRow("unknown mode") << 5 << 30.0 << 5.0 << true << QStringLiteral("5.00") << true << QStringLiteral("30.000") << true
                                      << QStringLiteral("проходные весы (--)");
    }
    void summaryByMode()
    {
        QFETCH(int, mode);
        QFETCH(double, productivity);
        QFETCH(double, period);
        QFETCH(QString, title);
        QFETCH(QString, periodText);
        QFETCH(QString, productivityText);
        SimulatedLine line;
        // Before the first pass, so that the start-up's full read finds them.
        line.simulator.setValue(Doser, 0x36, 0, raw(3));
        line.simulator.setValue(Doser, 0x3C, 0, raw(mode));
        line.simulator.setValue(Doser, 0x20, 0, fixedPointOf(2.5, 3));
        line.simulator.setValue(Doser, 0x2C, 0, fixedPointOf(productivity, 3));
        line.simulator.setValue(Doser, 0x58, 0, fixedPointOf(period, 2));
        QVERIFY(line.settle());
        auto *group = line.widget<QGroupBox>("doserGroupBox_1");
        QTRY_COMPARE_WITH_TIMEOUT(group->title(), title, SlowMs);
        auto *periodEdit = line.widget<LineEditEmbedded>("uploadPeriodLineEdit");
        auto *productivityEdit = line.widget<LineEditEmbedded>("productivityLineEdit");
        // A value whose answer the full read missed comes with the rotating reads.
        QTRY_COMPARE_WITH_TIMEOUT(periodEdit->text(), periodText, SlowMs);
        QTRY_COMPARE_WITH_TIMEOUT(productivityEdit->text(), productivityText, SlowMs);
        QTEST(line.widget<QFrame>("productivityOrPeriodFrame")->isVisible(), "shown");
        QTEST(periodEdit->isVisible(), "shown");
        QTEST(productivityEdit->isVisible(), "shown");
        QTEST(periodEdit->isEnabled(), "periodEnabled");
        QTEST(productivityEdit->isEnabled(), "productivityEnabled");
    }

    // At the operator level a working doser's settings are closed: the fields are
    // disabled and an entry that reaches the window anyway changes nothing; the shift
    // reset stays closed however it is called. The technologist may.
    void operatorWhileWorking()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        auto *doseWeight = line.widget<LineEditEmbedded>("doseWeightLineEdit");
        line.press("startWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.widget<QLabel>("work_1")->isVisible(), SlowMs);
        QTRY_VERIFY_WITH_TIMEOUT(!doseWeight->isEnabled(), SlowMs);
        QVERIFY(!line.widget<QPushButton>("showLineTab")->isEnabled());
        const QStringList logBefore = logLines();
        const int mark = line.frameCount();
        emit doseWeight->textEntered(QStringLiteral("3"), doseWeight->accessibleName(),
                                     doseWeight->accessibleDescription());
        {
            ModalAnswer answer(QStringLiteral("да"));
            QVERIFY(QMetaObject::invokeMethod(line.window.get(), "resetDoserShiftResults", Q_ARG(QString, QStringLiteral("10")),
                                              Q_ARG(QString, QStringLiteral("1"))));
            QVERIFY(!answer.answered);
        }
        QVERIFY(QTest::qWaitFor([&] { return line.find(0x00, 0, false, mark + 6) >= 0; }, SlowMs));
        QCOMPARE(line.find(0x20, 0, true, mark), -1);
        QCOMPARE(line.find(0x00, 3, true, mark), -1);
        QCOMPARE(logLines(), logBefore);

        UserSimple::SetAccessLevel(AccessLevel::ACCESS_TECHNOLOGIST);
        emit line.widget<UserSimple>("accessLevel")->userLoggedIn(AccessLevel::ACCESS_TECHNOLOGIST);
        QTRY_VERIFY_WITH_TIMEOUT(doseWeight->isEnabled(), SlowMs);
        emit doseWeight->textEntered(QStringLiteral("3"), doseWeight->accessibleName(),
                                     doseWeight->accessibleDescription());
        QCOMPARE(logLines().last(), QStringLiteral("дозатор 1: установлена масса дозы 3 кг"));
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x20, 0, true, mark) >= 0, SlowMs);
    }

    // Start and stop: the writes in the order queued, the working indicator following
    // the doser, a log line for each; a declined question queues and logs nothing.
    void startAndStop()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        auto *working = line.widget<QLabel>("work_1");
        QTRY_VERIFY_WITH_TIMEOUT(!working->isVisible(), SlowMs);

        line.press("startWork_1");
        QCOMPARE(logLines().last(), QStringLiteral("дозатор 1: пуск"));
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x2D, 0, true) >= 0, SlowMs);
        QTRY_VERIFY_WITH_TIMEOUT(working->isVisible(), SlowMs);

        int mark = line.frameCount();
        line.press("stopWork_1", QStringLiteral("отмена"));
        QCOMPARE(logLines().last(), QStringLiteral("дозатор 1: пуск"));
        QVERIFY(QTest::qWaitFor([&] { return line.find(0x00, 0, false, mark + 6) >= 0; }, SlowMs));
        QCOMPARE(line.find(0x11, 0, true, mark), -1);
        QCOMPARE(line.find(0x2B, 0, true, mark), -1);

        mark = line.frameCount();
        line.press("stopWork_1");
        QCOMPARE(logLines().last(), QStringLiteral("дозатор 1: останов/сброс ошибки"));
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x2B, 0, true, mark) >= 0, SlowMs);
        QVERIFY(line.find(0x11, 0, true, mark) >= 0);
        QVERIFY(line.find(0x11, 0, true, mark) < line.find(0x2B, 0, true, mark));
        QTRY_VERIFY_WITH_TIMEOUT(!working->isVisible(), SlowMs);
        QTRY_COMPARE_WITH_TIMEOUT(line.widget<QLabel>("weightlabel_11")->text(), QStringLiteral("работа остановлена"),
                                  SlowMs);
    }

    // A controller error shows the indicator, the state text and the message line and
    // is logged once; the stop action's error reset takes the indicator and the last
    // message back, while the running list keeps it.
    void errorAndReset()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        auto *indicator = line.widget<QLabel>("error_1");
        QTRY_VERIFY_WITH_TIMEOUT(!indicator->isVisible(), SlowMs);
        const int logged = logLines().size();

        line.simulator.raiseError(Doser, 5);
        QTRY_VERIFY_WITH_TIMEOUT(indicator->isVisible(), SlowMs);
        QCOMPARE(line.widget<QLabel>("weightlabel_11")->text(), QStringLiteral("ошибка в работе"));
        QTest::qWait(500); // more replies with the same error
        const QStringList rows = logLines().mid(logged);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first(), QStringLiteral("дозатор 1: Нестабильны показания датчика веса"));
        const QString shown = line.widget<QTextBrowser>("k730TextBrowser")->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral(" (")));
        QVERIFY2(shown.endsWith(rows.first()), qPrintable(shown));
        QVERIFY(line.widget<QTextBrowser>("errorTextBrowser")->toPlainText().contains(rows.first()));

        line.press("stopWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(!indicator->isVisible(), SlowMs);
        QVERIFY(line.widget<QTextBrowser>("k730TextBrowser")->toPlainText().isEmpty());
        QVERIFY(line.widget<QTextBrowser>("errorTextBrowser")->toPlainText().contains(rows.first()));
    }

    // Silence: the fifth missed answer reports the lost connection once, the values
    // shown stay the last real ones, and the first answer after it brings a full read.
    void connectionLossAndRecovery()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        line.simulator.setValue(Doser, 0x00, 3, raw(4250));
        auto *shiftWeight = line.widget<LineEditEmbedded>("uploadedWeightInShift");
        QTRY_COMPARE_WITH_TIMEOUT(shiftWeight->text(), QStringLiteral("4.250"), SlowMs);
        const int logged = logLines().size();

        line.simulator.setSilent(true);
        const QString lost = QStringLiteral("дозатор 1: Нет связи");
        QTRY_VERIFY_WITH_TIMEOUT(logLines().contains(lost), SlowMs);
        QTest::qWait(1500);
        QCOMPARE(logLines().mid(logged), QStringList{lost});
        QCOMPARE(shiftWeight->text(), QStringLiteral("4.250"));
        QVERIFY(line.doser()->needToBeChecked);

        line.simulator.clearFrames();
        line.simulator.setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(!line.doser()->needToBeChecked, SlowMs);
        std::set<std::pair<int, int>> sent;
        for (const Frame &frame : line.frames())
            sent.insert({frame.code, frame.param});
        for (const Command *command : qAsConst(line.doser()->commands)) {
            if (command->readOnFullUpdate && command->enabled)
                QVERIFY(sent.count({command->code, command->param}));
        }
        QCOMPARE(shiftWeight->text(), QStringLiteral("4.250"));
    }

    // A working doser that goes silent is shown as not working once the connection is
    // lost: its working indicator goes out beside the error indicator, while the fields
    // keep their last real values and the settings stay closed to the operator, as the
    // doser may still work. Its first answer shows it working again.
    void silentDoserNotShownWorking()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        auto *working = line.widget<QLabel>("work_1");
        auto *error = line.widget<QLabel>("error_1");
        auto *doseWeight = line.widget<LineEditEmbedded>("doseWeightLineEdit");
        line.press("startWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(working->isVisible(), SlowMs);
        QTRY_VERIFY_WITH_TIMEOUT(!doseWeight->isEnabled(), SlowMs);
        // Shown before the silence, even if the full read missed its answer.
        QTRY_COMPARE_WITH_TIMEOUT(doseWeight->text(), QStringLiteral("12.500"), SlowMs);

        line.simulator.setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(logLines().contains(QStringLiteral("дозатор 1: Нет связи")), SlowMs);
        QTRY_VERIFY_WITH_TIMEOUT(!working->isVisible(), SlowMs);
        QVERIFY(error->isVisible());
        const auto fieldTexts = [&line] {
            QStringList texts;
            for (const LineEditEmbedded *edit : line.window->findChildren<LineEditEmbedded *>())
                texts << edit->objectName() + QLatin1Char('=') + edit->text();
            return texts;
        };
        const QStringList shown = fieldTexts();
        QVERIFY(shown.contains(QStringLiteral("doseWeightLineEdit=12.500")));
        QTest::qWait(1000); // more missed answers, more refreshes
        QCOMPARE(fieldTexts(), shown);
        QVERIFY(!working->isVisible());
        QVERIFY(!doseWeight->isEnabled());

        // The doser kept working meanwhile: its first answer says so.
        line.simulator.setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(!line.doser()->needToBeChecked, SlowMs);
        QTRY_VERIFY_WITH_TIMEOUT(working->isVisible(), SlowMs);
        QTRY_VERIFY_WITH_TIMEOUT(!error->isVisible(), SlowMs);
    }

    // Every dose unloaded lands in the weight history: the rows add up to the shift
    // total; the shift reset is for levels 0 to 2 and asks first; after it the new
    // total is the baseline, so the rows from then on add up to the new total.
    void weightHistoryAcrossAShiftReset()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        const auto shiftKilograms = [&] { return line.simulated(0x00, 3) / 1000; };
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);

        line.press("startWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.simulated(0x00, 2) >= 3, SlowMs * 2);
        line.press("stopWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x2B, 0, true) >= 0, SlowMs);
        QVERIFY(shiftKilograms() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(recordedKilograms(), shiftKilograms(), SlowMs);
        const double firstShift = shiftKilograms();
        const QStringList names = column("data.db", "SELECT DISTINCT doser_name FROM Task;");
        QCOMPARE(names, QStringList{QStringLiteral("дозатор 1")});

        QVERIFY(!line.widget<QPushButton>("resetShiftResult_1")->isEnabled());
        UserSimple::SetAccessLevel(AccessLevel::ACCESS_TECHNOLOGIST);
        emit line.widget<UserSimple>("accessLevel")->userLoggedIn(AccessLevel::ACCESS_TECHNOLOGIST);
        const int logged = logLines().size();
        line.press("resetShiftResult_1", QStringLiteral("отмена"));
        QTest::qWait(300);
        QCOMPARE(shiftKilograms(), firstShift);
        QCOMPARE(logLines().size(), logged);

        line.press("resetShiftResult_1");
        QCOMPARE(logLines().last(), QStringLiteral("дозатор 1: обнулены итоги за смену"));
        QTRY_COMPARE_WITH_TIMEOUT(line.simulated(0x00, 3), 0.0, SlowMs);
        QCOMPARE(line.simulated(0x00, 2), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);
        const int rowsBefore = taskRowCount();

        line.press("startWork_1");
        QTRY_VERIFY_WITH_TIMEOUT(line.simulated(0x00, 2) >= 1, SlowMs * 2);
        line.press("stopWork_1");
        QTRY_COMPARE_WITH_TIMEOUT(recordedKilograms(rowsBefore), shiftKilograms(), SlowMs);
        QVERIFY(shiftKilograms() > 0);
        QVERIFY(qFuzzyCompare(recordedKilograms(), firstShift + shiftKilograms()));
    }

    // What the doser unloaded since the kernel's last read is recorded before a shift
    // reset zeroes it. The service dialog holds the kernel meanwhile.
    void shiftResetRecordsTheLastRise()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);
        QWidget *service = openServiceDialog(line);
        QVERIFY(service);

        line.simulator.setValue(Doser, 0x00, 3, raw(1500));
        {
            ModalAnswer answer(QStringLiteral("да"));
            QVERIFY(QMetaObject::invokeMethod(line.window.get(), "resetDoserShiftResults",
                                              Q_ARG(QString, QStringLiteral("10")), Q_ARG(QString, QStringLiteral("1"))));
            QVERIFY(answer.answered);
        }
        QCOMPARE(taskRowCount(), 0);
        QVERIFY(QMetaObject::invokeMethod(service, "reject"));
        QTRY_COMPARE_WITH_TIMEOUT(taskRowCount(), 1, SlowMs);
        QCOMPARE(column("data.db", "SELECT uploaded_weight FROM Task;"), QStringList{QStringLiteral("1.5")});
        QTRY_COMPARE_WITH_TIMEOUT(line.simulated(0x00, 3), 0.0, SlowMs);
        QTest::qWait(300);
        QCOMPARE(taskRowCount(), 1);
    }

    // A history database that does not open costs its box and the reports, not the
    // kernel.
    void databaseFailureKeepsTheKernel()
    {
        SimulatedLine line([] { QVERIFY(QDir().mkpath(databaseFile("data.db"))); });
        QCOMPARE(line.startupBoxes, QStringList{QStringLiteral("Ошибка инициализации базы данных истории веса")});
        QVERIFY(line.settle());
        const int mark = line.frameCount();
        QVERIFY(QTest::qWaitFor([&] { return line.find(0x00, 0, false, mark + 10) >= 0; }, SlowMs));
        QTest::mouseClick(line.widget<QPushButton>("reportsButton"), Qt::LeftButton);
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!(top->inherits("Reports") && top->isVisible()));
        QCOMPARE(logLines().last(), QStringLiteral("оператор вошел в систему"));
    }

    // The doser's own panel is for levels 0 to 2, however the page is reached; a login
    // above level 2 leaves it.
    void doserPageByLevel()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        auto *tabs = line.widget<QTabWidget>("lineTabWidget");
        QCOMPARE(UserSimple::GetAccessLevel(), AccessLevel::ACCESS_OPERATOR);
        QVERIFY(!line.widget<QPushButton>("showDoserTab")->isEnabled());
        tabs->setCurrentIndex(1);
        QCOMPARE(tabs->currentIndex(), 0);

        UserSimple::SetAccessLevel(AccessLevel::ACCESS_TECHNOLOGIST);
        emit line.widget<UserSimple>("accessLevel")->userLoggedIn(AccessLevel::ACCESS_TECHNOLOGIST);
        QVERIFY(line.widget<QPushButton>("showDoserTab")->isEnabled());
        tabs->setCurrentIndex(1);
        QCOMPARE(tabs->currentIndex(), 1);
        // With its panel open the doser polls itself; the kernel sends nothing.
        const int mark = line.frameCount();
        QTest::qWait(400);
        QCOMPARE(line.find(0x00, 3, false, mark), -1);

        UserSimple::SetAccessLevel(AccessLevel::ACCESS_OPERATOR);
        emit line.widget<UserSimple>("accessLevel")->userLoggedIn(AccessLevel::ACCESS_OPERATOR);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(logLines().mid(1), (QStringList{QStringLiteral("технолог вошел в систему"),
                                                  QStringLiteral("оператор вошел в систему")}));
    }

    // While the service dialog is open the kernel sends nothing; an entry made then is
    // logged at once and written when the dialog closes, not dropped.
    void writesWaitForTheServiceDialog()
    {
        SimulatedLine line;
        QVERIFY(line.settle());
        UserSimple::SetAccessLevel(AccessLevel::ACCESS_ADJUSTER);
        emit line.widget<UserSimple>("accessLevel")->userLoggedIn(AccessLevel::ACCESS_ADJUSTER);
        QTest::mouseClick(line.widget<QPushButton>("jadriLabel"), Qt::LeftButton);
        QDialog *service = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->inherits("zelk21testgui"))
                service = qobject_cast<QDialog *>(top);
        }
        QVERIFY(service && service->isVisible());

        // The dialog's own read time-out sets the bus lock time; closing puts back the
        // port's settings and the lock time with them.
        QCOMPARE(line.doser()->readTimeout(), 70);
        service->findChild<QSpinBox *>(QStringLiteral("comPortWaitSpinBox"))->setValue(100);
        QCOMPARE(line.doser()->readTimeout(), 100);
        QCOMPARE(int(SerialSchedule::lockTimeout), 200);

        auto *edit = line.widget<LineEditEmbedded>("doseWeightLineEdit");
        const int mark = line.frameCount();
        emit edit->textEntered(QStringLiteral("20"), edit->accessibleName(), edit->accessibleDescription());
        QCOMPARE(logLines().last(), QStringLiteral("дозатор 1: установлена масса дозы 20 кг"));
        QTest::qWait(500);
        QCOMPARE(line.frameCount(), mark);

        QVERIFY(QMetaObject::invokeMethod(service, "reject"));
        QVERIFY(!service->isVisible());
        QCOMPARE(line.doser()->readTimeout(), 70);
        QCOMPARE(int(SerialSchedule::lockTimeout), 140);
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x20, 0, true, mark) >= 0, SlowMs);
        QCOMPARE(line.frames().at(line.find(0x20, 0, true, mark)).value, 20.0);
    }

    // Closed while its own request is on the bus, the dialog lets that transaction end
    // before the window takes the port back: the kernel's next requests find the bus
    // free and reach the doser. A reply stream that never completes keeps the
    // collection going to its cap, longer than the read time-out and wire time that a
    // transaction nominally takes: the close waits for the end, not for a clock.
    void closingWaitsForTheServiceTransaction_data()
    {
        QTest::addColumn<int>("readTimeout");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("endlessStream");
        QTest::newRow("silent address, long read time-out") << 1000 << QStringLiteral("5") << false;
        QTest::newRow("endless reply stream, cut off by the collection cap") << 700 << QStringLiteral("1") << true;
    }
    void closingWaitsForTheServiceTransaction()
    {
        QFETCH(int, readTimeout);
        QFETCH(QString, address);
        QFETCH(bool, endlessStream);
        SimulatedLine line;
        QVERIFY(line.settle());
        QWidget *service = openServiceDialog(line);
        QVERIFY(service);
        service->findChild<QSpinBox *>(QStringLiteral("comPortWaitSpinBox"))->setValue(readTimeout);
        service->findChild<LineEditEmbedded *>(QStringLiteral("addresLineEdit_1"))->enterText(address);
        if (endlessStream) {
            line.simulator.setStreamMs(3000);
            line.simulator.injectFault(K730Simulator::Fault::EndlessStream);
        }
        const int sent = line.frameCount();
        QTest::mouseClick(service->findChild<QPushButton *>(QStringLiteral("sendCommandButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(line.frameCount() > sent, SlowMs);

        StderrCapture errors;
        QVERIFY(errors.isCapturing());
        QVERIFY(QMetaObject::invokeMethod(service, "reject"));
        QVERIFY(!service->isVisible());
        QCOMPARE(SerialSchedule::busPhase.available(), SerialSchedule::BusPermits);
        QCOMPARE(line.doser()->readTimeout(), 70);
        const int mark = line.frameCount();
        QTRY_VERIFY_WITH_TIMEOUT(line.find(0x00, 0, false, mark) >= 0 && line.find(0x00, 3, false, mark) >= 0,
                                 SlowMs);
        const QString written = errors.text();
        QVERIFY2(!written.contains(QStringLiteral("таймаут записи в порт")), qPrintable(written));
    }

    // Each rise of the shift weight becomes one row in kilograms, by the doser's unit
    // and weight decimals.
    void weightRowsInKilograms_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("rise");
        QTest::addColumn<QString>("row");
        QTest::newRow("kg, 3 decimals") << 1 << 3 << 1500 << QStringLiteral("1.5");
        QTest::newRow("g, no decimals") << 0 << 0 << 250 << QStringLiteral("0.25");
        QTest::newRow("g, large") << 0 << 0 << 987654 << QStringLiteral("987.654");
        QTest::newRow("t, 2 decimals") << 2 << 2 << 3 << QStringLiteral("30");
    }
    void weightRowsInKilograms()
    {
        QFETCH(int, unit);
        QFETCH(int, decimals);
        QFETCH(int, rise);
        QFETCH(QString, row);
        SimulatedLine line;
        // Before the first pass, so that the start-up's full read finds them.
        line.simulator.setValue(Doser, 0x41, 0, raw(unit));
        line.simulator.setValue(Doser, 0x40, 0, raw(decimals));
        QVERIFY(line.settle());
        QTRY_COMPARE_WITH_TIMEOUT(line.doser()->weightDecimals(), decimals, SlowMs);
        QTRY_COMPARE_WITH_TIMEOUT(keptShiftTotal(), 0.0, SlowMs);
        QCOMPARE(taskRowCount(), 0);
        line.simulator.setValue(Doser, 0x00, 3, raw(rise));
        QTRY_COMPARE_WITH_TIMEOUT(taskRowCount(), 1, SlowMs);
        QCOMPARE(column("data.db", "SELECT uploaded_weight FROM Task;"), QStringList{row});
    }
};

QTEST_MAIN(TestLineKernel)
#include "tst_linekernel.moc"
