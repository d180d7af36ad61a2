#include "historydb.h"

#include "drivemap.h"
#include "testprefix.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// The event log and the weight history on real files in a fresh data prefix.
class TestHistoryDb : public QObject
{
    Q_OBJECT

private:
    static QString drive(char letter)
    {
        return platform::dosDevicesDir() + QLatin1Char('/') + QLatin1Char(letter) + QLatin1Char(':');
    }
    // Rows of a table as "date|time|values...", in id order, read by a connection of
    // its own.
    static QStringList rows(const HistoryDb &db, const char *table)
    {
        SqliteDb reader(db.connection()->fileName);
        reader.exec(std::string("SELECT * FROM ") + table + " ORDER BY id;");
        QStringList result;
        for (int r = 0; r < reader.nRow; ++r) {
            QStringList cells;
            for (int c = 1; c < reader.nColumn; ++c)
                cells << QString::fromStdString(reader.cells[r * reader.nColumn + c]);
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }

private slots:
    void folder_data()
    {
        QTest::addColumn<bool>("withC");
        QTest::addColumn<bool>("withD");
        QTest::addColumn<QString>("expected"); // drive entry of the folder, empty for none
        QTest::newRow("D: exists") << true << true << QStringLiteral("d:");
        QTest::newRow("no D:, so C:") << true << false << QStringLiteral("c:");
        QTest::newRow("D: without C:") << false << true << QStringLiteral("d:");
        QTest::newRow("no drive") << false << false << QString();
    }
    void folder()
    {
        QFETCH(bool, withC);
        QFETCH(bool, withD);
        QFETCH(QString, expected);
        TestPrefix prefix;
        QVERIFY(prefix.isValid());
        if (withC)
            platform::ensureSystemDrive();
        if (withD)
            QVERIFY(QDir().mkpath(drive('d')));

        const QString wanted = expected.isEmpty() ? QString()
                                                  : platform::dosDevicesDir() + QLatin1Char('/') + expected + QStringLiteral("/miscdb");
        QCOMPARE(databaseFolder(), wanted);

        for (const HistoryDb::Kind *kind : {&HistoryDb::eventLog, &HistoryDb::weightHistory}) {
            HistoryDb db(*kind);
            QCOMPARE(db.open(), !expected.isEmpty());
            QCOMPARE(db.connection() != nullptr, !expected.isEmpty());
            if (db.connection())
                QVERIFY(QFileInfo::exists(wanted + QLatin1Char('/') + QLatin1String(kind->fileName)));
            const QStringList values(QVector<QString>(kind->valueCount, QStringLiteral("x")).toList());
            QCOMPARE(db.append(values) == HistoryDb::Write::Skipped,
                     expected.isEmpty());
        }
    }

    void rowsAsWritten_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("row");
        const QString quotes = QStringLiteral("дозатор 1: 'вес' \"доза\"; DROP TABLE Log; --");
        QTest::newRow("log, quotes unchanged") << true << QStringList{quotes}
                                               << QStringLiteral("2024.03.05|07:04:09|") + quotes;
        QTest::newRow("weight") << false << QStringList{QStringLiteral("дозатор 1"), QStringLiteral("987.654")}
                                << QStringLiteral("2024.03.05|07:04:09|дозатор 1|987.654");
    }
    void rowsAsWritten()
    {
        QFETCH(bool, log);
        QFETCH(QStringList, values);
        QFETCH(QString, row);
        TestPrefix prefix;
        platform::ensureSystemDrive();
        HistoryDb db(log ? HistoryDb::eventLog : HistoryDb::weightHistory);
        QVERIFY(db.open());
        const QDateTime moment(QDate(2024, 3, 5), QTime(7, 4, 9, 999));
        QCOMPARE(db.append(values, moment), HistoryDb::Write::Written);
        QCOMPARE(rows(db, log ? "Log" : "Task"), QStringList{row});
    }

    // A second start keeps the rows; ids follow the order of writes.
    void reopeningKeepsRows()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        const QDateTime moment(QDate(2024, 3, 5), QTime(23, 59, 59));
        {
            HistoryDb db(HistoryDb::eventLog);
            QVERIFY(db.open());
            QCOMPARE(db.append({QStringLiteral("первая")}, moment), HistoryDb::Write::Written);
        }
        HistoryDb db(HistoryDb::eventLog);
        QVERIFY(db.open());
        QCOMPARE(db.append({QStringLiteral("вторая")}, moment), HistoryDb::Write::Written);
        QCOMPARE(rows(db, "Log"), (QStringList{QStringLiteral("2024.03.05|23:59:59|первая"),
                                               QStringLiteral("2024.03.05|23:59:59|вторая")}));
    }

    // A failed insert leaves no transaction open, so the next row is written.
    void failedInsertThenGoodOne()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        HistoryDb db(HistoryDb::eventLog);
        QVERIFY(db.open());
        QCOMPARE(db.connection()->exec("CREATE TRIGGER refuse BEFORE INSERT ON Log WHEN NEW.log_str = 'плохая' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                 0);
        QCOMPARE(db.append({QStringLiteral("плохая")}), HistoryDb::Write::Failed);
        QCOMPARE(db.lastError(), QStringLiteral("refused"));
        QCOMPARE(db.append({QStringLiteral("хорошая")}), HistoryDb::Write::Written);
        const QStringList stored = rows(db, "Log");
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().endsWith(QStringLiteral("|хорошая")));
    }

    // A table that could not be created: the file is open, the opening fails, and
    // every write is attempted and fails.
    void tableMissing()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        QFile notADatabase(databaseFolder() + QStringLiteral("/data.db"));
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write(QByteArray(4096, 'x'));
        notADatabase.close();
        HistoryDb db(HistoryDb::weightHistory);
        QVERIFY(!db.open());
        QVERIFY(db.connection() && db.connection()->isOpen);
        QCOMPARE(db.append({QStringLiteral("дозатор 1"), QStringLiteral("1")}), HistoryDb::Write::Failed);
    }

    void texts_data()
    {
        QTest::addColumn<double>("kilograms");
        QTest::addColumn<QString>("text");
        QTest::newRow("grams") << 987.654 << QStringLiteral("987.654");
        QTest::newRow("tonnes") << 2500.0 << QStringLiteral("2500");
        QTest::newRow("fraction") << 0.25 << QStringLiteral("0.25");
        QTest::newRow("six digits") << 12.3456789 << QStringLiteral("12.3457");
        QTest::newRow("large") << 1.5e6 << QStringLiteral("1.5e+06");
        QTest::newRow("small") << 0.00002 << QStringLiteral("2e-05");
    }
    void texts()
    {
        QFETCH(double, kilograms);
        QFETCH(QString, text);
        QCOMPARE(weightText(kilograms), text);
    }

    void dateAndTimeTexts()
    {
        const QDateTime moment(QDate(2024, 3, 5), QTime(7, 4, 9));
        QCOMPARE(dateText(moment), QStringLiteral("2024.03.05"));
        QCOMPARE(timeText(moment), QStringLiteral("07:04:09"));
    }
};

QTEST_MAIN(TestHistoryDb)
#include "tst_historydb.moc"
