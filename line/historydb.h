#pragma once

#include "sqlitedb.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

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
// the database folder holding one table, to which each write appends one row dated
// by one clock reading, in a transaction of its own. Used by the GUI thread only.
class HistoryDb
{
public:
    struct Kind
    {
        const char *fileName;
        const char *createTable;
        // Inserts one row: id NULL, then the date, the time and the caller's values,
        // all bound.
        const char *insertRow;
        int valueCount; // values a caller gives besides date and time
        QString initFailure;  // start-up box text when the opening fails
        QString writeFailure; // box text of a failed write, before the engine's message
    };
    static const Kind eventLog;      // "log.db", table Log: the event text
    static const Kind weightHistory; // "data.db", table Task: doser name, weight

    explicit HistoryDb(const Kind &kind);

    // Chooses the folder and opens the file there, creating the table when missing.
    // True when the file is open and the table is there. Without a folder, no
    // connection is made.
    bool open();

    enum class Write { Skipped, Written, Failed };
    // Appends one row dated `moment`. Skipped (nothing written, nothing to report)
    // when there is no open connection. A failed row is rolled back, so the next
    // write starts afresh.
    Write append(const QStringList &values, const QDateTime &moment = QDateTime::currentDateTime());

    const Kind &kind() const { return dbKind; }
    // The connection, null until `open` found a folder; the reports read through it.
    SqliteDb *connection() const { return db.get(); }
    // The engine's message after the last statement.
    QString lastError() const;

private:
    const Kind &dbKind;
    std::unique_ptr<SqliteDb> db;
};
