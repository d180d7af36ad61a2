// The reports dialog over real history files: what it shows on each showing, and
// which controls the access level lets through.
#include "reports.h"

#include "sqlitedb.h"
#include "stderrcapture.h"
#include "tabshowbuttonembedded.h"
#include "usersimple.h"

#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The tables as the main window creates them.
const char *const CreateTask = "CREATE TABLE Task (id INTEGER PRIMARY KEY, date TEXT, time TEXT, doser_name TEXT, "
                               "uploaded_weight TEXT);";
const char *const CreateLog = "CREATE TABLE Log (id INTEGER PRIMARY KEY, date TEXT, time TEXT, log_str TEXT);";

QStringList rowTexts(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showingLoadsTheWeightRowsInIdOrder();
    void rowAddedBetweenShowingsAppearsAtTheNextOne();
    void logPageLoadsTheEventRows();
    void closeButtonOnlyHides();
    void deleteButtonsFollowTheLevel_data();
    void deleteButtonsFollowTheLevel();
    void unusableConnectionsLeaveThePagesEmpty_data();
    void unusableConnectionsLeaveThePagesEmpty();

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SqliteDb> dataDb;
    std::unique_ptr<SqliteDb> logDb;
};

void TestReports::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    dataDb = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("data.db")).toStdString());
    logDb = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("log.db")).toStdString());
    QCOMPARE(dataDb->exec(CreateTask), 0);
    QCOMPARE(logDb->exec(CreateLog), 0);
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_OPERATOR);
}

void TestReports::cleanup()
{
    logDb.reset();
    dataDb.reset();
    folder.reset();
}

void TestReports::showingLoadsTheWeightRowsInIdOrder()
{
    // Inserted out of id order, so the order shown is the ids', not the insertion's.
    const char *insert = "INSERT INTO Task (id, date, time, doser_name, uploaded_weight) VALUES (?, ?, ?, ?, ?);";
    QCOMPARE(dataDb->exec(insert, {"2", "2026.12.14", "10:00:05", "дозатор 1", "12.5"}), 0);
    QCOMPARE(dataDb->exec(insert, {"1", "2026.12.14", "10:00:01", "дозатор 1", "0.25"}), 0);
    Reports reports(dataDb.get(), logDb.get());
    auto *table = reports.findChild<QTableWidget *>(QStringLiteral("dataTable"));
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 0); // nothing is read before the first showing

    reports.show();
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(rowTexts(table), (QStringList{QStringLiteral("2026.12.14|10:00:01|дозатор 1|0.25"),
                                           QStringLiteral("2026.12.14|10:00:05|дозатор 1|12.5")}));
}

void TestReports::rowAddedBetweenShowingsAppearsAtTheNextOne()
{
    const char *insert = "INSERT INTO Task (id, date, time, doser_name, uploaded_weight) VALUES (NULL, ?, ?, ?, ?);";
    QCOMPARE(dataDb->exec(insert, {"2026.12.14", "11:00:00", "дозатор 1", "3"}), 0);
    Reports reports(dataDb.get(), logDb.get());
    auto *table = reports.findChild<QTableWidget *>(QStringLiteral("dataTable"));
    reports.show();
    QCOMPARE(table->rowCount(), 1);
    reports.hide();

    QCOMPARE(dataDb->exec(insert, {"2026.12.14", "11:00:07", "дозатор 1", "4"}), 0);
    QCOMPARE(table->rowCount(), 1); // a hidden dialog keeps what it showed
    reports.show();
    QCOMPARE(rowTexts(table), (QStringList{QStringLiteral("2026.12.14|11:00:00|дозатор 1|3"),
                                           QStringLiteral("2026.12.14|11:00:07|дозатор 1|4")}));
}

void TestReports::logPageLoadsTheEventRows()
{
    const char *insert = "INSERT INTO Log (id, date, time, log_str) VALUES (NULL, ?, ?, ?);";
    QCOMPARE(logDb->exec(insert, {"2026.12.14", "12:00:00", "оператор вошел в систему"}), 0);
    Reports reports(dataDb.get(), logDb.get());
    auto *tabs = reports.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    auto *logTable = reports.findChild<QTableWidget *>(QStringLiteral("logTable"));
    auto *logShow = reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton"));
    auto *dataShow = reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("dataShowButton"));
    QVERIFY(tabs && logTable && logShow && dataShow);
    reports.show();
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(logTable->rowCount(), 0); // only the page in front is loaded

    QTest::mouseClick(logShow, Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(rowTexts(logTable), QStringList{QStringLiteral("2026.12.14|12:00:00|оператор вошел в систему")});

    // The page in front when the dialog was hidden is the one reloaded next time.
    reports.hide();
    QCOMPARE(logDb->exec(insert, {"2026.12.14", "12:00:09", "дозатор 1: пуск"}), 0);
    reports.show();
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(logTable->rowCount(), 2);

    QTest::mouseClick(dataShow, Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 0);
}

void TestReports::closeButtonOnlyHides()
{
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    QVERIFY(reports.isModal());
    QCOMPARE(reports.size(), QSize(1000, 455));
    auto *close = reports.findChild<QPushButton *>(QStringLiteral("closeButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("закрыть"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!reports.isVisible());
    reports.show(); // kept, and shown again
    QVERIFY(reports.isVisible());
}

void TestReports::deleteButtonsFollowTheLevel_data()
{
    QTest::addColumn<AccessLevelTypes>("level");
    QTest::addColumn<bool>("shown");
    QTest::newRow("root") << AccessLevel::ACCESS_ROOT << true;
    QTest::newRow("adjuster") << AccessLevel::ACCESS_ADJUSTER << true;
    QTest::newRow("technologist") << AccessLevel::ACCESS_TECHNOLOGIST << false;
    QTest::newRow("operator") << AccessLevel::ACCESS_OPERATOR << false;
    QTest::newRow("nobody") << AccessLevel::ACCESS_DENY << false;
}

void TestReports::deleteButtonsFollowTheLevel()
{
    QFETCH(AccessLevelTypes, level);
    QFETCH(bool, shown);
    Reports reports(dataDb.get(), logDb.get());
    // The opposite level first, so that the showing under test has to change them.
    UserSimple::SetAccessLevel(shown ? AccessLevel::ACCESS_OPERATOR : AccessLevel::ACCESS_ROOT);
    reports.show();
    reports.hide();

    UserSimple::SetAccessLevel(level);
    reports.show();
    for (const char *name : {"deleteDataButton", "deleteAllDataButton", "deleteLogButton", "deleteAllLogButton"}) {
        auto *button = reports.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(button->isHidden() != shown, name);
    }
    // The event log is only read: its delete buttons never become usable.
    QVERIFY(!reports.findChild<QPushButton *>(QStringLiteral("deleteLogButton"))->isEnabled());
    QVERIFY(!reports.findChild<QPushButton *>(QStringLiteral("deleteAllLogButton"))->isEnabled());
}

void TestReports::unusableConnectionsLeaveThePagesEmpty_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("null") << QStringLiteral("null");
    QTest::newRow("closed") << QStringLiteral("closed");
    QTest::newRow("without the tables") << QStringLiteral("empty");
}

void TestReports::unusableConnectionsLeaveThePagesEmpty()
{
    QFETCH(QString, kind);
    std::unique_ptr<SqliteDb> data;
    std::unique_ptr<SqliteDb> log;
    if (kind == QLatin1String("closed")) {
        // A folder in the file's place cannot be opened as a database.
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder.db")));
        data = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("folder.db")).toStdString());
        log = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("folder.db")).toStdString());
        QVERIFY(!data->isOpen && !log->isOpen);
    } else if (kind == QLatin1String("empty")) {
        data = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("other-data.db")).toStdString());
        log = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("other-log.db")).toStdString());
    }
    StderrCapture errors;
    Reports reports(data.get(), log.get());
    reports.show();
    QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
    reports.hide();
    reports.show();
    for (const char *name : {"dataTable", "logTable"}) {
        auto *table = reports.findChild<QTableWidget *>(QLatin1String(name));
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->columnCount(), 0);
    }
    // Only a statement that ran and failed leaves a developer's line.
    const QString text = errors.text();
    QCOMPARE(text.contains(QStringLiteral("Reports::UpdateData db error = no such table: Task")),
             kind == QLatin1String("empty"));
    QCOMPARE(text.contains(QStringLiteral("Reports::UpdateLog db error = no such table: Log")),
             kind == QLatin1String("empty"));
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
