/*
 * Table-driven tests of the doser record helpers, run with no window and no open port: each slot
 * pairs a _data function that adds named rows with a test that fetches the columns and checks one
 * helper's result. storedAnswers starts from a record whose value fields all hold 7 and compares
 * it, field by field through the values map, with what storeAnswer leaves, so an answer that lands
 * in the wrong field shows. shiftSteps builds a record from its known flags and two totals, then
 * checks both what takeShiftStep returns and what it leaves in the record. The code-text tests
 * reach the four text functions through the static texts table by position.
 */
#include "doserrecords.h"
#include "k730.h"
#include "serialport.h"

#include <QtTest>

// The doser records without a window: the commands' equality, an answer stored, a shift
// rise in kilograms, the address text and the texts of the doser's coded values.
class TestDoserRecords : public QObject
{
    Q_OBJECT

    // Every field an answer may change, by name, as a number.
    static QMap<QString, double> values(const DoserInfo &i)
    {
        // Flags and enum-like fields are turned into double so that one map can compare every
        // field with ==. A field left out of this map goes unchecked by storedAnswers;
        // shiftWeightRecorded and recordedShiftWeight are not in it.
        return {{QStringLiteral("weightInHopper"), i.weightInHopper},
                {QStringLiteral("shiftDoseCount"), i.shiftDoseCount},
                {QStringLiteral("shiftWeight"), i.shiftWeight},
                {QStringLiteral("shiftWeightKnown"), double(i.shiftWeightKnown)},
                {QStringLiteral("shiftWeightAnswers"), double(i.shiftWeightAnswers)},
                {QStringLiteral("totalDoseCount"), i.totalDoseCount},
                {QStringLiteral("totalWeight"), i.totalWeight},
                {QStringLiteral("measuredProductivity"), i.measuredProductivity},
                {QStringLiteral("doseWeight"), i.doseWeight},
                {QStringLiteral("doseFault"), i.doseFault},
                {QStringLiteral("productivity"), i.productivity},
                {QStringLiteral("algorithm"), double(i.algorithm)},
                {QStringLiteral("mode"), double(i.mode)},
                {QStringLiteral("productivityControl"), double(i.productivityControl)},
                {QStringLiteral("downloadTemp"), double(i.downloadTemp)},
                {QStringLiteral("unit"), double(i.unit)},
                {QStringLiteral("unitKnown"), double(i.unitKnown)},
                {QStringLiteral("weightDecimalsKnown"), double(i.weightDecimalsKnown)},
                {QStringLiteral("uploadTime"), i.uploadTime},
                {QStringLiteral("uploadPeriod"), i.uploadPeriod}};
    }

    // A record whose every value field holds 7, so that a value stored as 0 shows.
    static DoserInfo seeded()
    {
        // Starts from the record's own defaults, so the known flags, which are not seeded below,
        // keep whatever DoserInfo gives them and storedAnswers expects them unchanged unless the
        // answer sets them.
        DoserInfo info;
        // One chained assignment gives every numeric field 7. No stored value in the storedAnswers
        // rows is 7, so a field written by mistake always differs from its seed.
        info.weightInHopper = info.shiftDoseCount = info.shiftWeight = info.totalDoseCount = info.totalWeight =
            info.measuredProductivity = info.doseWeight = info.doseFault = info.productivity = info.uploadTime =
                info.uploadPeriod = 7;
        // The enum-like fields are seeded apart from the numeric ones, with the int 7.
        info.algorithm = info.mode = info.productivityControl = info.downloadTemp = info.unit = 7;
        return info;
    }

    using Text = QString (*)(int);
    // Order matters: codeTexts_data stores each function as its position in this array, and
    // codeTexts calls it back through that position.
    static constexpr Text texts[] = {&unitsText, &throughWeigherModeText, &productivityControlText, &workAlgorithmText};

private slots:
    void codeTexts_data()
    {
        QTest::addColumn<int>("function"); // index into texts
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, Text f, int code, const char *text) {
            // std::find turns the function pointer into its position in texts, e.g.
            // &productivityControlText gives 2; a row's function must be one listed in texts for
            // that position to hold a function.
            const int function = int(std::find(std::begin(texts), std::end(texts), f) - std::begin(texts));
            QTest::newRow(name) << function << code << QString::fromUtf8(text);
        };
        // For each function the known codes come first, then the first code past them and a
        // negative code, which all give the same "--" placeholder.
        row("units 0", &unitsText, 0, "г");
        row("units 1", &unitsText, 1, "кг");
        row("units 2", &unitsText, 2, "т");
        row("units 3", &unitsText, 3, "--");
        row("units -1", &unitsText, -1, "--");
        row("mode 0", &throughWeigherModeText, 0, "режим измерения");
        row("mode 1", &throughWeigherModeText, 1, "постоянный период");
        row("mode 2", &throughWeigherModeText, 2, "заданная производительность");
        row("mode 3", &throughWeigherModeText, 3, "--");
        row("control 0", &productivityControlText, 0, "без ошибки подачи");
        row("control 1", &productivityControlText, 1, "запаздывание на 4 цикла - останов");
        row("control 2", &productivityControlText, 2, "запаздывание на 2 цикла - останов");
        row("control 3", &productivityControlText, 3, "--");
        row("algorithm 0", &workAlgorithmText, 0, "набор веса");
        row("algorithm 1", &workAlgorithmText, 1, "разгрузка веса");
        row("algorithm 2", &workAlgorithmText, 2, "расход в минуту");
        row("algorithm 3", &workAlgorithmText, 3, "проходные весы");
        row("algorithm 4", &workAlgorithmText, 4, "--");
        // The most negative int checks the lower bound itself, not only a small negative code.
        row("algorithm min", &workAlgorithmText, std::numeric_limits<int>::min(), "--");
    }
    void codeTexts()
    {
        QFETCH(int, function);
        QFETCH(int, code);
        QFETCH(QString, text);
        // Calls the function at the row's position with the row's code and compares the text
        // exactly.
        QCOMPARE(texts[function](code), text);
    }

    // Each answer lands in its own field and nowhere else; counts, weights, periods and
    // productivities are never negative, the weight in the hopper may be; unparsable
    // text counts as 0; an answer to a read the record does not keep changes nothing.
    void storedAnswers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field"); // empty: no field changes
        QTest::addColumn<double>("value");
        const auto row = [](const char *name, int code, int param, const char *text, const char *field,
                            double value) {
            QTest::newRow(name) << code << param << QString::fromUtf8(text) << QString::fromUtf8(field) << value;
        };
        // The "below zero" rows show which fields store 0 for a negative answer (shift weight,
        // measured productivity, dose weight) and which keep the sign (weight in hopper).
        row("weight in hopper", 0x00, 0, "12.5", "weightInHopper", 12.5);
        row("weight in hopper below zero", 0x00, 0, "-1.5", "weightInHopper", -1.5);
        row("shift dose count", 0x00, 2, "40", "shiftDoseCount", 40);
        row("shift weight", 0x00, 3, "6500", "shiftWeight", 6500);
        row("shift weight below zero", 0x00, 3, "-5", "shiftWeight", 0);
        row("total dose count", 0x00, 5, "1200", "totalDoseCount", 1200);
        row("total weight", 0x00, 6, "98000", "totalWeight", 98000);
        row("measured productivity", 0x00, 8, "3.25", "measuredProductivity", 3.25);
        row("measured productivity below zero", 0x00, 8, "-3.25", "measuredProductivity", 0);
        row("dose weight", 0x20, 0, "2.5", "doseWeight", 2.5);
        row("dose weight below zero", 0x20, 0, "-2.5", "doseWeight", 0);
        // Unparsable text stores 0, which the seed of 7 tells apart from no change.
        row("dose weight unparsable", 0x20, 0, "abc", "doseWeight", 0);
        row("dose fault", 0x21, 0, "0.05", "doseFault", 0.05);
        row("productivity", 0x2C, 0, "120", "productivity", 120);
        row("algorithm", 0x36, 0, "3", "algorithm", 3);
        row("mode", 0x3C, 0, "2", "mode", 2);
        row("mode unparsable", 0x3C, 0, "x", "mode", 0);
        row("productivity control", 0x3D, 0, "1", "productivityControl", 1);
        row("download temp", 0x3F, 0, "16", "downloadTemp", 16);
        row("unit", 0x41, 0, "2", "unit", 2);
        // Code 0x40 puts no number into the values map: an accepted decimals answer only sets
        // weightDecimalsKnown to 1, for 2 decimals and for 0 alike, while 4 decimals is refused
        // and leaves the record as seeded.
        row("weight decimals", 0x40, 0, "2", "weightDecimalsKnown", 1);
        row("weight decimals of none", 0x40, 0, "0", "weightDecimalsKnown", 1);
        row("weight decimals beyond a value's", 0x40, 0, "4", "", 0);
        row("decimals of another parameter", 0x40, 1, "2", "", 0);
        row("upload time", 0x50, 0, "1.75", "uploadTime", 1.75);
        row("upload period", 0x58, 0, "30", "uploadPeriod", 30);
        // Rows with an empty field expect the whole record unchanged: a parameter other than 0 for
        // the unit and decimals codes, a parameter of code 0x00 the record does not keep, and a
        // code it does not keep at all.
        row("unit of another parameter", 0x41, 1, "2", "", 0);
        row("current value not kept", 0x00, 1, "5", "", 0);
        row("command not kept", 0x2D, 0, "1", "", 0);
    }
    void storedAnswers()
    {
        QFETCH(int, code);
        QFETCH(int, param);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(double, value);
        // The expected map starts as the seeded record, so every field the row does not name must
        // come back as it was.
        const DoserInfo before = seeded();
        QMap<QString, double> expected = values(before);
        // Guards the table itself: a misspelt field name would add a new key, and a row expecting
        // 0 would then pass against the missing field.
        QVERIFY(field.isEmpty() || expected.contains(field));
        if (!field.isEmpty())
            expected[field] = value;
        // Its answer makes it known.
        if (field == QLatin1String("shiftWeight")) {
            // A shift weight answer also marks the total known and sets the answer count to 1.
            expected[QStringLiteral("shiftWeightKnown")] = 1;
            expected[QStringLiteral("shiftWeightAnswers")] = 1;
        }
        // Likewise a unit answer sets unitKnown.
        if (field == QLatin1String("unit"))
            expected[QStringLiteral("unitKnown")] = 1;
        DoserInfo info = before;
        // storeAnswer parses the text and writes into the copy; before stays untouched as the
        // reference.
        storeAnswer(info, code, param, text);
        const QMap<QString, double> stored = values(info);
        // Exact == is used because each expected value is the literal its answer text parses to;
        // the failing field's name is the message.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(stored.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    // A shift rise in raw weight steps, in kilograms, by the doser's decimals and unit.
    void shiftRises_data()
    {
        QTest::addColumn<double>("rise");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("kilograms");
        // Traced: 1500 steps at 1 decimal is 150.0 g, which is 0.15 kg; at 2 decimals it is 15.00
        // kg; 15 steps at 1 decimal is 1.5 t, which is 1500 kg.
        QTest::newRow("grams") << 1500.0 << 1 << 0 << 0.15;
        QTest::newRow("kilograms") << 1500.0 << 2 << 1 << 15.0;
        QTest::newRow("tonnes") << 15.0 << 1 << 2 << 1500.0;
        QTest::newRow("no decimals") << 7.0 << 0 << 1 << 7.0;
        // Unit 3 has no name and is taken as kilograms: 250 steps at 1 decimal is 25 kg.
        QTest::newRow("unknown unit as kilograms") << 250.0 << 1 << 3 << 25.0;
    }
    void shiftRises()
    {
        QFETCH(double, rise);
        QFETCH(int, decimals);
        QFETCH(int, unit);
        // QTEST fetches the expected kilograms column and compares the doubles the way QCOMPARE
        // does, with fuzzy equality.
        QTEST(shiftRiseKilograms(rise, decimals, unit), "kilograms");
    }

    // The address numbers one after the other, so that different numbers may give one
    // text.
    void addressTexts_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("text");
        // The four numbers are written as decimal text one after another, so {1, 10, 0, 0} and
        // {11, 0, 0, 0} both give "11000".
        QTest::newRow("first doser") << QList<int>{1, 0, 0, 0} << QStringLiteral("1000");
        QTest::newRow("two digits second") << QList<int>{1, 10, 0, 0} << QStringLiteral("11000");
        QTest::newRow("two digits first") << QList<int>{11, 0, 0, 0} << QStringLiteral("11000");
        QTest::newRow("zeros") << QList<int>{0, 0, 0, 0} << QStringLiteral("0000");
    }
    void addressTexts()
    {
        QFETCH(QList<int>, numbers);
        QTEST(addressText(numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3)), "text");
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
        // The first command is fixed (first doser's name, code 0x20, parameter 0, data "1.5", one
        // point); each row changes exactly one field of the second.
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
        // Both dosers share the unopened port and the same constructor arguments, so only the
        // device name set next tells them apart.
        K730 first(&port, 1, 0, 0, 0, false, false, false, nullptr);
        K730 second(&port, 1, 0, 0, 0, false, false, false, nullptr);
        first.setDeviceName(QStringLiteral("дозатор 1"));
        second.setDeviceName(otherName);
        // Commands hold their doser by pointer, yet the "same" row expects two distinct doser
        // objects to give equal commands, so equality goes by the doser's name, not its address.
        const DoserCommand a{&first, 0x20, 0, QStringLiteral("1.5"), 1};
        const DoserCommand b{&second, code, param, data, points};
        QCOMPARE(a == b, equal);
    }

    // The recorded shift weight against the doser's answer: a rise is one row however
    // long the doser was unheard; a fall (a shift reset) and the first total known move
    // the recorded one without a row; nothing before the doser has answered; a rise
    // waits, whole, until the doser's unit and weight decimals are known.
    void shiftSteps_data()
    {
        QTest::addColumn<bool>("unitKnown");
        QTest::addColumn<bool>("decimalsKnown");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<double>("recordedTotal");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("rise");
        QTest::addColumn<bool>("totalMoved");
        QTest::addColumn<double>("recordedAfter");
        QTest::addColumn<bool>("kept");
        const auto row = [](const char *name, bool unitKnown, bool decimalsKnown, bool answered, bool recorded,
                            double recordedTotal, double total, double rise, bool totalMoved, double recordedAfter,
                            bool kept) {
            QTest::newRow(name) << unitKnown << decimalsKnown << answered << recorded << recordedTotal << total << rise
                                << totalMoved << recordedAfter << kept;
        };
        // Traced: in "rise" the recorded 5000 and the answer 6500 give a rise of 1500 and move the
        // recorded total to 6500 without totalMoved; in "shift reset" 300 is below 5000, so there
        // is no rise and the recorded total falls to 300 with totalMoved set.
        row("not answered yet", true, true, false, true, 5000, 0, 0, false, 5000, false);
        row("first total known", true, true, true, false, 0, 4200, 0, true, 4200, false);
        row("rise", true, true, true, true, 5000, 6500, 1500, false, 6500, false);
        row("unchanged", true, true, true, true, 5000, 5000, 0, false, 5000, false);
        row("shift reset", true, true, true, true, 5000, 300, 0, true, 300, false);
        // With the unit or the decimals not known, a rise is held back whole: rise 0, kept set and
        // the recorded total left at 5000, so the full 1500 is still there to take later.
        row("rise, unit not known", false, true, true, true, 5000, 6500, 0, false, 5000, true);
        row("rise, decimals not known", true, false, true, true, 5000, 6500, 0, false, 5000, true);
        // With the scale not known, whatever is not a rise goes through as if it were known: no
        // change stays nothing, and a first total or a fall still moves the recorded total.
        row("unchanged, scale not known", false, false, true, true, 5000, 5000, 0, false, 5000, false);
        row("first total, scale not known", false, false, true, false, 0, 4200, 0, true, 4200, false);
        row("shift reset, scale not known", false, false, true, true, 5000, 300, 0, true, 300, false);
    }
    void shiftSteps()
    {
        QFETCH(bool, answered);
        QFETCH(bool, recorded);
        QFETCH(double, recordedTotal);
        QFETCH(double, total);
        // A default record, with only the fields takeShiftStep reads set below.
        DoserInfo info;
        QFETCH(bool, unitKnown);
        QFETCH(bool, decimalsKnown);
        info.unitKnown = unitKnown;
        info.weightDecimalsKnown = decimalsKnown;
        info.shiftWeightKnown = answered;
        info.shiftWeightRecorded = recorded;
        info.recordedShiftWeight = recordedTotal;
        info.shiftWeight = total;
        // takeShiftStep returns the step and also changes info, which is why the recorded total is
        // checked after the call.
        const ShiftStep step = takeShiftStep(info);
        QTEST(step.rise, "rise");
        QTEST(step.totalMoved, "totalMoved");
        QTEST(info.recordedShiftWeight, "recordedAfter");
        QTEST(step.kept, "kept");
        // Once the doser has answered, every step leaves a total recorded, whichever case ran.
        QVERIFY(info.shiftWeightRecorded || !answered);
    }
};

// QTEST_MAIN supplies main(), makes the application object and runs each private slot with its
// data rows; the moc file is included because the QObject class is declared in this .cpp.
QTEST_MAIN(TestDoserRecords)
#include "tst_doserrecords.moc"
