/*
 * Keeps two SQLite history files, an event log and a weight history, and queues every write so
 * that writes which fail wait instead of being dropped. Each write is pushed onto `kept`, and
 * writeKept sends the queued statements in one transaction, removing them only on commit. After a
 * failure, write only queues until retry reopens the file if needed and flushes the queue. The
 * destructor gives the queue a last try.
 */
#include "historydb.h"

#include "drivemap.h"

#include <algorithm>
#include <string>
#include <vector>

QString databaseFolder()
{
    // D: is tried before C:; the first folder for which makePath succeeds is used, mapped by the
    // platform. Empty when neither works, which makes openFile fail.
    for (const QString &folder : {QStringLiteral("D:\\miscdb\\"), QStringLiteral("C:\\miscdb\\")}) {
        if (platform::makePath(folder))
            return platform::mapPath(folder);
    }
    return QString();
}

QString dateText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy.MM.dd"));
}

QString timeText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("hh:mm:ss"));
}

QString weightText(double kilograms)
{
    // Six significant digits: 0.12345 kg is written as 0.12345, and 1234567 kg as 1.23457e+06.
    return QString::number(kilograms, 'g', 6);
}

const HistoryDb::Kind HistoryDb::eventLog{
    "log.db",
    "CREATE TABLE IF NOT EXISTS Log (id INTEGER PRIMARY KEY, date TEXT, time TEXT, log_str TEXT);",
    "INSERT INTO Log (id, date, time, log_str) VALUES (NULL, ?, ?, ?);",
    1,
    QStringLiteral("Ошибка инициализации базы данных событий"),
    QStringLiteral("Ошибка записи в базу данных событий: \n"),
    QStringLiteral("Запись в базу данных событий возобновлена, отложенные записи сохранены"),
};

const HistoryDb::Kind HistoryDb::weightHistory{
    "data.db",
    "CREATE TABLE IF NOT EXISTS Task (id INTEGER PRIMARY KEY, date TEXT, time TEXT, doser_name TEXT, "
    "uploaded_weight TEXT); "
    "CREATE TABLE IF NOT EXISTS ShiftTotal (doser_name TEXT PRIMARY KEY, shift_total REAL);",
    "INSERT INTO Task (id, date, time, doser_name, uploaded_weight) VALUES (NULL, ?, ?, ?, ?);",
    2,
    QStringLiteral("Ошибка инициализации базы данных истории веса"),
    QStringLiteral("Ошибка записи в базу данных истории веса: \n"),
    QStringLiteral("Запись в базу данных истории веса возобновлена, отложенные записи сохранены"),
};

HistoryDb::HistoryDb(const Kind &kind) : dbKind(kind) {}

HistoryDb::~HistoryDb()
{
    // Queued writes get a last try, opening the file first when the connection is not usable.
    if (!kept.empty() && (isUsable || openFile()))
        writeKept(SqliteDb::LockWaitMs);
}

bool HistoryDb::open()
{
    isFailing = !openFile();
    return !isFailing;
}

bool HistoryDb::openFile()
{
    const QString folder = databaseFolder();
    if (folder.isEmpty())
        return false;
    const QString path = folder + QLatin1Char('/') + QLatin1String(dbKind.fileName);
    db = std::make_unique<SqliteDb>(path.toUtf8().toStdString());
    // A file the engine could open for reading only stays so however its mode changes:
    // only a new connection can write to it.
    isUsable = db->isOpen && !db->isReadOnly() && db->exec(dbKind.createTables) == 0;
    return isUsable;
}

HistoryDb::Write HistoryDb::append(const QStringList &values, const QDateTime &moment)
{
    Q_ASSERT(values.size() == dbKind.valueCount);
    // Date and time are bound before the values, matching the insert's placeholders: three for the
    // event log, four for the weight history.
    std::vector<std::string> bound{dateText(moment).toStdString(), timeText(moment).toStdString()};
    for (const QString &value : values)
        bound.push_back(value.toStdString());
    return write({{dbKind.insertRow, std::move(bound)}});
}

HistoryDb::Write HistoryDb::write(std::vector<Statement> statements)
{
    kept.push_back(std::move(statements));
    // While failing, the row waits for the next retry behind the others.
    if (isFailing)
        return Write::Kept;
    // The whole queue is flushed, not only this write, so earlier kept writes go in first.
    if (writeKept(SqliteDb::LockWaitMs))
        return Write::Written;
    // Failed is returned once; later writes return Kept until retry succeeds.
    isFailing = true;
    return Write::Failed;
}

HistoryDb::Write HistoryDb::retry()
{
    if (!isFailing)
        return Write::Written;
    // A connection that reports or readers use is never replaced: `open` gave it out
    // only when it was usable, and a usable connection stays.
    if (!isUsable && !openFile())
        return Write::Kept;
    // With no lock wait, the oldest write is sent alone before the rest. If it commits, it leaves
    // the queue even when the rest then fail.
    if (!writeKept(0, 1) || !writeKept(0))
        return Write::Kept;
    isFailing = false;
    return Write::Written;
}

// The writes in one transaction: they go in together or not at all, so a row is never
// written twice nor lost to a half-done write.
bool HistoryDb::writeKept(int lockWaitMs, size_t count)
{
    count = std::min(count, kept.size());
    if (count == 0)
        return true;
    if (!db || !isUsable)
        return false;
    // All statements go in one SQL text, with their values bound in the order their placeholders
    // appear.
    std::string sql = "BEGIN TRANSACTION; ";
    std::vector<std::string> bound;
    for (size_t i = 0; i < count; ++i) {
        for (const Statement &statement : kept[i]) {
            sql += statement.sql;
            sql += ' ';
            bound.insert(bound.end(), statement.values.begin(), statement.values.end());
        }
    }
    sql += "COMMIT;";
    // The lock wait applies to this exec only and is put back to the default whatever the result.
    db->setLockWait(lockWaitMs);
    const int code = db->exec(sql, bound);
    db->setLockWait(SqliteDb::LockWaitMs);
    if (code != 0)
        return false;
    kept.erase(kept.begin(), kept.begin() + std::ptrdiff_t(count));
    return true;
}

QString HistoryDb::lastError() const
{
    return db ? QString::fromStdString(db->lastError) : QString();
}

namespace {
const char *const keepTotal = "INSERT OR REPLACE INTO ShiftTotal (doser_name, shift_total) VALUES (?, ?);";

std::string totalText(double shiftTotal)
{
    // Seventeen significant digits give back the same double when read, so the recorded total
    // matches the stored one exactly.
    return QString::number(shiftTotal, 'g', 17).toStdString();
}
} // namespace

WeightHistoryDb::WeightHistoryDb() : HistoryDb(HistoryDb::weightHistory) {}

HistoryDb::Write WeightHistoryDb::appendRise(const QString &doserName, const QString &weight, double shiftTotal,
                                             const QDateTime &moment)
{
    // The row and its shift total are one write and commit together, so a restart never finds a
    // row without its total or a total without its row.
    return write({{HistoryDb::weightHistory.insertRow,
                   {dateText(moment).toStdString(), timeText(moment).toStdString(), doserName.toStdString(),
                    weight.toStdString()}},
                  {keepTotal, {doserName.toStdString(), totalText(shiftTotal)}}});
}

HistoryDb::Write WeightHistoryDb::keepShiftTotal(const QString &doserName, double shiftTotal)
{
    return write({{keepTotal, {doserName.toStdString(), totalText(shiftTotal)}}});
}

std::optional<double> WeightHistoryDb::recordedShiftTotal(const QString &doserName) const
{
    // Nothing is returned when the file is unusable, the query fails, the doser has no row, or the
    // stored text is not a number.
    if (!usable() || connection()->exec("SELECT shift_total FROM ShiftTotal WHERE doser_name = ?;",
                                        {doserName.toStdString()}) != 0 ||
        connection()->cells.empty())
        return std::nullopt;
    bool isNumber = false;
    const double total = QString::fromStdString(connection()->cells.front()).toDouble(&isNumber);
    return isNumber ? std::optional<double>(total) : std::nullopt;
}
