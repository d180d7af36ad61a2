/*
 * Tests of the event log and weight history stores on real SQLite files, each file test in a fresh
 * TestPrefix with its own system drive. A test opens a HistoryDb of one kind and appends rows, and
 * the rows() helper reads the table back through a separate SqliteDb connection, so it sees only
 * what reached the file. The failure tests break the file with a trigger, a held read transaction,
 * a file left in its place or a DatabaseFault, and check that append reports the first failure,
 * keeps the later rows, and that retry() writes them in order once the file works again. The text
 * tests check the weight, date and time formats on their own.
 */
#include "historydb.h"

#include "drivemap.h"
#include "filefaults.h"
#include "testprefix.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

// The event log and the weight history on real files in a fresh data prefix.
class TestHistoryDb : public QObject
{
    Q_OBJECT

private:
    // Directory of one drive letter in the prefix, e.g. 'd' gives the dos-devices directory
    // followed by "/d:".
    static QString drive(char letter)
    {
        return platform::dosDevicesDir() + QLatin1Char('/') + QLatin1Char(letter) + QLatin1Char(':');
    }
    // Rows of a table as "date|time|values...", in id order, read by a connection of
    // its own.
    static QStringList rows(const HistoryDb &db, const char *table)
    {
        // A second connection on the file name of db's own connection.
        SqliteDb reader(db.connection()->fileName);
        reader.exec(std::string("SELECT * FROM ") + table + " ORDER BY id;");
        QStringList result;
        for (int r = 0; r < reader.nRow; ++r) {
            QStringList cells;
            // Starts at column 1 to leave out the id, which only orders the rows; cells is flat
            // and row-major, nColumn cells to a row.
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
        // D: is taken whenever it exists, with C: or without it; C: is the fallback; with neither
        // there is no folder and no file.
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

        // The expected folder is miscdb on the chosen drive, or an empty string when no drive
        // exists.
        const QString wanted = expected.isEmpty() ? QString()
                                                  : platform::dosDevicesDir() + QLatin1Char('/') + expected + QStringLiteral("/miscdb");
        QCOMPARE(databaseFolder(), wanted);

        // Both kinds behave alike: open() succeeds, and the file appears, only when there is a
        // folder.
        for (const HistoryDb::Kind *kind : {&HistoryDb::eventLog, &HistoryDb::weightHistory}) {
            HistoryDb db(*kind);
            QCOMPARE(db.open(), !expected.isEmpty());
            QCOMPARE(db.connection() != nullptr, !expected.isEmpty());
            if (db.connection())
                QVERIFY(QFileInfo::exists(wanted + QLatin1Char('/') + QLatin1String(kind->fileName)));
            // Without a folder the row is kept, as the failure began with the opening.
            const QStringList values(QVector<QString>(kind->valueCount, QStringLiteral("x")).toList());
            QCOMPARE(db.append(values), expected.isEmpty() ? HistoryDb::Write::Kept : HistoryDb::Write::Written);
            // failing() covers the opening as well as writes: true with no folder, false after a
            // good write.
            QCOMPARE(db.failing(), expected.isEmpty());
        }
    }

    void rowsAsWritten_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("row");
        // Quotes and an SQL fragment in a value must be stored exactly as given, and the Log table
        // must still be there afterwards.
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
        // The moment carries 999 ms, which the row drops: 07:04:09.999 is written as 07:04:09, not
        // rounded up.
        const QDateTime moment(QDate(2024, 3, 5), QTime(7, 4, 9, 999));
        QCOMPARE(db.append(values, moment), HistoryDb::Write::Written);
        // A row reads date|time followed by the values in the order they were given.
        QCOMPARE(rows(db, log ? "Log" : "Task"), QStringList{row});
    }

    // A second start keeps the rows; ids follow the order of writes.
    void reopeningKeepsRows()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        const QDateTime moment(QDate(2024, 3, 5), QTime(23, 59, 59));
        {
            // The inner scope destroys the first HistoryDb before the second opens, as a restart
            // of the program does.
            HistoryDb db(HistoryDb::eventLog);
            QVERIFY(db.open());
            QCOMPARE(db.append({QStringLiteral("первая")}, moment), HistoryDb::Write::Written);
        }
        HistoryDb db(HistoryDb::eventLog);
        QVERIFY(db.open());
        QCOMPARE(db.append({QStringLiteral("вторая")}, moment), HistoryDb::Write::Written);
        // Both rows carry the same moment, so only the id order puts the first before the second.
        QCOMPARE(rows(db, "Log"), (QStringList{QStringLiteral("2024.03.05|23:59:59|первая"),
                                               QStringLiteral("2024.03.05|23:59:59|вторая")}));
    }

    // A refused insert leaves no transaction open and keeps its row; the row after it
    // waits behind it, and both land in order once the file takes them.
    void failedInsertThenGoodOne()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        HistoryDb db(HistoryDb::eventLog);
        QVERIFY(db.open());
        // The trigger refuses only the row with that text; exec returns 0 when the statement
        // succeeds.
        QCOMPARE(db.connection()->exec("CREATE TRIGGER refuse BEFORE INSERT ON Log WHEN NEW.log_str = 'плохая' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                 0);
        // The refused row reports Failed, with the trigger's abort message as lastError; the next
        // row is not tried and comes back Kept, so the table stays empty.
        QCOMPARE(db.append({QStringLiteral("плохая")}), HistoryDb::Write::Failed);
        QCOMPARE(db.lastError(), QStringLiteral("refused"));
        QCOMPARE(db.append({QStringLiteral("хорошая")}), HistoryDb::Write::Kept);
        QVERIFY(rows(db, "Log").isEmpty());
        QCOMPARE(db.connection()->exec("DROP TRIGGER refuse;"), 0);
        // With the trigger gone, one retry writes both kept rows, oldest first.
        QCOMPARE(db.retry(), HistoryDb::Write::Written);
        const QStringList stored = rows(db, "Log");
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored.at(0).endsWith(QStringLiteral("|плохая")));
        QVERIFY(stored.at(1).endsWith(QStringLiteral("|хорошая")));
    }

    // A retry writes the oldest kept row first: the rows before one the file still
    // refuses go in, once each, and the rest wait behind it.
    void retryWritesTheOldestFirst()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        HistoryDb db(HistoryDb::eventLog);
        QVERIFY(db.open());
        // This trigger refuses every insert.
        QCOMPARE(db.connection()->exec("CREATE TRIGGER refuse BEFORE INSERT ON Log "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                 0);
        const QStringList texts{QStringLiteral("первая"), QStringLiteral("вторая"), QStringLiteral("третья")};
        QCOMPARE(db.append({texts.at(0)}), HistoryDb::Write::Failed);
        QCOMPARE(db.append({texts.at(1)}), HistoryDb::Write::Kept);
        QCOMPARE(db.append({texts.at(2)}), HistoryDb::Write::Kept);
        // It is swapped for one that refuses only the second text, so a retry can write the first
        // row and then stop.
        QCOMPARE(db.connection()->exec("DROP TRIGGER refuse; CREATE TRIGGER refuse BEFORE INSERT ON Log "
                                       "WHEN NEW.log_str = 'вторая' BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                 0);
        // First retry: the first row goes in, the second is refused again, so two rows stay kept
        // and the call returns Kept.
        QCOMPARE(db.retry(), HistoryDb::Write::Kept);
        QCOMPARE(db.keptCount(), 2);
        // A second retry stops at the same row and must not write the first again: the table still
        // holds one row.
        QCOMPARE(db.retry(), HistoryDb::Write::Kept);
        QCOMPARE(rows(db, "Log").size(), 1);
        QCOMPARE(db.connection()->exec("DROP TRIGGER refuse;"), 0);
        QCOMPARE(db.retry(), HistoryDb::Write::Written);
        QStringList stored;
        for (const QString &row : rows(db, "Log"))
            stored << row.section(QLatin1Char('|'), 2);
        QCOMPARE(stored, texts);
    }

    // A table that could not be created: the file is open, the opening fails, and the
    // rows are kept until a retry finds a file that works.
    void tableMissing()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        const QString path = databaseFolder() + QStringLiteral("/data.db");
        QFile notADatabase(path);
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        // 4096 bytes of one letter are not an SQLite database: the connection opens, but the table
        // cannot be made, so open() fails while isOpen is true.
        notADatabase.write(QByteArray(4096, 'x'));
        notADatabase.close();
        HistoryDb db(HistoryDb::weightHistory);
        QVERIFY(!db.open());
        QVERIFY(db.connection() && db.connection()->isOpen);
        QCOMPARE(db.append({QStringLiteral("дозатор 1"), QStringLiteral("1")}), HistoryDb::Write::Kept);
        // A retry against the same file still keeps the row; once the file is removed, the next
        // retry finds a working file and writes it.
        QCOMPARE(db.retry(), HistoryDb::Write::Kept);
        QVERIFY(QFile::remove(path));
        QCOMPARE(db.retry(), HistoryDb::Write::Written);
        QCOMPARE(rows(db, "Task").size(), 1);
    }

    // However the file fails, its rows are kept in order and written once each when it
    // works again; the failure is reported by the first row only (or by the opening).
    void failureKeepsRowsInOrder_data()
    {
        // atOpening chooses whether the fault is made before open() or after a row has been
        // written.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("atOpening"); // the fault is there before the file opens
        QTest::newRow("refused by a trigger") << int(DatabaseFault::Refused) << false;
        QTest::newRow("locked by a reader") << int(DatabaseFault::Locked) << false;
        QTest::newRow("read-only file") << int(DatabaseFault::ReadOnlyFile) << true;
        QTest::newRow("read-only folder") << int(DatabaseFault::ReadOnlyFolder) << false;
        QTest::newRow("directory in its place") << int(DatabaseFault::Directory) << true;
        QTest::newRow("not a database") << int(DatabaseFault::NotADatabase) << true;
        QTest::newRow("full file system") << int(DatabaseFault::FullFileSystem) << false;
    }
    void failureKeepsRowsInOrder()
    {
        QFETCH(int, fault);
        QFETCH(bool, atOpening);
        TestPrefix prefix;
        platform::ensureSystemDrive();
        const QString path = databaseFolder() + QStringLiteral("/log.db");
        // A read-only file needs an existing database, so one is made and closed before the fault
        // is made.
        if (fault == DatabaseFault::ReadOnlyFile) {
            HistoryDb made(HistoryDb::eventLog);
            QVERIFY(made.open());
        }
        FileModesBind modesBind;
        DatabaseFault broken(DatabaseFault::Kind(fault), "Log");

        HistoryDb db(HistoryDb::eventLog);
        // With the fault made first, open() fails and even the first row is Kept; otherwise a good
        // row goes in, the fault is made, and the first row after it is the one that reports
        // Failed.
        if (atOpening) {
            QVERIFY(broken.make(path));
            QVERIFY(!db.open());
            QCOMPARE(db.append({QStringLiteral("первая")}), HistoryDb::Write::Kept);
        } else {
            QVERIFY(db.open());
            QCOMPARE(db.append({QStringLiteral("до")}), HistoryDb::Write::Written);
            QVERIFY(broken.make(path));
            QCOMPARE(db.append({QStringLiteral("первая")}), HistoryDb::Write::Failed);
            QVERIFY(!db.lastError().isEmpty());
            // A reader's held lock shows up as SQLite's own "database is locked" message.
            if (fault == DatabaseFault::Locked)
                QCOMPARE(db.lastError(), QStringLiteral("database is locked"));
        }
        QVERIFY(db.failing());
        // Rows after the failure come back Kept without another report, and a retry while the file
        // is still broken keeps them too, so three rows wait.
        QCOMPARE(db.append({QStringLiteral("вторая")}), HistoryDb::Write::Kept);
        QCOMPARE(db.retry(), HistoryDb::Write::Kept);
        QCOMPARE(db.append({QStringLiteral("третья")}), HistoryDb::Write::Kept);
        QCOMPARE(db.keptCount(), 3);

        QVERIFY(broken.repair());
        // After the repair one retry writes all three, clears failing() and empties the kept rows;
        // a retry with nothing kept still returns Written.
        QCOMPARE(db.retry(), HistoryDb::Write::Written);
        QVERIFY(!db.failing());
        QCOMPARE(db.keptCount(), 0);
        QCOMPARE(db.retry(), HistoryDb::Write::Written);
        QCOMPARE(db.append({QStringLiteral("после")}), HistoryDb::Write::Written);
        QStringList texts;
        for (const QString &row : rows(db, "Log"))
            texts << row.section(QLatin1Char('|'), 2);
        QStringList expected{QStringLiteral("первая"), QStringLiteral("вторая"), QStringLiteral("третья"),
                             QStringLiteral("после")};
        // The row written before a late fault comes first.
        if (!atOpening)
            expected.prepend(QStringLiteral("до"));
        QCOMPARE(texts, expected);
    }

    // A reader's lock shorter than the lock wait costs the write nothing but the wait.
    void shortLockIsWaitedOut()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        HistoryDb db(HistoryDb::eventLog);
        QVERIFY(db.open());
        const std::string file = db.connection()->fileName;
        // The promise holds the test back until the reader thread is inside its read transaction,
        // so the append really meets the lock.
        std::promise<bool> locked;
        std::future<bool> lockTaken = locked.get_future();
        std::thread reader([&file, &locked] {
            SqliteDb other(file);
            locked.set_value(other.exec("BEGIN; SELECT count(*) FROM Log;") == 0);
            // The lock lasts a quarter of SqliteDb::LockWaitMs, so the writer's lock wait outlasts
            // it and the insert goes through.
            std::this_thread::sleep_for(std::chrono::milliseconds(SqliteDb::LockWaitMs / 4));
            other.exec("COMMIT;");
        });
        QVERIFY(lockTaken.get());
        const HistoryDb::Write written = db.append({QStringLiteral("строка")});
        // Joined before the checks, so the thread has ended even when a check returns early.
        reader.join();
        QCOMPARE(written, HistoryDb::Write::Written);
        QCOMPARE(rows(db, "Log").size(), 1);
    }

    // Rows kept when the panel closes are written then, if the file works by now.
    void keptRowsWrittenOnClosing()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        const std::string file = QString(databaseFolder() + QStringLiteral("/log.db")).toStdString();
        {
            // The append fails while the other connection's transaction is open; COMMIT ends it
            // before db goes out of scope, so the closing finds a file that works.
            HistoryDb db(HistoryDb::eventLog);
            QVERIFY(db.open());
            SqliteDb other(file);
            QCOMPARE(other.exec("BEGIN; SELECT count(*) FROM Log;"), 0);
            QCOMPARE(db.append({QStringLiteral("последняя")}), HistoryDb::Write::Failed);
            QCOMPARE(other.exec("COMMIT;"), 0);
        }
        // Read after the scope ends, so the row found here was written when db closed.
        SqliteDb reader(file);
        QCOMPARE(reader.exec("SELECT log_str FROM Log;"), 0);
        QCOMPARE(reader.cells, std::vector<std::string>{QStringLiteral("последняя").toStdString()});
    }

    // Each doser's shift total is kept with the row that reached it, in the same
    // transaction, and read back by the next opening.
    void shiftTotalKeptWithItsRow()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        const QString first = QStringLiteral("дозатор 1");
        const QString second = QStringLiteral("дозатор 2");
        {
            // WeightHistoryDb keeps a shift total for each doser name beside the Task rows.
            WeightHistoryDb db;
            QVERIFY(db.open());
            // No total is recorded for a name before one is kept.
            QCOMPARE(db.recordedShiftTotal(first), std::nullopt);
            QCOMPARE(db.appendRise(first, QStringLiteral("1.5"), 1500), HistoryDb::Write::Written);
            // keepShiftTotal stores a total without a Task row: the second doser's 0 and then 70
            // leave only the first doser's single row.
            QCOMPARE(db.keepShiftTotal(second, 0), HistoryDb::Write::Written);
            QCOMPARE(db.keepShiftTotal(second, 70), HistoryDb::Write::Written);
            const QStringList stored = rows(db, "Task");
            QCOMPARE(stored.size(), 1);
            QVERIFY(stored.first().endsWith(QStringLiteral("|") + first + QStringLiteral("|1.5")));
        }
        WeightHistoryDb db;
        QVERIFY(db.open());
        // A new opening reads the totals back: 1500 from the row that reached it, and 70, the
        // later of the second doser's two totals.
        QCOMPARE(db.recordedShiftTotal(first), std::optional<double>(1500));
        QCOMPARE(db.recordedShiftTotal(second), std::optional<double>(70));
        QCOMPARE(rows(db, "Task").size(), 1);

        // A row the file refuses takes its total with it: the kept total stays as it was.
        SqliteDb other(db.connection()->fileName);
        QCOMPARE(other.exec("CREATE TRIGGER refuse BEFORE INSERT ON Task BEGIN SELECT RAISE(ABORT, 'refused'); END;"), 0);
        // The refused row keeps its total 3500 with it: the recorded total stays 1500 until the
        // retry writes the row and the total together.
        QCOMPARE(db.appendRise(first, QStringLiteral("2"), 3500), HistoryDb::Write::Failed);
        QCOMPARE(db.recordedShiftTotal(first), std::optional<double>(1500));
        QCOMPARE(other.exec("DROP TRIGGER refuse;"), 0);
        QCOMPARE(db.retry(), HistoryDb::Write::Written);
        QCOMPARE(db.recordedShiftTotal(first), std::optional<double>(3500));
        QCOMPARE(rows(db, "Task").size(), 2);
    }

    void texts_data()
    {
        QTest::addColumn<double>("kilograms");
        QTest::addColumn<QString>("text");
        QTest::newRow("grams") << 987.654 << QStringLiteral("987.654");
        QTest::newRow("tonnes") << 2500.0 << QStringLiteral("2500");
        QTest::newRow("fraction") << 0.25 << QStringLiteral("0.25");
        QTest::newRow("six digits") << 12.3456789 << QStringLiteral("12.3457");
        // Weights are written with six significant digits and switch to exponent form for very
        // large or small values: 12.3456789 gives 12.3457, 1.5e6 gives 1.5e+06.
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
        // Date and time are zero-padded, with dots in the date and colons in the time.
        QCOMPARE(dateText(moment), QStringLiteral("2024.03.05"));
        QCOMPARE(timeText(moment), QStringLiteral("07:04:09"));
    }
};

// QTEST_MAIN supplies main() and runs each private slot; the moc include is needed because the
// QObject class is declared in this .cpp.
QTEST_MAIN(TestHistoryDb)
#include "tst_historydb.moc"
