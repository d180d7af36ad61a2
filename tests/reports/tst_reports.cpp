// The reports dialog over real history files: what it shows on each showing, and
// which controls the access level lets through.
#include "reports.h"

#include "sqlitedb.h"
#include "filefaults.h"
#include "modalanswer.h"
#include "stderrcapture.h"
#include "testprefix.h"
#include "tabshowbuttonembedded.h"
#include "usersimple.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTextCodec>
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
// The event history table, made by init in log.db.
const char *const CreateLog = "CREATE TABLE Log (id INTEGER PRIMARY KEY, date TEXT, time TEXT, log_str TEXT);";

// Joins the visible cells of each row with '|', so hidden columns such as the id are left out and
// a cell without an item counts as empty text.
QStringList rowTexts(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            if (!table->isColumnHidden(column))
                cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

// Tests of the Reports dialog over real SQLite files in a temporary folder, under a fresh prefix
// that has drive D:, with the access level set through UserSimple before each dialog is shown.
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
    void listingFollowsTheChosenPeriod_data();
    void listingFollowsTheChosenPeriod();
    void valuesThatLookLikeColumnNamesMatchNothing();
    void deletingTheHighlightedRecord();
    void deletingTheListedRecords();
    void deletesRefusedBelowTheAdjuster_data();
    void deletesRefusedBelowTheAdjuster();
    void failedDeletionIsShownAndKeepsTheRows_data();
    void failedDeletionIsShownAndKeepsTheRows();
    void exportsAreByteExact();
    void furtherDriveIsTheFirstOtherDrive();
    void exportIntoAFolderThatFailsIsNotSaved_data();
    void exportIntoAFolderThatFailsIsNotSaved();
    void plantedLinkAtTheExportNameIsLeftAlone();
    void storageLabelsShowMegabytes();
    void networkShareIsNotSupported();
    void dateIndexIsAddedToBothTables();
    void readOnlyFileIsListedWithoutTheIndex();
    void dateIndexIsTriedOnceAShowingUntilItExists_data();
    void dateIndexIsTriedOnceAShowingUntilItExists();
    void showsInTheMiddleOfTheWindowItCovers();

private:
    // A data prefix with drive D: (and the export folder once a dialog is made).
    std::unique_ptr<TestPrefix> prefix;
    // Path of a drive entry such as "d:" under the prefix's dos devices folder; making or linking
    // a directory there is how a drive comes to exist.
    QString drive(const char *entry) const
    {
        return prefix->dataHome() + QStringLiteral("/line-panel/dosdevices/") + QLatin1String(entry);
    }
    // The folder on D: where the dialog writes its exports; tests read, empty and restrict it
    // directly.
    QString shareFolder() const { return drive("d:") + QStringLiteral("/share"); }
    void addTask(const char *date, const char *time, const char *doser, const char *weight);
    void addLog(const char *date, const char *time, const char *text);
    // Breaks the weight history file and opens its connection anew, as the panel finds
    // such a file when it starts; false when that could not be done.
    bool reopenDataDbWith(DatabaseFault &fault);
    // The one file in `folder` whose name ends with `suffix`; empty unless exactly one.
    static QString exported(const QString &folder, const QString &suffix);
    // Temporary folder that holds data.db, log.db and any other database file a test makes.
    std::unique_ptr<QTemporaryDir> folder;
    // Weight history connection handed to each Reports; the dialogs are local to the tests, so the
    // connection outlives every dialog that uses it.
    std::unique_ptr<SqliteDb> dataDb;
    std::unique_ptr<SqliteDb> logDb;
};

// D: is made first, then both databases with their tables, and the level is set to operator, so
// each test starts as an operator with empty tables.
void TestReports::init()
{
    prefix = std::make_unique<TestPrefix>();
    QVERIFY(prefix->isValid());
    QVERIFY(QDir().mkpath(drive("d:")));
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    dataDb = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("data.db")).toStdString());
    logDb = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("log.db")).toStdString());
    QCOMPARE(dataDb->exec(CreateTask), 0);
    QCOMPARE(logDb->exec(CreateLog), 0);
    // At operator level the delete buttons stay hidden unless a test raises the level.
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_OPERATOR);
}

void TestReports::cleanup()
{
    // The connections are closed before the temporary folder and the prefix they live in are
    // removed.
    logDb.reset();
    dataDb.reset();
    folder.reset();
    prefix.reset();
}

// The NULL id lets SQLite give the next id, so insertion order is also id order; the four texts
// are bound values.
void TestReports::addTask(const char *date, const char *time, const char *doser, const char *weight)
{
    QCOMPARE(dataDb->exec("INSERT INTO Task (id, date, time, doser_name, uploaded_weight) VALUES (NULL, ?, ?, ?, ?);",
                          {date, time, doser, weight}),
             0);
}

void TestReports::addLog(const char *date, const char *time, const char *text)
{
    QCOMPARE(logDb->exec("INSERT INTO Log (id, date, time, log_str) VALUES (NULL, ?, ?, ?);", {date, time, text}), 0);
}

// The connection is closed before fault.make changes the file, then reopened at the same path; the
// result needs both the fault made and the new connection open.
bool TestReports::reopenDataDbWith(DatabaseFault &fault)
{
    const std::string path = dataDb->fileName;
    dataDb.reset();
    const bool made = fault.make(QString::fromStdString(path));
    dataDb = std::make_unique<SqliteDb>(path);
    return made && dataDb->isOpen;
}

// Scans the files, System entries included so that broken links count too, keeps names that are
// the 20-character time prefix plus the suffix, and returns a full path only when exactly one name
// matches.
QString TestReports::exported(const QString &folder, const QString &suffix)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System);
    QStringList found;
    // "yyyy_MM_dd_hh_mm_ss_" and the suffix.
    for (const QString &name : names)
        if (name.size() == 20 + suffix.size() && name.mid(20) == suffix)
            found << name;
    return found.size() == 1 ? QDir(folder).filePath(found.first()) : QString();
}

void TestReports::showingLoadsTheWeightRowsInIdOrder()
{
    // Inserted out of id order, so the order shown is the ids', not the insertion's.
    const char *insert = "INSERT INTO Task (id, date, time, doser_name, uploaded_weight) VALUES (?, ?, ?, ?, ?);";
    QCOMPARE(dataDb->exec(insert, {"2", "2026.12.14", "10:00:05", "дозатор 1", "12.5"}), 0);
    QCOMPARE(dataDb->exec(insert, {"1", "2026.12.14", "10:00:01", "дозатор 1", "0.25"}), 0);
    // Nothing is read at construction; the table fills at the first showing.
    Reports reports(dataDb.get(), logDb.get());
    auto *table = reports.findChild<QTableWidget *>(QStringLiteral("dataTable"));
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 0); // nothing is read before the first showing

    reports.show();
    // Five columns with the id last and hidden, so rowTexts shows four fields per row.
    QCOMPARE(table->columnCount(), 5); // the last, the id, hidden
    QVERIFY(table->isColumnHidden(4));
    // The row with id 1 comes first, although it was inserted second.
    QCOMPARE(rowTexts(table), (QStringList{QStringLiteral("2026.12.14|10:00:01|дозатор 1|0.25"),
                                           QStringLiteral("2026.12.14|10:00:05|дозатор 1|12.5")}));
}

// The table is reloaded at each showing, not while the dialog is hidden.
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
    // Both rows, the second added while the dialog was hidden.
    QCOMPARE(rowTexts(table), (QStringList{QStringLiteral("2026.12.14|11:00:00|дозатор 1|3"),
                                           QStringLiteral("2026.12.14|11:00:07|дозатор 1|4")}));
}

// Only the page in front is loaded at a showing; the log button turns to page 1 and loads it, and
// the page left in front is the one reloaded at the next showing.
void TestReports::logPageLoadsTheEventRows()
{
    const char *insert = "INSERT INTO Log (id, date, time, log_str) VALUES (NULL, ?, ?, ?);";
    QCOMPARE(logDb->exec(insert, {"2026.12.14", "12:00:00", "оператор вошел в систему"}), 0);
    Reports reports(dataDb.get(), logDb.get());
    auto *tabs = reports.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    auto *logTable = reports.findChild<QTableWidget *>(QStringLiteral("logTable"));
    // The page switches are TabShowButtonEmbedded widgets, clicked like push buttons.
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
    // Both events, the second added while the dialog was hidden.
    QCOMPARE(logTable->rowCount(), 2);

    QTest::mouseClick(dataShow, Qt::LeftButton);
    // The data button brings page 0 back to the front.
    QCOMPARE(tabs->currentIndex(), 0);
}

// The close button hides the modal dialog without deleting it, so the same object can be shown
// again.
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

// Root and adjuster see the four delete buttons; technologist, operator and deny do not.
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
    // The first showing, under the opposite level, sets the buttons the other way.
    reports.show();
    reports.hide();

    // The level changed while hidden is applied at the next showing.
    UserSimple::SetAccessLevel(level);
    reports.show();
    for (const char *name : {"deleteDataButton", "deleteAllDataButton", "deleteLogButton", "deleteAllLogButton"}) {
        auto *button = reports.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        // isHidden is true for a button that is not shown, so it must differ from `shown`.
        QVERIFY2(button->isHidden() != shown, name);
    }
    // The event log is only read: its delete buttons never become usable.
    QVERIFY(!reports.findChild<QPushButton *>(QStringLiteral("deleteLogButton"))->isEnabled());
    QVERIFY(!reports.findChild<QPushButton *>(QStringLiteral("deleteAllLogButton"))->isEnabled());
}

// Three kinds of unusable connection: a null pointer, connections that failed to open, and open
// files without the Task and Log tables.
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
    // Both stay null for the "null" row.
    std::unique_ptr<SqliteDb> data;
    std::unique_ptr<SqliteDb> log;
    if (kind == QLatin1String("closed")) {
        // A folder in the file's place cannot be opened as a database.
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder.db")));
        data = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("folder.db")).toStdString());
        // Both connections point at the same directory and both must fail to open.
        log = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("folder.db")).toStdString());
        QVERIFY(!data->isOpen && !log->isOpen);
    } else if (kind == QLatin1String("empty")) {
        // New empty files, open but holding no tables.
        data = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("other-data.db")).toStdString());
        log = std::make_unique<SqliteDb>(folder->filePath(QStringLiteral("other-log.db")).toStdString());
    }
    // Standard error is captured from here on, so the dialog's messages can be checked.
    StderrCapture errors;
    Reports reports(data.get(), log.get());
    reports.show();
    // The log page is loaded too, and a second showing follows, so each page is loaded more than
    // once.
    QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
    reports.hide();
    reports.show();
    for (const char *name : {"dataTable", "logTable"}) {
        auto *table = reports.findChild<QTableWidget *>(QLatin1String(name));
        // No rows and no columns: the headers are not set up either.
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->columnCount(), 0);
    }
    // Only a statement that ran and failed leaves a developer's line.
    const QString text = errors.text();
    // Each message line starts with a line feed and a blank, then names the method and the SQLite
    // error text.
    QCOMPARE(text.contains(QStringLiteral("\n UpdateData db error = no such table: Task")),
             kind == QLatin1String("empty"));
    QCOMPARE(text.contains(QStringLiteral("\n UpdateLog db error = no such table: Log")),
             kind == QLatin1String("empty"));
}

namespace {

// Finds a combo box of the dialog by object name; null when there is none.
QComboBox *combo(Reports &reports, const char *name)
{
    return reports.findChild<QComboBox *>(QLatin1String(name));
}

// All item texts of a box, in index order.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Chooses `text` in the box as the operator would; an empty text keeps the choice.
void choose(Reports &reports, const char *name, const QString &text)
{
    if (text.isEmpty())
        return;
    QComboBox *box = combo(reports, name);
    // A text the box does not hold fails the test, with the text as the message.
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Gives "(missing)" when the file cannot be opened, so a missing export fails the comparison with
// a readable value.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Turns UTF-8 source text into the Windows-1251 bytes the exports contain.
QByteArray cp1251(const char *utf8)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(QString::fromUtf8(utf8));
}

} // namespace

// Each row names a set of records, the period choices (an empty one keeps the dialog's default),
// and the expected date items, listed rows and per-doser sums.
void TestReports::listingFollowsTheChosenPeriod_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("fromDate");
    QTest::addColumn<QString>("toDate");
    QTest::addColumn<QString>("fromTime");
    QTest::addColumn<QString>("toTime");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("sums");

    const QString two = QStringLiteral("two days");
    // Without records there are no dates, rows or sums.
    QTest::newRow("empty table") << QStringLiteral("none") << QString() << QString() << QString() << QString()
                                 << QStringList() << QStringList() << QStringList();
    // By default the period is the latest date, the whole day: its three records, with д1 summing
    // 0.25 + 0.5 = 0.75 and д2 giving 4.
    QTest::newRow("latest day, whole day")
        << two << QString() << QString() << QString() << QString()
        << QStringList{QStringLiteral("2026.12.13"), QStringLiteral("2026.12.14")}
        << QStringList{QStringLiteral("2026.12.14|08:00:00|д1|0.25"), QStringLiteral("2026.12.14|08:30:00|д1|0.5"),
                       QStringLiteral("2026.12.14|10:00:00|д2|4")}
        << QStringList{QStringLiteral("д1|0.75"), QStringLiteral("д2|4")};
    // From 10:00:00 on the latest day leaves only the last record.
    QTest::newRow("latest day, last record only")
        << two << QString() << QString() << QStringLiteral("10:00:00") << QString()
        << QStringList{QStringLiteral("2026.12.13"), QStringLiteral("2026.12.14")}
        << QStringList{QStringLiteral("2026.12.14|10:00:00|д2|4")} << QStringList{QStringLiteral("д2|4")};
    // Over both days from 08:00:00 to 09:30:00: д1 is 1.5 + 0.25 + 0.5 = 2.25, д2 keeps its
    // 09:30:00 record at the inclusive end, and the 10:00:00 record is left out.
    QTest::newRow("two days, a window of both")
        << two << QStringLiteral("2026.12.13") << QStringLiteral("2026.12.14") << QStringLiteral("08:00:00")
        << QStringLiteral("09:30:00") << QStringList{QStringLiteral("2026.12.13"), QStringLiteral("2026.12.14")}
        << QStringList{QStringLiteral("2026.12.13|08:00:00|д1|1.5"), QStringLiteral("2026.12.13|09:30:00|д2|2"),
                       QStringLiteral("2026.12.14|08:00:00|д1|0.25"), QStringLiteral("2026.12.14|08:30:00|д1|0.5")}
        << QStringList{QStringLiteral("д1|2.25"), QStringLiteral("д2|2")};
    // Only the earlier start date is chosen, and just that day's two records are listed.
    QTest::newRow("earlier day alone")
        << two << QStringLiteral("2026.12.13") << QString() << QString() << QString()
        << QStringList{QStringLiteral("2026.12.13"), QStringLiteral("2026.12.14")}
        << QStringList{QStringLiteral("2026.12.13|08:00:00|д1|1.5"), QStringLiteral("2026.12.13|09:30:00|д2|2")}
        << QStringList{QStringLiteral("д1|1.5"), QStringLiteral("д2|2")};
    // Ids 1, 2 and 5 on the 14th, 3 and 4 written after the clock went back a day: the
    // 14th is still the latest date, and its last record, 5, ends the range.
    QTest::newRow("clock set back")
        << QStringLiteral("clock set back") << QString() << QString() << QString() << QString()
        << QStringList{QStringLiteral("2026.12.13"), QStringLiteral("2026.12.14")}
        << QStringList{QStringLiteral("2026.12.14|10:00:00|д1|1"), QStringLiteral("2026.12.14|11:00:00|д1|2"),
                       QStringLiteral("2026.12.13|09:00:00|д1|3"), QStringLiteral("2026.12.13|09:30:00|д1|4"),
                       QStringLiteral("2026.12.14|12:00:00|д1|5")}
        << QStringList{QStringLiteral("д1|15")};
}

void TestReports::listingFollowsTheChosenPeriod()
{
    QFETCH(QString, rows);
    QFETCH(QString, fromDate);
    QFETCH(QString, toDate);
    QFETCH(QString, fromTime);
    QFETCH(QString, toTime);
    QFETCH(QStringList, dates);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, sums);
    // Only these two sets add records; "none" leaves the table empty.
    if (rows == QLatin1String("two days")) {
        addTask("2026.12.13", "08:00:00", "д1", "1.5");
        addTask("2026.12.13", "09:30:00", "д2", "2");
        addTask("2026.12.14", "08:00:00", "д1", "0.25");
        addTask("2026.12.14", "08:30:00", "д1", "0.5");
        addTask("2026.12.14", "10:00:00", "д2", "4");
    } else if (rows == QLatin1String("clock set back")) {
        addTask("2026.12.14", "10:00:00", "д1", "1");
        addTask("2026.12.14", "11:00:00", "д1", "2");
        addTask("2026.12.13", "09:00:00", "д1", "3");
        addTask("2026.12.13", "09:30:00", "д1", "4");
        addTask("2026.12.14", "12:00:00", "д1", "5");
    }
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    // Each date appears once, in ascending order, and the start box defaults to the last one.
    QCOMPARE(items(combo(reports, "fromComboBox")), dates);
    if (!dates.isEmpty())
        QCOMPARE(combo(reports, "fromComboBox")->currentText(), dates.last());
    // Choices are made in the order start date, end date, from time, to time, and the tables are
    // checked without pressing update.
    choose(reports, "fromComboBox", fromDate);
    choose(reports, "toComboBox", toDate);
    choose(reports, "timeFromComboBox", fromTime);
    choose(reports, "timeToComboBox", toTime);

    auto *table = reports.findChild<QTableWidget *>(QStringLiteral("dataTable"));
    auto *sumTable = reports.findChild<QTableWidget *>(QStringLiteral("dataSumTable"));
    // Header texts are checked as well as the rows.
    QCOMPARE(table->columnCount(), 5);
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Отгружено, кг"));
    QCOMPARE(sumTable->horizontalHeaderItem(1)->text(), QStringLiteral("Отгружено за промежуток, кг"));
    QCOMPARE(rowTexts(table), listed);
    QCOMPARE(rowTexts(sumTable), sums);
    // The last row is highlighted; with no rows currentRow is -1, which equals 0 - 1.
    QCOMPARE(table->currentRow(), listed.size() - 1); // the last row highlighted

    // The event page lists its own table by the same chain.
    if (rows == QLatin1String("clock set back")) {
        // The same clock-back pattern in the log: all four events are listed in id order.
        addLog("2026.12.14", "10:00:00", "a");
        addLog("2026.12.14", "10:00:01", "b");
        addLog("2026.12.13", "09:00:00", "c");
        addLog("2026.12.14", "10:00:02", "d");
        QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
        QCOMPARE(rowTexts(reports.findChild<QTableWidget *>(QStringLiteral("logTable"))),
                 (QStringList{QStringLiteral("2026.12.14|10:00:00|a"), QStringLiteral("2026.12.14|10:00:01|b"),
                              QStringLiteral("2026.12.13|09:00:00|c"), QStringLiteral("2026.12.14|10:00:02|d")}));
    }
}

void TestReports::valuesThatLookLikeColumnNamesMatchNothing()
{
    // A date text equal to a column name: bound, it is a text and matches its own row alone.
    addTask("2026.12.14", "08:00:00", "д1", "1");
    // A record whose date and time texts are the column names.
    addTask("date", "time", "д1", "2");
    addTask("2026.12.14", "09:00:00", "д1", "3");
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    // "date" sorts after the dates that begin with digits, so it is the last item and the default
    // start.
    QCOMPARE(combo(reports, "fromComboBox")->currentText(), QStringLiteral("date"));
    QCOMPARE(rowTexts(reports.findChild<QTableWidget *>(QStringLiteral("dataTable"))),
             QStringList{QStringLiteral("date|time|д1|2")});
}

void TestReports::deletingTheHighlightedRecord()
{
    addTask("2026.12.14", "08:00:00", "д1", "1");
    addTask("2026.12.14", "09:00:00", "д1", "2");
    addTask("2026.12.14", "10:00:00", "д1", "3");
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_ADJUSTER);
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    auto *table = reports.findChild<QTableWidget *>(QStringLiteral("dataTable"));
    auto *remove = reports.findChild<QPushButton *>(QStringLiteral("deleteDataButton"));
    // downData and upData move the highlight one row each.
    auto *down = reports.findChild<QPushButton *>(QStringLiteral("downData"));
    auto *up = reports.findChild<QPushButton *>(QStringLiteral("upData"));
    {
        // The rows step highlights the last row, but the operator has chosen none.
        ModalAnswer answer(QStringLiteral("Ok"));
        QTest::mouseClick(remove, Qt::LeftButton);
        // With no row chosen, a box asks for one instead of deleting anything.
        QCOMPARE(answer.boxText, QStringLiteral("выберите запись для удаления"));
    }
    // A touch on the first row, then one row down: the second is the one highlighted.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    QCOMPARE(table->currentRow(), 0);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    // Down twice then up once takes the highlight from row 0 to 1, 2 and back to 1.
    QCOMPARE(table->currentRow(), 1);
    {
        ModalAnswer answer(QStringLiteral("Нет"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(answer.boxText, QStringLiteral("удалить выбранную запись"));
    }
    // "Нет" cancels, so all three rows remain.
    QCOMPARE(table->rowCount(), 3);
    {
        ModalAnswer answer(QStringLiteral("Да"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(answer.answered);
    }
    // "Да" deleted the highlighted second row, the one with id 2.
    QCOMPARE(rowTexts(table), (QStringList{QStringLiteral("2026.12.14|08:00:00|д1|1"),
                                           QStringLiteral("2026.12.14|10:00:00|д1|3")}));
    {
        // The rebuilt table remembers nothing.
        ModalAnswer answer(QStringLiteral("Ok"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(answer.boxText, QStringLiteral("выберите запись для удаления"));
    }
    QCOMPARE(dataDb->exec("SELECT id FROM Task ORDER BY id;"), 0);
    // The database now holds ids 1 and 3, so the delete went by the record's id.
    QCOMPARE(dataDb->cells, (std::vector<std::string>{"1", "3"}));
}

void TestReports::deletingTheListedRecords()
{
    addTask("2026.12.13", "08:00:00", "д1", "1");
    addTask("2026.12.14", "08:00:00", "д1", "2");
    addTask("2026.12.14", "09:00:00", "д1", "3");
    addTask("2026.12.14", "10:00:00", "д1", "4");
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_ROOT);
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    // The latest day from 09:00:00 lists ids 3 and 4, so the question counts 2.
    choose(reports, "timeFromComboBox", QStringLiteral("09:00:00"));
    auto *removeAll = reports.findChild<QPushButton *>(QStringLiteral("deleteAllDataButton"));
    {
        ModalAnswer answer(QStringLiteral("Нет"));
        QTest::mouseClick(removeAll, Qt::LeftButton);
        QCOMPARE(answer.boxText, QStringLiteral("удалить все записи (2)"));
    }
    {
        ModalAnswer answer(QStringLiteral("Да"));
        QTest::mouseClick(removeAll, Qt::LeftButton);
        QVERIFY(answer.answered);
    }
    // The record the time window hid stays, as does the other day.
    QCOMPARE(dataDb->exec("SELECT id FROM Task ORDER BY id;"), 0);
    // Id 1 from the other day and id 2 at 08:00:00, before the time window, remain.
    QCOMPARE(dataDb->cells, (std::vector<std::string>{"1", "2"}));

    // A table with nothing listed has nothing to delete.
    QCOMPARE(dataDb->exec("DELETE FROM Task;"), 0);
    QTest::mouseClick(reports.findChild<QPushButton *>(QStringLiteral("updateDataButton")), Qt::LeftButton);
    ModalAnswer answer(QStringLiteral("Ok"));
    QTest::mouseClick(removeAll, Qt::LeftButton);
    QCOMPARE(answer.boxText, QStringLiteral("нет записей для удаления"));
}

// Each of the four delete slots, by name, at each of the three levels below adjuster.
void TestReports::deletesRefusedBelowTheAdjuster_data()
{
    QTest::addColumn<AccessLevelTypes>("level");
    QTest::addColumn<QString>("slot");
    for (const char *slot : {"DeleteData", "DeleteAllData", "DeleteLog", "DeleteAllLogs"}) {
        QTest::newRow(QByteArray(slot).append(" technologist")) << AccessLevel::ACCESS_TECHNOLOGIST << QString::fromLatin1(slot);
        QTest::newRow(QByteArray(slot).append(" operator")) << AccessLevel::ACCESS_OPERATOR << QString::fromLatin1(slot);
        QTest::newRow(QByteArray(slot).append(" nobody")) << AccessLevel::ACCESS_DENY << QString::fromLatin1(slot);
    }
}

void TestReports::deletesRefusedBelowTheAdjuster()
{
    QFETCH(AccessLevelTypes, level);
    QFETCH(QString, slot);
    addTask("2026.12.14", "08:00:00", "д1", "1");
    addTask("2026.12.14", "09:00:00", "д1", "2");
    addLog("2026.12.14", "08:00:00", "a");
    addLog("2026.12.14", "09:00:00", "b");
    // Shown to an adjuster, who chose a row; then the level drops before the call.
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_ADJUSTER);
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    // The log slots need the log page in front and a row highlighted on it.
    if (slot.contains(QLatin1String("Log")))
        QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
    auto *table = reports.findChild<QTableWidget *>(slot.contains(QLatin1String("Log")) ? QStringLiteral("logTable")
                                                                                       : QStringLiteral("dataTable"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    // The level is lowered after the buttons were shown, so only the slot's own check can refuse.
    UserSimple::SetAccessLevel(level);

    StderrCapture errors;
    ModalAnswer answer(QStringLiteral("Да"));
    // The slot is called by name, not through its button.
    QVERIFY(QMetaObject::invokeMethod(&reports, slot.toLatin1().constData()));
    // Lets any box the slot posted come up before checking that none did.
    QCoreApplication::processEvents();
    QVERIFY(!answer.answered);
    QVERIFY(errors.text().contains(QStringLiteral("refused at access level")));
    // Both tables still hold their two records.
    for (SqliteDb *db : {dataDb.get(), logDb.get()}) {
        QCOMPARE(db->exec(db == dataDb.get() ? "SELECT count(*) FROM Task;" : "SELECT count(*) FROM Log;"), 0);
        QCOMPARE(db->cells.at(0), std::string("2"));
    }
}

// Lock and read-only faults, each for deleting one record and the listed records; the expected box
// texts are the question and then the failure notice.
void TestReports::failedDeletionIsShownAndKeepsTheRows_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxes");
    const QList<QPair<const char *, int>> faults{{"lock held", DatabaseFault::Locked},
                                                {"read-only file", DatabaseFault::ReadOnlyFile}};
    for (const auto &[name, fault] : faults) {
        QTest::newRow(QByteArray(name).append(", one record"))
            << fault << QStringLiteral("deleteDataButton")
            << QStringList{QStringLiteral("удалить выбранную запись"), QStringLiteral("запись не удалена")};
        QTest::newRow(QByteArray(name).append(", listed records"))
            << fault << QStringLiteral("deleteAllDataButton")
            << QStringList{QStringLiteral("удалить все записи (2)"), QStringLiteral("записи не удалены")};
    }
}

void TestReports::failedDeletionIsShownAndKeepsTheRows()
{
    QFETCH(int, fault);
    QFETCH(QString, button);
    QFETCH(QStringList, boxes);
    addTask("2026.12.14", "08:00:00", "д1", "1");
    addTask("2026.12.14", "09:00:00", "д1", "2");
    FileModesBind modesBind;
    // The fault is put on the Task table of data.db.
    DatabaseFault broken(DatabaseFault::Kind(fault), "Task");
    QVERIFY(reopenDataDbWith(broken));
    // The read-only fault makes the reopened connection read-only; the lock does not.
    QCOMPARE(dataDb->isReadOnly(), fault == DatabaseFault::ReadOnlyFile);
    UserSimple::SetAccessLevel(AccessLevel::ACCESS_ADJUSTER);
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    auto *table = reports.findChild<QTableWidget *>(QStringLiteral("dataTable"));
    // Row 0 is highlighted so that the one-record delete has a target.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    const QStringList listed = rowTexts(table);
    QCOMPARE(listed.size(), 2);

    StderrCapture errors;
    {
        // The operator answers "Да", and then hears that it failed.
        AnsweredBoxes answered;
        QTest::mouseClick(reports.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(answered.texts(), boxes);
    }
    // The failure also leaves a line with " db error = " on standard error.
    QVERIFY(errors.text().contains(QStringLiteral(" db error = ")));
    // The rows are unchanged and the highlight stays on row 0.
    QCOMPARE(rowTexts(table), listed);
    QCOMPARE(table->currentRow(), 0);
    QVERIFY(broken.repair());
    QCOMPARE(dataDb->exec("SELECT count(*) FROM Task;"), 0);
    // After the repair Task still counts 2 records, so nothing was deleted.
    QCOMPARE(dataDb->cells.at(0), std::string("2"));
}

void TestReports::exportsAreByteExact()
{
    addTask("2026.12.14", "08:00:00", "дозатор 1", "12.5");
    addTask("2026.12.14", "09:00:00", "дозатор 2", "3");
    addTask("2026.12.14", "10:00:00", "дозатор 1", "0.25");
    addLog("2026.12.14", "08:00:00", "пуск \"дозатор 1\"; ок");
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    {
        ModalAnswer answer(QStringLiteral("Ok"));
        // Saving on the weight page writes two files, the listing and the sums.
        QTest::mouseClick(reports.findChild<QPushButton *>(QStringLiteral("saveDataButton")), Qt::LeftButton);
        QCOMPARE(answer.boxText, QStringLiteral("отчет сохранен"));
    }
    const QByteArray weights = readAll(exported(shareFolder(), QStringLiteral("вес.csv")));
    // "Дата" in Windows-1251, written out by hand.
    QVERIFY(weights.startsWith("\"\xC4\xE0\xF2\xE0\";"));
    // Every field is quoted and followed by ';', and "12.5" is written with a decimal comma as
    // "12,5".
    QCOMPARE(weights, cp1251("\"Дата\";\"Время\";\"Дозатор\";\"Отгружено, кг\";\n"
                             "\"2026.12.14\";\"08:00:00\";\"дозатор 1\";\"12,5\";\n"
                             "\"2026.12.14\";\"09:00:00\";\"дозатор 2\";\"3\";\n"
                             "\"2026.12.14\";\"10:00:00\";\"дозатор 1\";\"0,25\";\n"));
    // The sums file gives the start and end date and time of the listing, a blank line, then the
    // sums: дозатор 1 has 12.5 + 0.25 = 12.75.
    QCOMPARE(readAll(exported(shareFolder(), QStringLiteral("суммарный_вес.csv"))),
             cp1251("\"С\";\"2026.12.14\";\"08:00:00\";\n"
                    "\"По\";\"2026.12.14\";\"10:00:00\";\n"
                    "\n"
                    "\"Дозатор\";\"Отгружено за промежуток, кг\";\n"
                    "\"дозатор 1\";\"12,75\";\n"
                    "\"дозатор 2\";\"3\";\n"));

    QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
    {
        ModalAnswer answer(QStringLiteral("Ok"));
        QTest::mouseClick(reports.findChild<QPushButton *>(QStringLiteral("saveLogButton")), Qt::LeftButton);
        QCOMPARE(answer.boxText, QStringLiteral("отчет сохранен"));
    }
    // The quote inside the event text doubled, the semicolon kept inside the quotes.
    QCOMPARE(readAll(exported(shareFolder(), QStringLiteral("события.csv"))),
             cp1251("\"Дата\";\"Время\";\"Событие\";\n"
                    "\"2026.12.14\";\"08:00:00\";\"пуск \"\"дозатор 1\"\"; ок\";\n"));
    // The busy window was up while the files were written, and is gone now.
    QDialog *busy = nullptr;
    // The busy window is found among the dialog's children by its title.
    for (QDialog *dialog : reports.findChildren<QDialog *>())
        if (dialog->windowTitle() == QStringLiteral("запись файла"))
            busy = dialog;
    QVERIFY(busy && busy->isHidden());
    // Only the finished files are there.
    QCOMPARE(QDir(shareFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}

void TestReports::furtherDriveIsTheFirstOtherDrive()
{
    addLog("2026.12.14", "08:00:00", "a");
    Reports reports(dataDb.get(), logDb.get());
    // With only D: there is no other volume to list.
    QCOMPARE(reports.GetVolumeList(), QStringList());
    reports.show();
    QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
    {
        ModalAnswer answer(QStringLiteral("Ok"));
        QTest::mouseClick(reports.findChild<QPushButton *>(QStringLiteral("saveLogButton")), Qt::LeftButton);
        QCOMPARE(answer.boxText, QStringLiteral("отчет сохранен"));
    }

    // A USB stick linked as E:, and a further drive G: after it.
    QTemporaryDir stick;
    // The link at "e:" makes drive E: a link to the temporary folder.
    QVERIFY(QFile::link(stick.path(), drive("e:")));
    QVERIFY(QDir().mkpath(drive("g:")));
    // Volumes other than D: are listed as "X:\\" in letter order.
    QCOMPARE(reports.GetVolumeList(), (QStringList{QStringLiteral("E:\\"), QStringLiteral("G:\\")}));
    // The share is emptied so that exported() finds only the new file there.
    QVERIFY(QDir(shareFolder()).removeRecursively() && QDir().mkpath(shareFolder()));
    {
        ModalAnswer answer(QStringLiteral("Ok"));
        QTest::mouseClick(reports.findChild<QPushButton *>(QStringLiteral("saveLogButton")), Qt::LeftButton);
        QCOMPARE(answer.boxText, QStringLiteral("отчет сохранен"));
    }
    const QByteArray expected = cp1251("\"Дата\";\"Время\";\"Событие\";\n\"2026.12.14\";\"08:00:00\";\"a\";\n");
    // The same bytes go to the first other drive, E:, and to the share; G: receives nothing.
    QCOMPARE(readAll(exported(stick.path(), QStringLiteral("события.csv"))), expected);
    QCOMPARE(readAll(exported(shareFolder(), QStringLiteral("события.csv"))), expected);
    QCOMPARE(QDir(drive("g:")).entryList(QDir::Files).size(), 0);
}

// Three failures: a read-only share, a limited file size, and a read-only further drive.
void TestReports::exportIntoAFolderThatFailsIsNotSaved_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("further");
    QTest::newRow("read-only export folder") << QStringLiteral("read-only") << false;
    QTest::newRow("full disk") << QStringLiteral("full") << false;
    QTest::newRow("read-only further drive") << QStringLiteral("read-only") << true;
}

void TestReports::exportIntoAFolderThatFailsIsNotSaved()
{
    QFETCH(QString, fault);
    QFETCH(bool, further);
    // 200 records make an export long enough to pass the size limit set below.
    for (int i = 0; i < 200; ++i)
        addTask("2026.12.14", "08:00:00", "дозатор 1", "12.5");
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    if (further)
        QVERIFY(QDir().mkpath(drive("e:")));
    // The folder that is made to fail: E: for the further-drive row, else the share.
    const QString failing = further ? drive("e:") : shareFolder();
    FileModesBind modesBind;
    std::unique_ptr<FileSizeLimit> limit;
    if (fault == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(failing, QFile::ReadOwner | QFile::ExeOwner));
    else
        limit = std::make_unique<FileSizeLimit>(100);
    ModalAnswer answer(QStringLiteral("Ok"));
    QTest::mouseClick(reports.findChild<QPushButton *>(QStringLiteral("saveDataButton")), Qt::LeftButton);
    // The limit and the permissions are undone right after the click, before a failing check can
    // end the test, so the folder can still be removed.
    limit.reset();
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(answer.boxText, QStringLiteral("отчет не сохранен"));
    // Nothing half-written is left where it failed.
    QCOMPARE(QDir(failing).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

void TestReports::plantedLinkAtTheExportNameIsLeftAlone()
{
    addLog("2026.12.14", "08:00:00", "a");
    QVERIFY(QDir().mkpath(shareFolder()));
    // The file the planted links point at, holding "keep".
    QFile victim(folder->filePath(QStringLiteral("victim")));
    QVERIFY(victim.open(QIODevice::WriteOnly) && victim.write("keep") == 4);
    victim.close();
    // Links at the names of this second and the next few.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList links;
    for (int second = 0; second < 5; ++second) {
        // The export name carries the current second, so links for this second and the next four
        // cover the moment of the save.
        links << shareFolder() + u'/' + now.addSecs(second).toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_"))
                     + QStringLiteral("события.csv");
        QVERIFY(QFile::link(victim.fileName(), links.last()));
    }
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
    ModalAnswer answer(QStringLiteral("Ok"));
    QTest::mouseClick(reports.findChild<QPushButton *>(QStringLiteral("saveLogButton")), Qt::LeftButton);
    // The save is refused rather than written through a link.
    QCOMPARE(answer.boxText, QStringLiteral("отчет не сохранен"));
    QCOMPARE(readAll(victim.fileName()), QByteArray("keep"));
    for (const QString &link : qAsConst(links))
        QCOMPARE(QFileInfo(link).symLinkTarget(), victim.fileName());
    // Victim content, link targets and file count are unchanged, so the save added nothing.
    QCOMPARE(QDir(shareFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), links.size());
}

void TestReports::storageLabelsShowMegabytes()
{
    Reports reports(dataDb.get(), logDb.get());
    QCOMPARE(reports.findChild<QLabel *>(QStringLiteral("dataFileSize"))->text(), QStringLiteral("1 Мб"));
    // 1,572,864 bytes are 1.500 Мб.
    QCOMPARE(dataDb->exec("CREATE TABLE filler (b BLOB);"), 0);
    // The page size lets the final check allow at most one page over the target.
    QCOMPARE(dataDb->exec("PRAGMA page_size;"), 0);
    const qint64 page = std::stoll(dataDb->cells.at(0));
    // Grown in steps that halve the distance, each one transaction.
    for (qint64 size; (size = QFileInfo(QString::fromStdString(dataDb->fileName)).size()) < 1572864;)
        QCOMPARE(dataDb->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                              + std::to_string(std::max<qint64>(1, (1572864 - size) / 2000))
                              + ") INSERT INTO filler SELECT zeroblob(1000) FROM n;"),
                 0);
    QVERIFY(QFileInfo(QString::fromStdString(dataDb->fileName)).size() < 1572864 + page);
    reports.show();
    // 1,572,864 / 1,048,576 = 1.5, shown with three decimals.
    QCOMPARE(reports.findChild<QLabel *>(QStringLiteral("dataFileSize"))->text(), QStringLiteral("1.500 Мб"));
    QVERIFY(reports.findChild<QLabel *>(QStringLiteral("logFileSize"))->text().endsWith(QStringLiteral(" Мб")));
    const QString free = reports.findChild<QLabel *>(QStringLiteral("diskFreeSpace"))->text();
    // The free space is digits, a dot, exactly three decimals and " Мб".
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]{3} Мб$")).match(free).hasMatch(), qPrintable(free));
    QVERIFY(free != QStringLiteral("0.000 Мб"));
    // Without drive D: there is no free space to show.
    QVERIFY(QDir(drive("d:")).removeRecursively());
    reports.hide();
    reports.show();
    QCOMPARE(reports.findChild<QLabel *>(QStringLiteral("diskFreeSpace"))->text(), QStringLiteral("0.000 Мб"));
}

// CreateShare and DeleteShare only print that nothing was done.
void TestReports::networkShareIsNotSupported()
{
    Reports reports(dataDb.get(), logDb.get());
    StderrCapture errors;
    reports.CreateShare(QStringLiteral("share"), QStringLiteral("D:\\share"));
    reports.DeleteShare(QStringLiteral("share"));
    // Exactly those two messages, each starting and ending with a line feed.
    QCOMPARE(errors.text(), QStringLiteral("\nShare NOT created\n\nShare NOT deleted\n"));
}

void TestReports::dateIndexIsAddedToBothTables()
{
    addTask("2026.12.14", "08:00:00", "д1", "1");
    addLog("2026.12.14", "08:00:00", "a");
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
    // Task_date is on Task once the weight page has loaded, and Log_date on Log once the log page
    // has.
    QCOMPARE(dataDb->exec("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Task';"), 0);
    QCOMPARE(dataDb->cells, std::vector<std::string>{"Task_date"});
    QCOMPARE(logDb->exec("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Log';"), 0);
    QCOMPARE(logDb->cells, std::vector<std::string>{"Log_date"});
    // The day's first and last records are found through it.
    QCOMPARE(logDb->exec("EXPLAIN QUERY PLAN SELECT MAX(id) FROM Log WHERE date = '2026.12.14';"), 0);
    QVERIFY(QString::fromStdString(logDb->cells.back()).contains(QStringLiteral("Log_date")));
}

void TestReports::readOnlyFileIsListedWithoutTheIndex()
{
    addTask("2026.12.13", "08:00:00", "д1", "1");
    addTask("2026.12.14", "08:00:00", "д1", "2");
    const std::string path = dataDb->fileName;
    dataDb.reset();
    FileModesBind modesBind;
    // Owner read only, set before reopening so that the connection opens read-only.
    QVERIFY(QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner));
    dataDb = std::make_unique<SqliteDb>(path);
    QVERIFY(dataDb->isReadOnly());
    StderrCapture errors;
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    // Making the index fails and is printed, but the listing goes on.
    QVERIFY(errors.text().contains(QStringLiteral("\n Reports::ensureDateIndex db error = ")));
    QCOMPARE(items(combo(reports, "fromComboBox")), (QStringList{QStringLiteral("2026.12.13"), QStringLiteral("2026.12.14")}));
    // Without the index both dates and the latest day's record are still listed.
    QCOMPARE(rowTexts(reports.findChild<QTableWidget *>(QStringLiteral("dataTable"))),
             QStringList{QStringLiteral("2026.12.14|08:00:00|д1|2")});
    // Write permission is restored so the temporary folder can be removed.
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner);
}

// Both rows make the first showing fail to add the index; only the lock is released before the
// second.
void TestReports::dateIndexIsTriedOnceAShowingUntilItExists_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("repaired"); // the fault is gone before the second showing
    QTest::newRow("lock held, then released") << int(DatabaseFault::Locked) << true;
    QTest::newRow("read-only file") << int(DatabaseFault::ReadOnlyFile) << false;
}

void TestReports::dateIndexIsTriedOnceAShowingUntilItExists()
{
    QFETCH(int, fault);
    QFETCH(bool, repaired);
    addTask("2026.12.14", "08:00:00", "д1", "1");
    FileModesBind modesBind;
    DatabaseFault broken(DatabaseFault::Kind(fault), "Task");
    QVERIFY(reopenDataDbWith(broken));
    Reports reports(dataDb.get(), logDb.get());
    auto *table = reports.findChild<QTableWidget *>(QStringLiteral("dataTable"));
    const QString failure = QStringLiteral("\n Reports::ensureDateIndex db error = ");
    // A showing, and the weight page refreshed three times more within it.
    const auto showAndRefresh = [&] {
        reports.show();
        // Update, then the log page and back: the weight page loads three more times within the
        // showing.
        QTest::mouseClick(reports.findChild<QPushButton *>(QStringLiteral("updateDataButton")), Qt::LeftButton);
        QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("logShowButton")), Qt::LeftButton);
        QTest::mouseClick(reports.findChild<TabShowButtonEmbedded *>(QStringLiteral("dataShowButton")), Qt::LeftButton);
    };
    // Index names on Task, or a marker vector when the query itself fails, so a failed query never
    // looks like an empty result.
    const auto dateIndexes = [&] {
        return dataDb->exec("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Task';") == 0
                   ? dataDb->cells
                   : std::vector<std::string>{"(query failed)"};
    };
    {
        StderrCapture errors;
        showAndRefresh();
        // Within one showing the failed attempt is printed once, not at every refresh.
        QCOMPARE(errors.text().count(failure), 1);
    }
    // No index was made, yet the record is still listed.
    QCOMPARE(dateIndexes(), std::vector<std::string>{});
    QCOMPARE(table->rowCount(), 1); // listed without it

    // The lock is released before the second showing.
    if (repaired)
        QVERIFY(broken.repair());
    reports.hide();
    {
        StderrCapture errors;
        showAndRefresh();
        // The next showing tries again: it succeeds silently when the fault is gone and fails once
        // more when it is not.
        QCOMPARE(errors.text().count(failure), repaired ? 0 : 1);
    }
    QCOMPARE(dateIndexes(), repaired ? std::vector<std::string>{"Task_date"} : std::vector<std::string>{});
    QCOMPARE(table->rowCount(), 1);
    // The read-only fault is undone at the end so it does not outlive the test.
    if (!repaired)
        QVERIFY(broken.repair());
}

void TestReports::showsInTheMiddleOfTheWindowItCovers()
{
    // Without a window manager nothing places the dialog but the dialog itself.
    QWidget window;
    // A plain window of 1024 by 600 at the origin, for the dialog to cover.
    window.setGeometry(0, 0, 1024, 600);
    window.show();
    // The window is made active so that the dialog has a window to centre over.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Reports reports(dataDb.get(), logDb.get());
    reports.show();
    // In the middle of the window, kept on the screen where the screen is narrower.
    const QRect screen = reports.screen()->geometry();
    // The vertical centres always match.
    QCOMPARE(reports.frameGeometry().center().y(), window.frameGeometry().center().y());
    // When the screen is at least 24 pixels wider than the dialog's frame, the dialog is centred
    // over the window; otherwise it sits at the screen's left edge.
    if (screen.width() >= reports.frameGeometry().width() + 24)
        QCOMPARE(reports.frameGeometry().center().x(), window.frameGeometry().center().x());
    else
        QCOMPARE(reports.frameGeometry().left(), screen.left());
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
