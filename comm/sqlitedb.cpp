#include "sqlitedb.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string cellText(const char *text)
{
    return text ? std::string(text) : std::string();
}

// The engine creates a missing file with the process's mode, and an empty file is an
// empty database: made here first, the file never exists with a wider mode, even for
// a moment. A file that is there already is left as it is.
void createOwnerOnly(const std::string &fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

SqliteQuery::SqliteQuery(const std::string &fileName, NewFile newFile)
{
    if (newFile == NewFile::OwnerOnly)
        createOwnerOnly(fileName);
    const int create = newFile == NewFile::NotCreated ? 0 : SQLITE_OPEN_CREATE;
    rc = sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READWRITE | create, nullptr);
    if (rc != SQLITE_OK) {
        // The engine may hand back a handle even when the open failed; it is released
        // here once, and nothing ever reaches it again.
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    setLockWait(LockWaitMs);
}

SqliteQuery::~SqliteQuery()
{
    if (db)
        sqlite3_close(db);
}

int SqliteQuery::exec(const std::string &sql)
{
    if (!startRun())
        return SQLITE_ERROR;
    char **table = nullptr;
    char *message = nullptr;
    int rows = 0;
    int cols = 0;
    const int code = sqlite3_get_table(db, sql.c_str(), &table, &rows, &cols, &message);
    if (code == SQLITE_OK) {
        nRow = rows;
        nColumn = cols;
        // The table starts with the column names, then the cells row after row.
        for (int i = 0; i < cols; ++i)
            columns.push_back(cellText(table[i]));
        for (int i = cols; i < cols * (rows + 1); ++i)
            cells.push_back(cellText(table[i]));
    }
    // The table's own message is the more precise one (e.g. incompatible queries).
    engineMessage = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_free_table(table);
    return finishRun(code);
}

int SqliteQuery::exec(const std::string &sql, const std::vector<std::string> &values)
{
    if (!startRun())
        return SQLITE_ERROR;
    size_t used = 0;
    int code = SQLITE_OK;
    const char *next = sql.c_str();
    while (code == SQLITE_OK && *next != '\0') {
        sqlite3_stmt *statement = nullptr;
        code = sqlite3_prepare_v2(db, next, -1, &statement, &next);
        if (code != SQLITE_OK) {
            engineMessage = sqlite3_errmsg(db);
            break;
        }
        if (!statement) // only white space or a comment was left
            continue;
        const int wanted = sqlite3_bind_parameter_count(statement);
        if (size_t(wanted) > values.size() - used) {
            code = SQLITE_RANGE;
            engineMessage = "fewer values than placeholders";
        } else {
            for (int i = 1; code == SQLITE_OK && i <= wanted; ++i, ++used)
                code = sqlite3_bind_text(statement, i, values[used].data(), int(values[used].size()),
                                         SQLITE_STATIC);
            if (code == SQLITE_OK)
                code = runStatement(statement);
            if (code != SQLITE_OK && engineMessage.empty())
                engineMessage = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
    }
    if (code == SQLITE_OK && used != values.size()) {
        code = SQLITE_RANGE;
        engineMessage = "more values than placeholders";
    }
    if (code == SQLITE_OK)
        engineMessage = sqlite3_errmsg(db);
    return finishRun(code);
}

void SqliteQuery::setLockWait(int ms)
{
    if (db)
        sqlite3_busy_timeout(db, ms);
}

bool SqliteQuery::isReadOnly() const
{
    return db && sqlite3_db_readonly(db, "main") == 1;
}

bool SqliteQuery::startRun()
{
    if (!db)
        return false;
    nRow = 0;
    nColumn = 0;
    columns.clear();
    cells.clear();
    engineMessage.clear();
    return true;
}

int SqliteQuery::finishRun(int code)
{
    rc = code;
    if (code != SQLITE_OK) {
        nRow = 0;
        nColumn = 0;
        columns.clear();
        cells.clear();
        rollBackOpenTransaction();
    }
    return code;
}

// Collects the rows of one statement into the result, as the table of the text
// without parameters does: the first statement that returns rows names the columns,
// and every later one must return as many.
int SqliteQuery::runStatement(sqlite3_stmt *statement)
{
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        const int count = sqlite3_column_count(statement);
        if (nRow == 0) {
            nColumn = count;
            for (int c = 0; c < count; ++c)
                columns.push_back(cellText(sqlite3_column_name(statement, c)));
        } else if (count != nColumn) {
            engineMessage = "statements of one text return different column counts";
            return SQLITE_ERROR;
        }
        for (int c = 0; c < count; ++c) {
            const auto text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            cells.push_back(text ? std::string(text, size_t(sqlite3_column_bytes(statement, c)))
                                 : std::string());
        }
        ++nRow;
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// A text that failed between BEGIN and COMMIT would leave its transaction open and
// hold the file's lock; every later statement of the connection would join it.
void SqliteQuery::rollBackOpenTransaction()
{
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

SqliteDb::SqliteDb(const std::string &fileName, NewFile newFile)
    : SqliteQuery(fileName, newFile), isOpen(db != nullptr), fileName(fileName)
{
}

int SqliteDb::exec(const std::string &sql)
{
    return keepMessage(SqliteQuery::exec(sql));
}

int SqliteDb::exec(const std::string &sql, const std::vector<std::string> &values)
{
    return keepMessage(SqliteQuery::exec(sql, values));
}

int SqliteDb::keepMessage(int code)
{
    if (isOpen)
        lastError = engineMessage;
    return code;
}
