// The reports dialog on the files of a panel that has run for years: a 1,000,000-row
// event log (1,000 records a day) and a 300,000-row weight history (300 a day). It
// measures one refresh of each page with the latest day chosen, as the dialog does it
// (the date index in place), beside the same refresh through the statements scanning
// whole tables (the date list grouped and ordered by id, each day's ids found without
// an index, the times as one quoted IN list), and the export of a day of 100,000
// weight rows. Targets: a refresh within 100 ms, an export within 1 s.
//
//   bench_reports
#include "reports.h"
#include "sqlitedb.h"
#include "testprefix.h"
#include "usersimple.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr double RefreshTargetMs = 100;
constexpr double ExportTargetMs = 1000;
constexpr int Runs = 5;

// `rows` records, `perDay` a day from 2023.01.01, times spread over the day.
std::string generate(const char *table, int rows, int perDay)
{
    const bool weights = std::string(table) == "Task";
    return std::string("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ")
           + std::to_string(rows - 1) + ") INSERT INTO " + table
           + " SELECT NULL, strftime('%Y.%m.%d', '2023-01-01', '+' || (i / " + std::to_string(perDay)
           + ") || ' days'), printf('%02d:%02d:%02d', (i % " + std::to_string(perDay) + ") * 86399 / "
           + std::to_string(perDay) + " / 3600, (i % " + std::to_string(perDay) + ") * 86399 / "
           + std::to_string(perDay) + " / 60 % 60, (i % " + std::to_string(perDay) + ") * 86399 / "
           + std::to_string(perDay) + " % 60), "
           + (weights ? "'дозатор ' || (i % 2 + 1), printf('%.2f', (i % 97) / 4.0)" : "'событие номер ' || i")
           + " FROM n;";
}

bool makeFile(SqliteDb &db, const char *create, const char *table, int rows, int perDay)
{
    return db.exec(create) == 0 && db.exec("BEGIN;") == 0 && db.exec(generate(table, rows, perDay)) == 0
           && db.exec("COMMIT;") == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One refresh of the latest day through the statements that scan whole tables; the
// number of rows it listed goes to `listed`.
double literalRefreshMs(SqliteDb &db, const std::string &table, const std::string &columns, int *listed)
{
    QElapsedTimer timer;
    timer.start();
    db.exec("SELECT date FROM " + table + " GROUP BY date ORDER BY id;");
    const std::string date = db.cells.back();
    db.exec("SELECT id FROM " + table + " WHERE (date = \"" + date + "\");");
    const std::string first = db.cells.front();
    db.exec("SELECT id FROM " + table + " WHERE (date = \"" + date + "\") GROUP BY date;");
    const std::string last = db.cells.front();
    db.exec("SELECT time FROM " + table + " WHERE (id >= " + first + " AND id <= " + last
            + ") GROUP BY time ORDER BY time;");
    std::string times;
    for (const std::string &time : db.cells)
        times += (times.empty() ? "\"" : ",\"") + time + "\"";
    db.exec("SELECT " + columns + " FROM " + table + " WHERE (id >= " + first + " AND id <= " + last
            + ") AND (time IN (" + times + ")) ORDER BY id;");
    *listed = db.nRow;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Shows the dialog's page and times its refresh buttons.
double dialogRefreshMs(Reports &reports, const char *button, const char *table, int *listed)
{
    auto *update = reports.findChild<QPushButton *>(QLatin1String(button));
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        update->click();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    *listed = reports.findChild<QTableWidget *>(QLatin1String(table))->rowCount();
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    QTextStream out(stdout);
    TestPrefix prefix;
    QApplication app(argc, argv);
    if (!prefix.isValid()) {
        out << "cannot make a temporary data prefix\n";
        return 1;
    }
    const QString home = prefix.dataHome() + QStringLiteral("/line-panel/dosdevices/d:");
    QDir().mkpath(home);
    const char *createLog = "CREATE TABLE Log (id INTEGER PRIMARY KEY, date TEXT, time TEXT, log_str TEXT);";
    const char *createTask = "CREATE TABLE Task (id INTEGER PRIMARY KEY, date TEXT, time TEXT, doser_name TEXT, "
                             "uploaded_weight TEXT);";
    SqliteDb logDb(QString(home + QStringLiteral("/log.db")).toStdString());
    SqliteDb dataDb(QString(home + QStringLiteral("/data.db")).toStdString());
    QElapsedTimer timer;
    timer.start();
    if (!makeFile(logDb, createLog, "Log", 1000000, 1000) || !makeFile(dataDb, createTask, "Task", 300000, 300)) {
        out << "cannot generate the files: " << QString::fromStdString(logDb.lastError) << '\n';
        return 1;
    }
    out << "generated Log 1,000,000 rows and Task 300,000 rows in " << timer.elapsed() << " ms\n";

    // The statements that scan, on the files as they come (no date index).
    int literalLogRows = 0;
    int literalTaskRows = 0;
    std::vector<double> literalLog;
    std::vector<double> literalTask;
    for (int run = 0; run < Runs; ++run) {
        literalLog.push_back(literalRefreshMs(logDb, "Log", "date, time, log_str, id", &literalLogRows));
        literalTask.push_back(
            literalRefreshMs(dataDb, "Task", "date, time, doser_name, uploaded_weight, id", &literalTaskRows));
    }

    UserSimple::SetAccessLevel(AccessLevel::ACCESS_OPERATOR);
    Reports reports(&dataDb, &logDb);
    timer.restart();
    reports.show(); // the first showing adds the date index of Task
    const qint64 firstData = timer.elapsed();
    reports.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    timer.restart();
    reports.findChild<QPushButton *>(QStringLiteral("updateLogButton"))->click(); // and of Log
    const qint64 firstLog = timer.elapsed();
    int logRows = 0;
    const double logMs = dialogRefreshMs(reports, "updateLogButton", "logTable", &logRows);
    reports.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(0);
    int taskRows = 0;
    const double taskMs = dialogRefreshMs(reports, "updateDataButton", "dataTable", &taskRows);

    out << "first showing, adding the date index: Task " << firstData << " ms, Log " << firstLog << " ms\n";
    // `sums` names what the dialog lists beside the rows and the statements do not.
    const auto printRefresh = [&out](const char *table, const char *sums, int rows, double ms,
                                     const std::vector<double> &literal, int literalRows) {
        const QString listed = *sums ? QStringLiteral(", %1").arg(QLatin1String(sums)) : QString();
        const QString notListed = *sums ? QStringLiteral(", no %1").arg(QLatin1String(sums)) : QString();
        out << QStringLiteral("refresh of the latest day, %1 (%2 rows listed%3): %4 ms, whole-table statements %5 ms "
                              "(%6 rows%7), target %8 ms, %9 of the target\n")
                   .arg(QLatin1String(table))
                   .arg(rows)
                   .arg(listed)
                   .arg(ms, 0, 'f', 1)
                   .arg(median(literal), 0, 'f', 1)
                   .arg(literalRows)
                   .arg(notListed)
                   .arg(RefreshTargetMs)
                   .arg(QString::number(ms / RefreshTargetMs * 100, 'f', 0) + u'%');
    };
    printRefresh("Log", "", logRows, logMs, literalLog, literalLogRows);
    printRefresh("Task", "sums", taskRows, taskMs, literalTask, literalTaskRows);
    reports.hide();

    // A day of 100,000 weight rows, exported.
    SqliteDb bigDay(QString(home + QStringLiteral("/bigday.db")).toStdString());
    if (!makeFile(bigDay, createTask, "Task", 100000, 100000)) {
        out << "cannot generate the export file\n";
        return 1;
    }
    Reports exporting(&bigDay, &logDb);
    timer.restart();
    exporting.show();
    const qint64 listBig = timer.elapsed();
    qint64 exportMs = -1;
    QString result;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        exportMs = timer.elapsed();
        if (box) {
            result = box->text();
            box->buttons().first()->click();
        }
    });
    timer.restart();
    exporting.findChild<QPushButton *>(QStringLiteral("saveDataButton"))->click();
    const QStringList files = QDir(home + QStringLiteral("/share")).entryList(QDir::Files);
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(home + QStringLiteral("/share/") + file).size();
    out << "listing a day of " << exporting.findChild<QTableWidget *>(QStringLiteral("dataTable"))->rowCount()
        << " weight rows: " << listBig << " ms\n";
    out << QStringLiteral("export of those rows (%1 files, %2 bytes, \"%3\"): %4 ms, target %5 ms, %6 of the target\n")
               .arg(files.size())
               .arg(bytes)
               .arg(result)
               .arg(exportMs)
               .arg(ExportTargetMs)
               .arg(QString::number(double(exportMs) / ExportTargetMs * 100, 'f', 0) + u'%');
    return 0;
}
