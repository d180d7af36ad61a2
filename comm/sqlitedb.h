#pragma once

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A connection to one SQLite file that runs one SQL text per call and keeps the
// whole result in memory. Texts and paths are UTF-8. A text may hold several
// statements; they run in order and the run stops at the first that fails. A failure
// while a transaction is open rolls it back, so a text such as
// "BEGIN; INSERT ...; COMMIT;" never leaves one open. Used by one thread only.
class SqliteQuery
{
public:
    // Who may read a file that the opening creates: whoever the process's file mode
    // lets (files that other programs read), or its owner only (files holding secrets);
    // or no file is created at all, for a file that someone else makes and may remove.
    // A file that exists keeps its mode; the engine gives its journal the same mode.
    enum class NewFile { ProcessMode, OwnerOnly, NotCreated };

    // How long a statement waits for a lock that another connection holds (a reader of
    // a shared file, say) before it fails with "database is locked". Statements run on
    // the GUI thread, so the wait stays short.
    static constexpr int LockWaitMs = 200;

    // Opens the file for reading and writing, creating it when missing unless
    // `NewFile::NotCreated`. When that fails the connection stays closed (`db` null) and
    // every `exec` returns 1 (the engine's generic error code) without running anything.
    // A file that cannot be written is opened for reading only (see `isReadOnly`).
    explicit SqliteQuery(const std::string &fileName, NewFile newFile = NewFile::ProcessMode);
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery &) = delete;
    SqliteQuery &operator=(const SqliteQuery &) = delete;

    // Runs the text; returns the engine's result code, 0 for success.
    int exec(const std::string &sql);
    // Runs the text with each '?' taking the next of `values` as a bound text
    // parameter, across all statements of the text, so that a value never becomes SQL.
    // A count of values that does not match the placeholders fails with SQLITE_RANGE
    // (when values are left over, the statements before the check have run).
    int exec(const std::string &sql, const std::vector<std::string> &values);

    // The wait for another connection's lock from now on; 0 fails at once.
    void setLockWait(int ms);
    // True when the engine opened the file for reading only (its mode or folder did
    // not let it write); false while the connection is closed.
    bool isReadOnly() const;

    sqlite3 *db = nullptr;
    int rc = 0;      // result code of the open, then of the last statement
    int nRow = 0;    // rows of the last result
    int nColumn = 0; // columns of the last result
    // Column names of the last result, and its cells row after row: row r, column c
    // is cells[r * nColumn + c]. A NULL cell is an empty text. Both stay empty when
    // no row came back or the statement failed.
    std::vector<std::string> columns;
    std::vector<std::string> cells;

protected:
    // The engine's message for the last statement, taken before any roll-back.
    std::string engineMessage;

private:
    bool startRun();
    int finishRun(int code);
    int runStatement(sqlite3_stmt *statement);
    void rollBackOpenTransaction();
};

// The connection that the panel's own databases use: it also says whether the file
// opened, and keeps the file name and the engine's message after each statement.
class SqliteDb : public SqliteQuery
{
public:
    explicit SqliteDb(const std::string &fileName, NewFile newFile = NewFile::ProcessMode);

    // As SqliteQuery's; while the file is not open, also `lastError` stays as it was.
    int exec(const std::string &sql);
    int exec(const std::string &sql, const std::vector<std::string> &values);

    const bool isOpen;
    // The engine's message after the last statement that ran ("not an error" after a
    // success; the failing statement's message after a failure).
    std::string lastError;
    const std::string fileName;

private:
    int keepMessage(int code);
};
