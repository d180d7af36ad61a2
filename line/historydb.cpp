#include "historydb.h"

#include "drivemap.h"

#include <string>
#include <vector>

QString databaseFolder()
{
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
    return QString::number(kilograms, 'g', 6);
}

const HistoryDb::Kind HistoryDb::eventLog{
    "log.db",
    "CREATE TABLE IF NOT EXISTS Log (id INTEGER PRIMARY KEY, date TEXT, time TEXT, log_str TEXT);",
    "INSERT INTO Log (id, date, time, log_str) VALUES (NULL, ?, ?, ?);",
    1,
    QStringLiteral("Ошибка инициализации базы данных событий"),
    QStringLiteral("Ошибка записи в базу данных событий: \n"),
};

const HistoryDb::Kind HistoryDb::weightHistory{
    "data.db",
    "CREATE TABLE IF NOT EXISTS Task (id INTEGER PRIMARY KEY, date TEXT, time TEXT, doser_name TEXT, "
    "uploaded_weight TEXT);",
    "INSERT INTO Task (id, date, time, doser_name, uploaded_weight) VALUES (NULL, ?, ?, ?, ?);",
    2,
    QStringLiteral("Ошибка инициализации базы данных истории веса"),
    QStringLiteral("Ошибка записи в базу данных истории веса: \n"),
};

HistoryDb::HistoryDb(const Kind &kind) : dbKind(kind) {}

bool HistoryDb::open()
{
    const QString folder = databaseFolder();
    if (folder.isEmpty())
        return false;
    const QString path = folder + QLatin1Char('/') + QLatin1String(dbKind.fileName);
    db = std::make_unique<SqliteDb>(path.toUtf8().toStdString());
    return db->isOpen && db->exec(dbKind.createTable) == 0;
}

HistoryDb::Write HistoryDb::append(const QStringList &values, const QDateTime &moment)
{
    if (!db || !db->isOpen)
        return Write::Skipped;
    Q_ASSERT(values.size() == dbKind.valueCount);
    std::vector<std::string> bound{dateText(moment).toStdString(), timeText(moment).toStdString()};
    for (const QString &value : values)
        bound.push_back(value.toStdString());
    // One call: a failing insert rolls the open transaction back (SqliteQuery), so the
    // next write's BEGIN does not fail inside a transaction left open.
    const std::string sql = std::string("BEGIN TRANSACTION; ") + dbKind.insertRow + " COMMIT;";
    return db->exec(sql, bound) == 0 ? Write::Written : Write::Failed;
}

QString HistoryDb::lastError() const
{
    return db ? QString::fromStdString(db->lastError) : QString();
}
