/*
 * Exercises SqliteDb and SqliteQuery against real database files in a fresh temporary folder. Each
 * test opens a connection on a path in that folder, runs SQL text through exec, then checks the
 * return code, the result fields (columns, cells, nRow, nColumn, rc, lastError) and the file on
 * disk. init makes the folder before every test and cleanup removes it, so files such as t.db do
 * not carry over between tests. filledDb builds the three-row table most tests start from. Some
 * tests open a second connection on the same file, to see what the first committed or is holding
 * locked.
 */
#include "sqlitedb.h"

#include "filefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

using Strings = std::vector<std::string>;
// Registers the vector with Qt's meta-type system, so QTest::addColumn<Strings> and QFETCH can
// carry it as row data, as boundValues_countMismatchFails does.
Q_DECLARE_METATYPE(Strings)

namespace {

// SqliteDb takes paths and SQL as UTF-8 bytes, and cells are compared as std::string, so Cyrillic
// values must pass through the same encoding on both sides of a comparison.
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// Each private slot runs as one test, with init before it and cleanup after it; a slot ending in
// _data feeds rows to the slot of the same name without that suffix.
class TestSqliteDb : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void open_missingFileIsCreated();
    void query_givesNamedColumnsAndRowMajorCells();
    void statementWithoutRows_givesEmptyResult_data();
    void statementWithoutRows_givesEmptyResult();
    void failure_reportsEngineTextAndReplacesResult();
    void failedOpen_runsNothing();
    void failureInsideTransactionText_rollsBack_data();
    void failureInsideTransactionText_rollsBack();
    void boundValues_comeBackUnchanged_data();
    void boundValues_comeBackUnchanged();
    void boundValues_takePlaceholdersInOrderAcrossStatements();
    void boundValues_countMismatchFails_data();
    void boundValues_countMismatchFails();
    void newFile_takesTheModeAsked_data();
    void newFile_takesTheModeAsked();
    void otherConnectionsLock_isWaitedForThenBusy();
    void readOnlyFile_opensForReadingOnly();

private:
    // Only valid between init and cleanup, because dir is null outside them.
    std::string path(const char *name) const { return utf8(dir->filePath(QLatin1String(name))); }
    // A connection holding table t(a INTEGER, b TEXT) with three rows.
    std::unique_ptr<SqliteDb> filledDb();

    // Replaced in init and reset in cleanup; a QTemporaryDir removes its folder and contents when
    // destroyed.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestSqliteDb::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // If the folder could not be made, the test stops here, before any path is built from it.
    QVERIFY(dir->isValid());
}

void TestSqliteDb::cleanup()
{
    dir.reset();
}

// All four statements go through one exec call, so a failure part way leaves the table partly
// built. The failure only warns, so the test fails on its own checks and the log shows the
// engine's text. It always writes t.db, so other connections can open path("t.db").
std::unique_ptr<SqliteDb> TestSqliteDb::filledDb()
{
    auto db = std::make_unique<SqliteDb>(path("t.db"));
    if (db->exec("CREATE TABLE t(a INTEGER, b TEXT);"
                 "INSERT INTO t VALUES(1, 'один');"
                 "INSERT INTO t VALUES(2, NULL);"
                 "INSERT INTO t VALUES(3, 'три');")
        != SQLITE_OK)
        qWarning("fixture: %s", db->lastError.c_str());
    return db;
}

void TestSqliteDb::open_missingFileIsCreated()
{
    const QString file = dir->filePath(QStringLiteral("new.db"));
    // The folder is fresh, so the file cannot exist before the open.
    QVERIFY(!QFile::exists(file));
    SqliteDb db(utf8(file));
    QVERIFY(db.isOpen);
    QCOMPARE(db.rc, SQLITE_OK);
    QCOMPARE(db.fileName, utf8(file));
    QVERIFY(QFile::exists(file));
}

// Columns follow the SELECT list (b before a), not the table. Cells are stored row after row, so
// the cell at row r and column c is cells[r * nColumn + c].
void TestSqliteDb::query_givesNamedColumnsAndRowMajorCells()
{
    auto db = filledDb();
    QCOMPARE(db->exec("SELECT b, a FROM t ORDER BY a"), SQLITE_OK);
    QCOMPARE(db->nColumn, 2);
    QCOMPARE(db->nRow, 3);
    QCOMPARE(db->columns, (Strings{"b", "a"}));
    // The NULL cell keeps its place as an empty text, so row-major indexing holds.
    QCOMPARE(db->cells, (Strings{utf8(QStringLiteral("один")), "1", "", "2",
                                 utf8(QStringLiteral("три")), "3"}));
    // Row 2, column 1: 2 * 2 + 1 = 5, the sixth cell, which is a of the third row.
    QCOMPARE(db->cells[size_t(2 * db->nColumn + 1)], std::string("3"));
    // After a success lastError holds SQLite's text for SQLITE_OK rather than being empty, so an
    // empty check cannot tell success from failure.
    QCOMPARE(db->lastError, std::string("not an error"));
}

// Each row is a statement that succeeds but produces no rows.
void TestSqliteDb::statementWithoutRows_givesEmptyResult_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("insert") << QStringLiteral("INSERT INTO t VALUES(4, 'x')");
    QTest::newRow("no match") << QStringLiteral("SELECT a, b FROM t WHERE a > 100");
    QTest::newRow("definition") << QStringLiteral("CREATE TABLE u(x)");
}

void TestSqliteDb::statementWithoutRows_givesEmptyResult()
{
    QFETCH(QString, sql);
    auto db = filledDb();
    // The earlier result is filled first, so the checks below show that a row-less statement
    // clears it rather than leaving it in place.
    QCOMPARE(db->exec("SELECT * FROM t"), SQLITE_OK);
    QCOMPARE(db->exec(utf8(sql)), SQLITE_OK);
    QCOMPARE(db->nRow, 0);
    QCOMPARE(db->nColumn, 0);
    QVERIFY(db->columns.empty());
    QVERIFY(db->cells.empty());
}

void TestSqliteDb::failure_reportsEngineTextAndReplacesResult()
{
    auto db = filledDb();
    QCOMPARE(db->exec("SELECT * FROM t"), SQLITE_OK);
    // A misspelled keyword gives SQLITE_ERROR, which is also kept in rc, and clears the previous
    // result.
    QCOMPARE(db->exec("SELCT * FROM t"), SQLITE_ERROR);
    QCOMPARE(db->rc, SQLITE_ERROR);
    QCOMPARE(db->nRow, 0);
    QCOMPARE(db->nColumn, 0);
    QVERIFY(db->columns.empty());
    QVERIFY(db->cells.empty());
    // Only a fragment is matched, because the wording comes from SQLite; the full text is printed
    // if the check fails.
    QVERIFY2(db->lastError.find("syntax error") != std::string::npos, db->lastError.c_str());

    // The same failure reporting applies when an empty list of values is passed.
    QVERIFY(db->exec("SELECT * FROM missing", {}) != SQLITE_OK);
    QVERIFY2(db->lastError.find("no such table: missing") != std::string::npos,
             db->lastError.c_str());
}

void TestSqliteDb::failedOpen_runsNothing()
{
    // The parent folder does not exist, so the open fails.
    const std::string file = path("no-such-folder/x.db");
    SqliteDb db(file);
    QVERIFY(!db.isOpen);
    QVERIFY(db.rc != SQLITE_OK);
    QCOMPARE(db.db, nullptr);
    // After a failed open exec returns 1 (SQLITE_ERROR's value) with or without values, and leaves
    // lastError and the result fields untouched.
    QCOMPARE(db.exec("CREATE TABLE t(a)"), 1);
    QCOMPARE(db.exec("SELECT ?", {"1"}), 1);
    QVERIFY(db.lastError.empty());
    QVERIFY(db.columns.empty() && db.cells.empty());
    QCOMPARE(db.nRow, 0);
    // fileName keeps the path even though the open failed.
    QCOMPARE(db.fileName, file);

    // The lean connection fails as cleanly: no statement reaches a released handle.
    SqliteQuery query(file);
    QCOMPARE(query.db, nullptr);
    QVERIFY(query.exec("SELECT 1") != SQLITE_OK);
    QVERIFY(query.cells.empty());
    // Neither class creates the missing folder or the file.
    QVERIFY(!QFile::exists(QString::fromStdString(file)));
}

void TestSqliteDb::failureInsideTransactionText_rollsBack_data()
{
    QTest::addColumn<bool>("bound");
    QTest::newRow("plain text") << false;
    QTest::newRow("bound values") << true;
}

void TestSqliteDb::failureInsideTransactionText_rollsBack()
{
    QFETCH(bool, bound);
    auto db = filledDb();
    // Both forms put BEGIN, a good insert and a failing insert into one text; in the bound form
    // the two values fill the first insert's placeholders.
    const int code = bound
        ? db->exec("BEGIN; INSERT INTO t VALUES(?, ?); INSERT INTO missing VALUES(1); COMMIT;",
                   {"10", "x"})
        : db->exec("BEGIN; INSERT INTO t VALUES(10, 'x'); INSERT INTO missing VALUES(1); COMMIT;");
    QVERIFY(code != SQLITE_OK);
    QVERIFY2(db->lastError.find("no such table") != std::string::npos, db->lastError.c_str());
    // sqlite3_get_autocommit returns nonzero only outside an explicit transaction, so the failed
    // text left no BEGIN open.
    QVERIFY(sqlite3_get_autocommit(db->db));

    // The half-done insert is gone, and the connection is not stuck in a transaction:
    // what it writes next is visible to another connection at once.
    QCOMPARE(db->exec("INSERT INTO t VALUES(11, 'y')"), SQLITE_OK);
    // A separate connection sees only row 11, which means row 10 was undone and 11 was committed
    // at once.
    SqliteDb other(path("t.db"));
    QCOMPARE(other.exec("SELECT a FROM t WHERE a >= 10"), SQLITE_OK);
    QCOMPARE(other.cells, Strings{"11"});
}

void TestSqliteDb::boundValues_comeBackUnchanged_data()
{
    QTest::addColumn<QString>("value");
    // Values that would alter SQL if pasted into the text, plus Cyrillic, printf-style directives,
    // a question mark and a null QString, must all round-trip through placeholders.
    QTest::newRow("quotes") << QStringLiteral("O'Brien said \"hi\" ''");
    QTest::newRow("semicolons") << QStringLiteral("x'); DROP TABLE t; --");
    QTest::newRow("cyrillic") << QStringLiteral("дозатор №1: установлена масса дозы");
    QTest::newRow("format") << QStringLiteral("%Q %s %d ?");
    // A null QString becomes an empty std::string. The query below finds it with b = ?, so it is
    // stored as empty text, not NULL.
    QTest::newRow("empty") << QString();
}

void TestSqliteDb::boundValues_comeBackUnchanged()
{
    QFETCH(QString, value);
    auto db = filledDb();
    QCOMPARE(db->exec("INSERT INTO t VALUES(42, ?)", {utf8(value)}), SQLITE_OK);
    // Searching with the same bound value finds exactly one row, so the stored text equals the
    // input.
    QCOMPARE(db->exec("SELECT a, b FROM t WHERE b = ?", {utf8(value)}), SQLITE_OK);
    QCOMPARE(db->nRow, 1);
    QCOMPARE(db->cells, (Strings{"42", utf8(value)}));
    QCOMPARE(QString::fromStdString(db->cells[1]), value);
    // Four rows, the fixture's three plus this one, so the semicolon value ran none of the
    // statements it spells.
    QCOMPARE(db->exec("SELECT count(*) FROM t"), SQLITE_OK);
    QCOMPARE(db->cells, Strings{"4"});
}

void TestSqliteDb::boundValues_takePlaceholdersInOrderAcrossStatements()
{
    auto db = filledDb();
    // Placeholders are counted across the whole text and take values in the order the ? marks
    // appear: 2 + 2 + 1 = 5 values for three statements.
    QCOMPARE(db->exec("BEGIN; INSERT INTO t VALUES(?, ?); INSERT INTO t VALUES(?, ?); COMMIT;"
                      " SELECT b FROM t WHERE a >= ? ORDER BY a;",
                      {"20", "first", "21", "second", "20"}),
             SQLITE_OK);
    // The fields hold the rows of the final SELECT.
    QCOMPARE(db->columns, Strings{"b"});
    QCOMPARE(db->cells, (Strings{"first", "second"}));
}

void TestSqliteDb::boundValues_countMismatchFails_data()
{
    QTest::addColumn<Strings>("values");
    // One value for two placeholders.
    QTest::newRow("too few") << Strings{"30"};
    // The surplus shows only after the statement ran; its transaction is rolled back.
    QTest::newRow("too many") << Strings{"30", "a", "extra"};
}

void TestSqliteDb::boundValues_countMismatchFails()
{
    QFETCH(Strings, values);
    auto db = filledDb();
    // Too few and too many both give SQLITE_RANGE.
    QCOMPARE(db->exec("BEGIN; INSERT INTO t VALUES(?, ?);", values), SQLITE_RANGE);
    QVERIFY(!db->lastError.empty());
    // In both cases the text's BEGIN must not be left open.
    QVERIFY(sqlite3_get_autocommit(db->db));
    QCOMPARE(db->exec("SELECT count(*) FROM t WHERE a = 30"), SQLITE_OK);
    // No row with a = 30 remains, so the insert that already ran in the too-many case was undone.
    QCOMPARE(db->cells, Strings{"0"});
}

void TestSqliteDb::newFile_takesTheModeAsked_data()
{
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t processMask = umask(0);
    umask(processMask);
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("mode");
    // The default mode is 0666 with the mask's bits cleared, for example 0666 & ~022 = 0644.
    QTest::newRow("process mode") << false << false << int(0666 & ~processMask);
    QTest::newRow("owner only") << true << false << 0600;
    // A file that is there keeps the mode it has.
    QTest::newRow("owner only, existing") << true << true << 0640;
}

void TestSqliteDb::newFile_takesTheModeAsked()
{
    QFETCH(bool, ownerOnly);
    QFETCH(bool, existing);
    QFETCH(int, mode);
    const std::string file = path("m.db");
    // The existing case first creates an empty file with mode 0640, so an owner-only open must
    // leave it at 0640 rather than 0600.
    if (existing) {
        QFile made(QString::fromStdString(file));
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QCOMPARE(chmod(file.c_str(), 0640), 0);
    }
    SqliteDb db(file, ownerOnly ? SqliteDb::NewFile::OwnerOnly : SqliteDb::NewFile::ProcessMode);
    QVERIFY(db.isOpen);
    // Content is written before the mode is read.
    QCOMPARE(db.exec("CREATE TABLE t(a); INSERT INTO t VALUES(1);"), SQLITE_OK);
    struct stat info = {};
    QCOMPARE(stat(file.c_str(), &info), 0);
    // 0777 keeps only the permission bits and drops the file-type bits of st_mode.
    QCOMPARE(int(info.st_mode & 0777), mode);
}

// Another connection's read transaction holds the file: a write waits for it a
// bounded time (and goes through when it ends within that time), then fails busy.
void TestSqliteDb::otherConnectionsLock_isWaitedForThenBusy()
{
    auto db = filledDb();
    SqliteDb reader(path("t.db"));
    // The reader leaves its transaction open after the SELECT, so it keeps holding the file.
    QCOMPARE(reader.exec("BEGIN; SELECT count(*) FROM t;"), SQLITE_OK);
    // The write waits the default time and then gives SQLITE_BUSY with SQLite's text for it.
    QCOMPARE(db->exec("INSERT INTO t VALUES(4, 'x')"), SQLITE_BUSY);
    QCOMPARE(db->lastError, std::string("database is locked"));
    // With a wait of 0 the busy result comes without waiting.
    db->setLockWait(0);
    QCOMPARE(db->exec("INSERT INTO t VALUES(4, 'x')"), SQLITE_BUSY);
    QCOMPARE(reader.exec("COMMIT;"), SQLITE_OK);
    // Once the reader commits, the same insert goes through.
    QCOMPARE(db->exec("INSERT INTO t VALUES(4, 'x')"), SQLITE_OK);

    // A new connection waits: a lock released within the wait costs only the wait.
    SqliteDb writer(path("t.db"));
    // The thread reports whether it took its lock, and the main thread writes only after that
    // report, so the write really meets a held lock.
    std::promise<bool> locked;
    std::future<bool> lockTaken = locked.get_future();
    std::thread holder([this, &locked] {
        SqliteDb other(path("t.db"));
        locked.set_value(other.exec("BEGIN; SELECT count(*) FROM t;") == SQLITE_OK);
        // Released early in the wait, so that a stalled thread still lets go in time.
        std::this_thread::sleep_for(std::chrono::milliseconds(SqliteDb::LockWaitMs / 10));
        other.exec("COMMIT;");
    });
    QVERIFY(lockTaken.get());
    const int code = writer.exec("INSERT INTO t VALUES(5, 'y')");
    // The thread is joined before the code is checked, so it has ended whatever the result.
    holder.join();
    QCOMPARE(code, SQLITE_OK);
}

void TestSqliteDb::readOnlyFile_opensForReadingOnly()
{
    { filledDb(); }
    // The owner may only read the file.
    QVERIFY(QFile::setPermissions(dir->filePath(QStringLiteral("t.db")), QFile::ReadOwner));
    FileModesBind modesBind;
    SqliteDb db(path("t.db"));
    QVERIFY(db.isOpen);
    QVERIFY(db.isReadOnly());
    // The write fails, but reads still work on the same connection.
    QVERIFY(db.exec("INSERT INTO t VALUES(4, 'x')") != SQLITE_OK);
    QCOMPARE(db.exec("SELECT count(*) FROM t"), SQLITE_OK);
    // A connection whose open failed does not report read-only.
    QVERIFY(!SqliteDb(path("missing/x.db")).isReadOnly());
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestSqliteDb)
#include "tst_sqlitedb.moc"
