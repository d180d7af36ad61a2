#pragma once

#include "sqlitedb.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The panel's databases lie in one folder: "D:\miscdb\" when that folder exists or
// can be created, else "C:\miscdb\" under the same test. Returns the host path of the
// folder, empty when neither works. Each opening chooses it by itself.
QString databaseFolder();

// The texts that stored rows carry: the local date as "yyyy.MM.dd", the local time
// as "hh:mm:ss", and a weight in kilograms like C's %g with six significant digits.
QString dateText(const QDateTime &moment);
QString timeText(const QDateTime &moment);
QString weightText(double kilograms);

// One of the two history databases, the event log or the weight history: a file in
// the database folder holding its table, to which each write appends one row dated
// by one clock reading, in a transaction of its own.
//
// No row is lost to a file that does not take it (locked by a reader for longer than
// the lock wait, read-only, full, not a database, not there at all): the row is kept,
// and so is every row after it, in order, until `retry` writes them. A transaction
// that fails writes nothing, so no row is written twice. A failure is reported once,
// when it begins; `retry` says when it ends.
//
//   state     append                            retry
//   writing   writes the row; on failure keeps  -
//             it, and the failure begins
//   failing   keeps the row behind the others   opens the file again where it is not
//                                               usable, then writes the kept rows;
//                                               once all are in, writing goes on
//
// Used by the GUI thread only.
class HistoryDb
{
public:
    struct Kind
    {
        const char *fileName;
        // Creates the kind's tables where they are missing.
        const char *createTables;
        // Inserts one row: id NULL, then the date, the time and the caller's values,
        // all bound.
        const char *insertRow;
        int valueCount; // values a caller gives besides date and time
        QString initFailure;  // start-up box text when the opening fails
        QString writeFailure; // box text of a failed write, before the engine's message
        QString writeResumed; // box text when the file takes rows again
    };
    static const Kind eventLog;      // "log.db", table Log: the event text
    static const Kind weightHistory; // "data.db", table Task: doser name, weight

    explicit HistoryDb(const Kind &kind);
    // Tries once more to write what is kept, so that a file that works by now loses
    // nothing when the panel closes.
    ~HistoryDb();
    HistoryDb(const HistoryDb &) = delete;
    HistoryDb &operator=(const HistoryDb &) = delete;

    // Chooses the folder and opens the file there, creating the tables when missing.
    // True when the file is open for writing and the tables are there; else the
    // failure has begun and `retry` opens the file again. Without a folder, no
    // connection is made.
    bool open();

    enum class Write {
        Written, // the row is in the file, after every row kept before it
        Failed,  // kept: the file refused it, and the failure begins with this row
        Kept,    // kept behind the rows of a failure that has already begun
    };
    // Appends one row dated `moment`.
    Write append(const QStringList &values, const QDateTime &moment = QDateTime::currentDateTime());

    // While failing: opens the file again where it did not open for writing or its
    // tables are missing, then writes the kept rows without waiting for a lock (the
    // next retry comes soon): the oldest alone first, so that a retry on a file that
    // still fails costs one row however many wait. Written when the failure is over,
    // Kept while it lasts.
    Write retry();
    bool failing() const { return isFailing; }
    // The writes kept, one a row (with what goes with it).
    int keptCount() const { return int(kept.size()); }

    const Kind &kind() const { return dbKind; }
    // The connection, null until an opening found a folder; the reports read through
    // it. Once `open` returned true it stays the same connection for good.
    SqliteDb *connection() const { return db.get(); }
    // The engine's message after the last statement.
    QString lastError() const;

protected:
    // One statement of a write with its bound values.
    struct Statement
    {
        const char *sql;
        std::vector<std::string> values;
    };
    // Keeps the statements of one write behind those kept before, then writes them all
    // unless a failure is under way.
    Write write(std::vector<Statement> statements);
    // True when the tables are there on a connection that may write.
    bool usable() const { return isUsable; }

private:
    bool openFile();
    // Writes the oldest `count` kept writes (all of them by default) in one transaction.
    bool writeKept(int lockWaitMs, size_t count = SIZE_MAX);

    const Kind &dbKind;
    std::unique_ptr<SqliteDb> db;
    std::deque<std::vector<Statement>> kept;
    bool isUsable = false;
    bool isFailing = false;
};

// The weight history also keeps each doser's shift total as of its last row (table
// ShiftTotal), written in the same transaction as that row, so that after an outage
// or a restart the weight the doser unloaded meanwhile still comes as one row. Used by
// the GUI thread only.
class WeightHistoryDb : public HistoryDb
{
public:
    WeightHistoryDb();

    // Appends the doser's row and keeps `shiftTotal` (raw weight steps, as the
    // controller counts them) as the total the row brought the history up to.
    Write appendRise(const QString &doserName, const QString &weight, double shiftTotal,
                     const QDateTime &moment = QDateTime::currentDateTime());
    // Keeps a new total without a row: the first one known, or one after a shift reset.
    Write keepShiftTotal(const QString &doserName, double shiftTotal);
    // The doser's total as the file holds it; none when the file holds none or cannot
    // be read.
    std::optional<double> recordedShiftTotal(const QString &doserName) const;
};
