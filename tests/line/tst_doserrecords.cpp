#include "k730.h"
#include "line.h"

#include <QtTest>

// The doser records' equality and the texts of the doser's coded values.
class TestDoserRecords : public QObject
{
    Q_OBJECT

    using Text = QString (*)(int);
    static constexpr Text texts[] = {&Line::unitsText, &Line::throughWeigherModeText, &Line::productivityControlText,
                                     &Line::workAlgorithmText};

private slots:
    void codeTexts_data()
    {
        QTest::addColumn<int>("function"); // index into texts
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, Text f, int code, const char *text) {
            const int function = int(std::find(std::begin(texts), std::end(texts), f) - std::begin(texts));
            QTest::newRow(name) << function << code << QString::fromUtf8(text);
        };
        row("units 0", &Line::unitsText, 0, "г");
        row("units 1", &Line::unitsText, 1, "кг");
        row("units 2", &Line::unitsText, 2, "т");
        row("units 3", &Line::unitsText, 3, "--");
        row("units -1", &Line::unitsText, -1, "--");
        row("mode 0", &Line::throughWeigherModeText, 0, "режим измерения");
        row("mode 1", &Line::throughWeigherModeText, 1, "постоянный период");
        row("mode 2", &Line::throughWeigherModeText, 2, "заданная производительность");
        row("mode 3", &Line::throughWeigherModeText, 3, "--");
        row("control 0", &Line::productivityControlText, 0, "без ошибки подачи");
        row("control 1", &Line::productivityControlText, 1, "запаздывание на 4 цикла - останов");
        row("control 2", &Line::productivityControlText, 2, "запаздывание на 2 цикла - останов");
        row("control 3", &Line::productivityControlText, 3, "--");
        row("algorithm 0", &Line::workAlgorithmText, 0, "набор веса");
        row("algorithm 1", &Line::workAlgorithmText, 1, "разгрузка веса");
        row("algorithm 2", &Line::workAlgorithmText, 2, "расход в минуту");
        row("algorithm 3", &Line::workAlgorithmText, 3, "проходные весы");
        row("algorithm 4", &Line::workAlgorithmText, 4, "--");
        row("algorithm min", &Line::workAlgorithmText, std::numeric_limits<int>::min(), "--");
    }
    void codeTexts()
    {
        QFETCH(int, function);
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(texts[function](code), text);
    }

    // Two dosers with the same name make equal commands; any other field differs.
    void commandEquality_data()
    {
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("equal");
        const QString name = QStringLiteral("дозатор 1");
        QTest::newRow("same") << name << 0x20 << 0 << QStringLiteral("1.5") << 1 << true;
        QTest::newRow("name") << QStringLiteral("дозатор 2") << 0x20 << 0 << QStringLiteral("1.5") << 1 << false;
        QTest::newRow("code") << name << 0x21 << 0 << QStringLiteral("1.5") << 1 << false;
        QTest::newRow("param") << name << 0x20 << 1 << QStringLiteral("1.5") << 1 << false;
        QTest::newRow("data") << name << 0x20 << 0 << QStringLiteral("1.6") << 1 << false;
        QTest::newRow("points") << name << 0x20 << 0 << QStringLiteral("1.5") << 2 << false;
    }
    void commandEquality()
    {
        QFETCH(QString, otherName);
        QFETCH(int, code);
        QFETCH(int, param);
        QFETCH(QString, data);
        QFETCH(int, points);
        QFETCH(bool, equal);
        SerialPort port; // never opened
        K730 first(&port, 1, 0, 0, 0, false, false, false, nullptr);
        K730 second(&port, 1, 0, 0, 0, false, false, false, nullptr);
        first.setDeviceName(QStringLiteral("дозатор 1"));
        second.setDeviceName(otherName);
        const DoserCommand a{&first, 0x20, 0, QStringLiteral("1.5"), 1};
        const DoserCommand b{&second, code, param, data, points};
        QCOMPARE(a == b, equal);
    }

    // The recorded shift weight against the doser's answer: a rise is one row however
    // long the doser was unheard; a fall (a shift reset) and the first total known move
    // the recorded one without a row; nothing before the doser has answered.
    void shiftSteps_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<double>("recordedTotal");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("rise");
        QTest::addColumn<bool>("totalMoved");
        QTest::addColumn<double>("recordedAfter");
        QTest::newRow("not answered yet") << false << true << 5000.0 << 0.0 << 0.0 << false << 5000.0;
        QTest::newRow("first total known") << true << false << 0.0 << 4200.0 << 0.0 << true << 4200.0;
        QTest::newRow("rise") << true << true << 5000.0 << 6500.0 << 1500.0 << false << 6500.0;
        QTest::newRow("unchanged") << true << true << 5000.0 << 5000.0 << 0.0 << false << 5000.0;
        QTest::newRow("shift reset") << true << true << 5000.0 << 300.0 << 0.0 << true << 300.0;
    }
    void shiftSteps()
    {
        QFETCH(bool, answered);
        QFETCH(bool, recorded);
        QFETCH(double, recordedTotal);
        QFETCH(double, total);
        DoserInfo info;
        info.shiftWeightKnown = answered;
        info.shiftWeightRecorded = recorded;
        info.recordedShiftWeight = recordedTotal;
        info.shiftWeight = total;
        const ShiftStep step = takeShiftStep(info);
        QTEST(step.rise, "rise");
        QTEST(step.totalMoved, "totalMoved");
        QTEST(info.recordedShiftWeight, "recordedAfter");
        QVERIFY(info.shiftWeightRecorded || !answered);
    }
};

QTEST_MAIN(TestDoserRecords)
#include "tst_doserrecords.moc"
