/*
 * Shows the weighing records and the event log, two SQLite tables, as pages of one modal dialog.
 * There the operator narrows them by date and time, deletes records and exports CSV. Page holds
 * what differs between the tables (SQL, member pointers, diagnostic texts), so each step is
 * written once. Showing the dialog or a page runs refresh, and each list choice cascades through
 * AddToDate, findRange and AddToTime to listRows. firstRecordId, lastRecordId and the chosen times
 * form the window that listRows, deleteListed and the exports share; selectedRecordId holds the
 * row for a single deletion.
 */
#include "reports.h"

#include "accesslevel.h"
#include "diagnostics.h"
#include "resources.h"
#include "sqlitedb.h"
#include "storage.h"
#include "drivemap.h"
#include "tabshowbuttonembedded.h"
#include "usersimple.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCodec>
#include <QVBoxLayout>

namespace {

// setupUi adds the pages in this order, so these match the tab widget's own indexes.
constexpr int DataPage = 0;
constexpr int LogPage = 1;
constexpr int DialogWidth = 1000;
constexpr int DialogHeight = 455;
// This is 1024 × 1024, so 5242880 bytes show as "5.000 Мб".
constexpr double BytesPerMegabyte = 1048576.0;

// Export copies go to this folder. StorageDrive is the drive whose free space the dialog shows.
const QString ExportFolder = QStringLiteral("D:\\share");
const QString StorageDrive = QStringLiteral("D:\\");

QFont smallFont()
{
    QFont font = QApplication::font();
    font.setPointSize(10);
    return font;
}

// Returns the widget with its own type, so the helpers below can go on setting its members.
template<typename W>
W *place(W *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QRect &geometry, const char *icon)
{
    auto *button = place(new QPushButton(parent), name, geometry);
    // No widget takes keyboard focus, since the dialog is worked by touch.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(32, 32));
    // A null icon name leaves the button without an icon.
    if (icon)
        button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}

QPushButton *pageButton(QWidget *parent, const char *name, const QRect &geometry, const char *icon)
{
    QPushButton *pushButton = button(parent, name, geometry, icon);
    pushButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return pushButton;
}

QLabel *heading(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = place(new QLabel(parent), name, geometry);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *smallLabel(QWidget *parent, const char *name, const QRect &geometry, Qt::Alignment horizontal)
{
    auto *label = place(new QLabel(parent), name, geometry);
    label->setFont(smallFont());
    label->setAlignment(horizontal | Qt::AlignVCenter);
    return label;
}

QComboBox *chooser(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *combo = place(new QComboBox(parent), name, geometry);
    combo->setFocusPolicy(Qt::NoFocus);
    return combo;
}

// Rows move with buttons on the touch screen, not with scroll bars, and are never
// edited in place.
QTableWidget *table(QWidget *parent, const char *name, const QRect &geometry, bool selectable)
{
    auto *table = place(new QTableWidget(parent), name, geometry);
    table->setFont(smallFont());
    table->setFocusPolicy(Qt::NoFocus);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(selectable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setGridStyle(Qt::DashLine);
    table->setCornerButtonEnabled(false);
    return table;
}

TabShowButtonEmbedded *showButton(QWidget *parent, const char *name, const QRect &geometry, uint page)
{
    auto *button = place(new TabShowButtonEmbedded(parent), name, geometry);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(32, 32));
    button->setIcon(QIcon(QStringLiteral(":/images/statistics.png")));
    button->setTabNumber(page);
    return button;
}

QString fromDb(const std::string &text)
{
    // The length comes from the string, not from a zero byte.
    return QString::fromUtf8(text.data(), int(text.size()));
}

void reportDbError(const char *text, const SqliteDb *db)
{
    writeDiagnostic(QLatin1String(text) + fromDb(db->lastError));
}

// Empties a table and gives it its header texts, the last column hidden when asked.
void rebuild(QTableWidget *table, const QStringList &headers, bool hideLast)
{
    // clear also drops the header items, so the labels are set again after it.
    table->clear();
    table->setColumnCount(headers.size());
    table->setRowCount(0);
    table->verticalHeader()->hide();
    table->setHorizontalHeaderLabels(headers);
    for (int column = 0; column < headers.size(); ++column)
        table->setColumnHidden(column, hideLast && column == headers.size() - 1);
    table->resizeColumnsToContents();
}

// Fills a rebuilt table from the last result of `db` and highlights its last row.
void fillRows(QTableWidget *table, const SqliteDb *db, bool centred)
{
    // Cells come in rows of nColumn values, so row 2, column 3 of a five-column result is cell 13.
    // Result columns beyond the table's own are skipped.
    const int columns = std::min(db->nColumn, table->columnCount());
    table->setRowCount(db->nRow);
    for (int row = 0; row < db->nRow; ++row)
        for (int column = 0; column < columns; ++column) {
            auto *item = new QTableWidgetItem(fromDb(db->cells[size_t(row) * size_t(db->nColumn) + size_t(column)]));
            if (centred)
                item->setTextAlignment(Qt::AlignHCenter);
            table->setItem(row, column, item);
        }
    table->resizeColumnsToContents();
    // The highlight goes to the newest row but sets no selectedRecordId, so a single deletion
    // still needs a row the operator chose.
    if (db->nRow > 0)
        table->setCurrentCell(db->nRow - 1, 0);
}

QString itemText(const QTableWidgetItem *item)
{
    return item ? item->text() : QString();
}

// One CSV cell: the text between double quotes and a semicolon after. A quote inside
// is doubled, so that a reader finds the cell's end; a weight's first full stop
// becomes the decimal comma.
QString csvCell(QString text, bool decimalComma)
{
    if (decimalComma) {
        const int stop = text.indexOf(u'.');
        // Only the first full stop changes, so "1234.5" becomes "1234,5".
        if (stop >= 0)
            text[stop] = u',';
    }
    // For example, a"b is written as "a""b";
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + QStringLiteral("\";");
}

// The header line and every row of `table`, `columns` columns from the left; the
// columns in `commaColumns` get the decimal comma (not in the header).
QString csvTable(const QTableWidget *table, int columns, std::initializer_list<int> commaColumns)
{
    QString text;
    for (int column = 0; column < columns; ++column)
        text += csvCell(itemText(table->horizontalHeaderItem(column)), false);
    text += u'\n';
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < columns; ++column)
            text += csvCell(itemText(table->item(row, column)),
                            std::find(commaColumns.begin(), commaColumns.end(), column) != commaColumns.end());
        text += u'\n';
    }
    return text;
}

QByteArray windows1251(const QString &text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

QString megabytes(quint64 bytes)
{
    // Three decimals, with the unit after.
    return QStringLiteral("%1 Мб").arg(double(bytes) / BytesPerMegabyte, 0, 'f', 3);
}

} // namespace

namespace Ui {

void ReportsUI::setupUi(QDialog *dialog)
{
    lineResources::init();
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ReportsUI"));
    dialog->setEnabled(true);
    dialog->resize(1000, 484);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(dialog->sizePolicy().hasHeightForWidth());
    dialog->setSizePolicy(policy);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/images/jadri.png")));

    toComboBox = chooser(dialog, "toComboBox", {870, 40, 121, 51});
    label = heading(dialog, "label", {730, 0, 121, 41});
    fromComboBox = chooser(dialog, "fromComboBox", {730, 40, 121, 51});
    label_2 = heading(dialog, "label_2", {870, 0, 121, 41});
    closeButton = button(dialog, "closeButton", {730, 402, 261, 51}, ":/images/shift_left.png");

    // The negative origin puts the tab widget's frame outside the dialog's top and left edges.
    tabWidget = place(new QTabWidget(dialog), "tabWidget", {-10, -10, 731, 491});
    tabWidget->setTabPosition(QTabWidget::South);
    tabWidget->setTabShape(QTabWidget::Triangular);

    // Has no parent until addTab takes it into the tab widget.
    dataTab = new QWidget();
    dataTab->setObjectName(QStringLiteral("dataTab"));
    dataTable = table(dataTab, "dataTable", {10, 50, 711, 181}, true);
    dataSumTable = table(dataTab, "dataSumTable", {10, 300, 711, 161}, false);
    label_3 = heading(dataTab, "label_3", {10, 10, 651, 41});
    deleteDataButton = pageButton(dataTab, "deleteDataButton", {10, 240, 151, 51}, ":/images/delete_1.png");
    saveDataButton = button(dataTab, "saveDataButton", {540, 240, 181, 51}, ":/images/pen.png");
    deleteAllDataButton = pageButton(dataTab, "deleteAllDataButton", {190, 240, 151, 51}, ":/images/stop.png");
    updateDataButton = pageButton(dataTab, "updateDataButton", {370, 240, 141, 51}, ":/images/check.png");
    // Added first, so it sits at DataPage; the log page follows at LogPage.
    tabWidget->addTab(dataTab, QString());

    logTab = new QWidget();
    logTab->setObjectName(QStringLiteral("logTab"));
    logTable = table(logTab, "logTable", {10, 50, 711, 351}, true);
    // Its columns come from rebuild when rows are listed.
    logTable->setColumnCount(0);
    label_4 = heading(logTab, "label_4", {10, 10, 651, 41});
    // The event log is only read: its delete buttons stay disabled, below the shown area.
    deleteLogButton = pageButton(logTab, "deleteLogButton", {10, 500, 151, 51}, ":/images/delete_1.png");
    deleteLogButton->setEnabled(false);
    saveLogButton = button(logTab, "saveLogButton", {540, 410, 181, 51}, ":/images/pen.png");
    deleteAllLogButton = pageButton(logTab, "deleteAllLogButton", {190, 500, 151, 51}, ":/images/stop.png");
    deleteAllLogButton->setEnabled(false);
    updateLogButton = pageButton(logTab, "updateLogButton", {370, 410, 141, 51}, ":/images/check.png");
    tabWidget->addTab(logTab, QString());

    // The dialog switches the pages itself: the buttons name no tab widget.
    dataShowButton = showButton(dialog, "dataShowButton", {730, 340, 121, 51}, DataPage);
    logShowButton = showButton(dialog, "logShowButton", {870, 340, 121, 51}, LogPage);
    logFileSize = smallLabel(dialog, "logFileSize", {910, 230, 81, 31}, Qt::AlignRight);
    diskFreeSpace = smallLabel(dialog, "diskFreeSpace", {910, 270, 81, 31}, Qt::AlignRight);
    timeToComboBox = chooser(dialog, "timeToComboBox", {870, 100, 121, 51});
    timeFromComboBox = chooser(dialog, "timeFromComboBox", {730, 100, 121, 51});
    downData = button(dialog, "downData", {730, 250, 51, 51}, ":/images/down_1.png");
    upData = button(dialog, "upData", {730, 190, 51, 51}, ":/images/up_1.png");
    dataFileSize = smallLabel(dialog, "dataFileSize", {910, 190, 81, 31}, Qt::AlignRight);
    dataFileSize_1 = smallLabel(dialog, "dataFileSize_1", {790, 190, 111, 31}, Qt::AlignLeft);
    logFileSize_1 = smallLabel(dialog, "logFileSize_1", {790, 230, 111, 31}, Qt::AlignLeft);
    diskFreeSpace_1 = smallLabel(dialog, "diskFreeSpace_1", {790, 270, 111, 31}, Qt::AlignLeft);

    QWidget::setTabOrder(saveDataButton, closeButton);
    // Runs after every widget exists, since it sets texts on all of them.
    retranslateUi(dialog);
    // Close only hides, so the dialog keeps its state until shown again.
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QWidget::hide);
    tabWidget->setCurrentIndex(DataPage);
}

void ReportsUI::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QStringLiteral("отчеты"));
    label->setText(QStringLiteral("с"));
    label_2->setText(QStringLiteral("по"));
    closeButton->setText(QStringLiteral("закрыть"));
    label_3->setText(QStringLiteral("вес"));
    deleteDataButton->setText(QStringLiteral("удалить\nзапись"));
    saveDataButton->setText(QStringLiteral("сохранить\nотчет"));
    deleteAllDataButton->setText(QStringLiteral("удалить\nвсе записи"));
    updateDataButton->setText(QStringLiteral("обновить"));
    tabWidget->setTabText(DataPage, QStringLiteral("dataTab"));
    label_4->setText(QStringLiteral("события"));
    deleteLogButton->setText(QStringLiteral("удалить\nзапись"));
    saveLogButton->setText(QStringLiteral("сохранить\nотчет"));
    deleteAllLogButton->setText(QStringLiteral("удалить\nвсе записи"));
    updateLogButton->setText(QStringLiteral("обновить"));
    tabWidget->setTabText(LogPage, QStringLiteral("logTab"));
    dataShowButton->setText(QStringLiteral("вес       "));
    dataShowButton->setTabWidgetObjectName(QString());
    logShowButton->setText(QStringLiteral("события"));
    logShowButton->setTabWidgetObjectName(QString());
    logFileSize->setText(QStringLiteral("1 Мб"));
    diskFreeSpace->setText(QStringLiteral("1 Мб"));
    downData->setText(QString());
    upData->setText(QString());
    dataFileSize->setText(QStringLiteral("1 Мб"));
    dataFileSize_1->setText(QStringLiteral("история веса:"));
    logFileSize_1->setText(QStringLiteral("журнал событий:"));
    diskFreeSpace_1->setText(QStringLiteral("свободное место:"));
}

} // namespace Ui

// The two tables differ only in these.
struct Reports::Page
{
    int index;
    // Pointers to members let the one static Page serve whichever Reports object uses it, through
    // this->* and ui.*.
    SqliteDb *Reports::*db;
    QTableWidget *Ui::ReportsUI::*table;
    QTableWidget *Ui::ReportsUI::*sumTable; // null for the event log
    QStringList headers;
    // The index statement that ensureDateIndex runs at most once per showing.
    const char *dateIndex;
    const char *dates;
    const char *datesWithoutIndex;
    const char *firstId;
    const char *lastId;
    const char *times;
    // Binds the four values of listedWindow in order. The id column must come last, matching the
    // headers, because the hidden last column is read as the record id.
    const char *rows;
    const char *sums;
    const char *deleteOne;
    const char *deleteListed;
    // Diagnostic texts of the failures, before the engine's message.
    const char *datesError;
    const char *idError;
    const char *timesError;
    const char *rowsError;
    const char *sumsError;
    const char *deleteOneError;
    const char *deleteListedError;
};

// The date list hops from each date to the next through the date index, one look-up a
// date, where a DISTINCT would read every record's entry; without the index each hop
// would scan the table, so then the DISTINCT is used.
// The listed records are those of the id range whose time lies between the chosen
// times. The time list holds every time of the range in order, so this window is the
// same set as the chosen times themselves, yet costs two bound values however many
// times the day has.
const Reports::Page &Reports::dataPage() const
{
    // Built once, on first use. Its initialisers follow Page's fields in order, so a new field
    // needs its value at the same place in both pages. In the recursive date list, the dates a, a
    // and b yield a, then the smallest date after it, b, then NULL, which ends the recursion and
    // is filtered out.
    static const Page page{
        DataPage, &Reports::dataDb, &Ui::ReportsUI::dataTable, &Ui::ReportsUI::dataSumTable,
        {QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Дозатор"), QStringLiteral("Отгружено, кг"),
         QStringLiteral("id")},
        "CREATE INDEX IF NOT EXISTS Task_date ON Task (date);",
        "WITH RECURSIVE dates(date) AS (SELECT MIN(date) FROM Task UNION ALL "
        "SELECT (SELECT MIN(date) FROM Task WHERE date > dates.date) FROM dates WHERE dates.date IS NOT NULL) "
        "SELECT date FROM dates WHERE date IS NOT NULL;",
        "SELECT DISTINCT date FROM Task ORDER BY date;",
        "SELECT MIN(id) FROM Task WHERE date = ?;",
        "SELECT MAX(id) FROM Task WHERE date = ?;",
        "SELECT DISTINCT time FROM Task WHERE id >= ? AND id <= ? ORDER BY time;",
        "SELECT date, time, doser_name, uploaded_weight, id FROM Task "
        "WHERE id >= ? AND id <= ? AND time >= ? AND time <= ? ORDER BY id;",
        "SELECT doser_name, SUM(uploaded_weight) FROM Task "
        "WHERE id >= ? AND id <= ? AND time >= ? AND time <= ? GROUP BY doser_name;",
        "DELETE FROM Task WHERE id = ?;",
        "DELETE FROM Task WHERE id >= ? AND id <= ? AND time >= ? AND time <= ?;",
        "\n UpdateData db error = ",
        "\n Reports::GetDataInfo db error = ",
        "\n GetDataInfo db error = ",
        "\n Reports::GetDataInfoUseingTime db error = ",
        "\n Reports::GetDataInfo db error = ",
        "\n Reports::DeleteData() db error = ",
        "\n Reports::DeleteAllData db error = ",
    };
    return page;
}

const Reports::Page &Reports::logPage() const
{
    // The same statements on the Log table. The log has no sums table, so its sums statement and
    // error text are null; listRows checks sumTable before using them.
    static const Page page{
        LogPage, &Reports::logDb, &Ui::ReportsUI::logTable, nullptr,
        {QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Событие"), QStringLiteral("id")},
        "CREATE INDEX IF NOT EXISTS Log_date ON Log (date);",
        "WITH RECURSIVE dates(date) AS (SELECT MIN(date) FROM Log UNION ALL "
        "SELECT (SELECT MIN(date) FROM Log WHERE date > dates.date) FROM dates WHERE dates.date IS NOT NULL) "
        "SELECT date FROM dates WHERE date IS NOT NULL;",
        "SELECT DISTINCT date FROM Log ORDER BY date;",
        "SELECT MIN(id) FROM Log WHERE date = ?;",
        "SELECT MAX(id) FROM Log WHERE date = ?;",
        "SELECT DISTINCT time FROM Log WHERE id >= ? AND id <= ? ORDER BY time;",
        "SELECT date, time, log_str, id FROM Log "
        "WHERE id >= ? AND id <= ? AND time >= ? AND time <= ? ORDER BY id;",
        nullptr,
        "DELETE FROM Log WHERE id = ?;",
        "DELETE FROM Log WHERE id >= ? AND id <= ? AND time >= ? AND time <= ?;",
        "\n UpdateLog db error = ",
        "\n Reports::GetLogInfo db error = ",
        "\n GetLogInfo db error = ",
        "\n Reports::GetLogInfoUseingTime db error = ",
        nullptr,
        "\n Reports::DeleteLog() db error = ",
        "\n Reports::DeleteAllLogs db error = ",
    };
    return page;
}

Reports::Reports(SqliteDb *dataDb, SqliteDb *logDb, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
    , dataDb(dataDb)
    , logDb(logDb)
{
    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Closing hides the dialog; the object lives on and is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Fixed before the form is built, so the form's own size does not change it.
    setFixedSize(DialogWidth, DialogHeight);
    // Qt 5 has no process-wide C-string codec; the CSV files are encoded explicitly.

    busyDialog = new QDialog(this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    // A child of this dialog, shown only while saveFiles writes.
    busyDialog->setWindowTitle(QStringLiteral(" "));
    busyDialog->setModal(true);
    busyLayout = new QVBoxLayout();
    busyLabel = new QLabel(QStringLiteral(" "));
    busyLabel->setFont(font());
    busyBar = new QProgressBar();
    busyBar->setTextVisible(false);
    // The style created here gets the bar as its parent, so it is deleted with the bar. When the
    // style cannot be created, the bar keeps the default look.
    if (QStyle *plastique = QStyleFactory::create(QStringLiteral("Plastique"))) {
        plastique->setParent(busyBar);
        busyBar->setStyle(plastique);
    }
    busyLayout->addWidget(busyLabel);
    busyLayout->addWidget(busyBar);
    busyDialog->setLayout(busyLayout);
    busyDialog->hide();

    warningBox = new QMessageBox(this);
    warningBox->setIcon(QMessageBox::Warning);
    warningBox->setWindowTitle(QStringLiteral("внимание"));
    warningBox->setTextFormat(Qt::RichText);
    warningBox->setFont(QApplication::font());
    // The box's only button: pressing it ends warn's exec.
    okButton = warningBox->addButton(QStringLiteral("Ok"), QMessageBox::YesRole);
    okButton->setFont(QApplication::font());
    questionBox = new QMessageBox(this);
    questionBox->setIcon(QMessageBox::Question);
    questionBox->setWindowTitle(QStringLiteral("сообщение"));
    yesButton = questionBox->addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    // The deletions compare the clicked button with yesButton, so any other answer cancels,
    // closing the box included.
    noButton = questionBox->addButton(QStringLiteral("Нет"), QMessageBox::NoRole);

    ui.setupUi(this);
    // The dialog filters its own events, which is how eventFilter sees its Show event.
    installEventFilter(this);

    connect(ui.upData, &QPushButton::clicked, this, &Reports::DataUpClicked);
    connect(ui.downData, &QPushButton::clicked, this, &Reports::DataDownClicked);
    connect(ui.dataShowButton, &QPushButton::clicked, this, &Reports::ShowData);
    connect(ui.logShowButton, &QPushButton::clicked, this, &Reports::ShowLog);
    connect(ui.dataTable, &QTableWidget::itemClicked, this, &Reports::DataTableClicked);
    connect(ui.logTable, &QTableWidget::itemClicked, this, &Reports::LogTableClicked);
    connect(ui.updateDataButton, &QPushButton::clicked, this, &Reports::UpdateData);
    connect(ui.deleteDataButton, &QPushButton::clicked, this, &Reports::DeleteData);
    connect(ui.deleteAllDataButton, &QPushButton::clicked, this, &Reports::DeleteAllData);
    connect(ui.saveDataButton, &QPushButton::clicked, this, &Reports::SaveData);
    connect(ui.updateLogButton, &QPushButton::clicked, this, &Reports::UpdateLog);
    connect(ui.deleteLogButton, &QPushButton::clicked, this, &Reports::DeleteLog);
    connect(ui.deleteAllLogButton, &QPushButton::clicked, this, &Reports::DeleteAllLogs);
    connect(ui.saveLogButton, &QPushButton::clicked, this, &Reports::SaveLog);
    // Each fill of a list blocks its signals and runs the next step itself, so a
    // change by the operator and a fill both run it exactly once.
    connect(ui.fromComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Reports::AddToDate);
    connect(ui.toComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Reports::GetInfo);
    connect(ui.timeFromComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Reports::AddToTime);
    connect(ui.timeToComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Reports::GetInfoUseingTime);
    ui.tabWidget->setCurrentIndex(DataPage);

    shareFolderPath = ExportFolder;
    platform::makePath(shareFolderPath + u'\\'); // a missing folder shows when an export fails
}

Reports::~Reports()
{
    // Deleting a child removes it from its parent, so the base clean-up does not reach these
    // again.
    delete busyBar;
    delete busyLabel;
    delete busyLayout;
    delete busyDialog;
    delete warningBox;
    delete questionBox;
}

bool Reports::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this || event->type() != QEvent::Show)
        return QDialog::eventFilter(watched, event);
    // Only access levels below ACCESS_TECHNOLOGIST see the delete buttons. The log's delete
    // buttons stay disabled either way.
    const bool mayDelete = UserSimple::GetAccessLevel() < AccessLevel::ACCESS_TECHNOLOGIST;
    for (QPushButton *button : {ui.deleteDataButton, ui.deleteAllDataButton, ui.deleteLogButton,
                                ui.deleteAllLogButton})
        button->setVisible(mayDelete);
    // Each showing gets a fresh attempt at both date indexes.
    dateIndexTried[DataPage] = dateIndexTried[LogPage] = false;
    placeOverActiveWindow();
    if (ui.tabWidget->currentIndex() == DataPage)
        UpdateData();
    if (ui.tabWidget->currentIndex() == LogPage)
        UpdateLog();
    // Every Show event of the dialog ends here.
    return true;
}

// The Show event stops here, so the dialog's own placing never runs; without a window
// manager the window would open at the screen's corner. It goes to the middle of the
// window it covers, kept on the screen.
void Reports::placeOverActiveWindow()
{
    QWidget *over = QApplication::activeWindow();
    // The dialog itself is no window to centre on.
    if (over == this)
        over = nullptr;
    // With no other window, it centres on the primary screen's free area.
    QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = over ? over->frameGeometry() : screen->availableGeometry();
    // expandedTo keeps the frame at least the dialog's size, in case the frame reports less.
    QRect frame(QPoint(0, 0), frameGeometry().size().expandedTo(size()));
    frame.moveCenter(area.center());
    const QRect bounds = screen->geometry();
    // Clamped into the screen. On a screen 1024 wide, a 1000-wide frame centred at left −50 moves
    // to 0, and one at 60 moves to 24.
    frame.moveLeft(std::max(bounds.left(), std::min(frame.left(), bounds.right() - frame.width() + 1)));
    frame.moveTop(std::max(bounds.top(), std::min(frame.top(), bounds.bottom() - frame.height() + 1)));
    move(frame.topLeft());
}

void Reports::refresh(const Page &page)
{
    UpdateStorageInfo();
    {
        // The lists are blocked while cleared, so AddToDate and GetInfo do not run on half-emptied
        // lists.
        const QSignalBlocker fromBlock(ui.fromComboBox);
        const QSignalBlocker toBlock(ui.toComboBox);
        ui.fromComboBox->clear();
        ui.toComboBox->clear();
    }
    selectedRecordId.clear();
    // Zero ids mean no range, which deleteListed refuses.
    firstRecordId = 0;
    lastRecordId = 0;
    SqliteDb *db = this->*page.db;
    // Nothing more is read without an open database.
    if (!db || !db->isOpen)
        return;
    ensureDateIndex(page);
    // exec returns 0 on success throughout this file.
    if (db->exec(dateIndexReady[page.index] ? page.dates : page.datesWithoutIndex) != 0) {
        reportDbError(page.datesError, db);
        return;
    }
    if (db->nRow > 0) {
        QStringList dates;
        for (int row = 0; row < db->nRow; ++row)
            dates << fromDb(db->cells[size_t(row) * size_t(db->nColumn)]);
        {
            const QSignalBlocker block(ui.fromComboBox);
            ui.fromComboBox->addItems(dates);
            // The newest date is chosen, so the dialog opens on the last day.
            ui.fromComboBox->setCurrentIndex(ui.fromComboBox->count() - 1);
        }
        AddToDate(ui.fromComboBox->currentIndex());
    } else {
        // With no dates, findRange finds no id for the empty date text and goes straight to
        // listRows. That leaves the table rebuilt and empty.
        findRange(page);
    }
}

// Without an index on the date the date list and the day's first and last records each
// scan the whole table, which on a log of years takes most of a second. The index is
// only added: any reader's statements still work on the file. A file that cannot be
// written now (another program's lock, a read-only file) is read without it; each
// attempt may wait out the lock, so there is one a showing, not one a refresh.
void Reports::ensureDateIndex(const Page &page)
{
    // Ready stays set across showings; tried is reset at each showing by eventFilter.
    if (dateIndexReady[page.index] || dateIndexTried[page.index])
        return;
    dateIndexTried[page.index] = true;
    SqliteDb *db = this->*page.db;
    // A success spares later showings the attempt; a failure is reported once per showing.
    dateIndexReady[page.index] = db->exec(page.dateIndex) == 0;
    if (!dateIndexReady[page.index])
        reportDbError("\n Reports::ensureDateIndex db error = ", db);
}

void Reports::UpdateData()
{
    refresh(dataPage());
}

void Reports::UpdateLog()
{
    refresh(logPage());
}

void Reports::AddToDate(int index)
{
    {
        const QSignalBlocker block(ui.toComboBox);
        ui.toComboBox->clear();
        // An empty from-list (index −1) ends here, without GetInfo.
        if (index < 0)
            return;
        // Dates a, b and c with b chosen give the to-list b, c, with b current, so the range is
        // one day.
        for (int item = index; item < ui.fromComboBox->count(); ++item)
            ui.toComboBox->addItem(ui.fromComboBox->itemText(item));
        ui.toComboBox->setCurrentIndex(0);
    }
    // Called directly because the to-list's signals were blocked.
    GetInfo();
}

void Reports::GetInfo()
{
    // Only the current page is read; the other keeps its rows until it is shown.
    if (ui.tabWidget->currentIndex() == DataPage)
        GetDataInfo();
    if (ui.tabWidget->currentIndex() == LogPage)
        GetLogInfo();
}

void Reports::GetDataInfo()
{
    findRange(dataPage());
}

void Reports::GetLogInfo()
{
    findRange(logPage());
}

// The id range runs from the first record of the from-date to the last of the to-date;
// its times fill the time lists, and the rows follow. Whatever stops the chain, the
// page's table is rebuilt, so it never shows rows of an earlier choice.
void Reports::findRange(const Page &page)
{
    SqliteDb *db = this->*page.db;
    if (!db || !db->isOpen)
        return;
    {
        const QSignalBlocker fromBlock(ui.timeFromComboBox);
        const QSignalBlocker toBlock(ui.timeToComboBox);
        ui.timeFromComboBox->clear();
        ui.timeToComboBox->clear();
    }
    firstRecordId = 0;
    lastRecordId = 0;
    // Looks up one id for a date. It gives false for an empty date, a failed query, no row, an
    // empty cell or a cell that is not a number.
    const auto idOf = [&](const char *sql, const QString &date, int *id) {
        if (date.isEmpty())
            return false;
        if (db->exec(sql, {date.toStdString()}) != 0) {
            reportDbError(page.idError, db);
            return false;
        }
        if (db->nRow < 1 || db->cells.empty() || db->cells[0].empty())
            return false;
        bool ok = false;
        *id = QByteArray::fromStdString(db->cells[0]).toInt(&ok);
        return ok;
    };
    int first = 0;
    int last = 0;
    // The last-id lookup runs only when the first one succeeded.
    if (idOf(page.firstId, ui.fromComboBox->currentText(), &first)
        && idOf(page.lastId, ui.toComboBox->currentText(), &last)) {
        // Stored only when both ids were found, so a half range never reaches the window.
        firstRecordId = first;
        lastRecordId = last;
        if (db->exec(page.times, {std::to_string(first), std::to_string(last)}) != 0) {
            reportDbError(page.timesError, db);
        } else if (db->nRow > 0) {
            QStringList times;
            for (int row = 0; row < db->nRow; ++row)
                times << fromDb(db->cells[size_t(row) * size_t(db->nColumn)]);
            {
                const QSignalBlocker block(ui.timeFromComboBox);
                ui.timeFromComboBox->addItems(times);
                // The earliest time is chosen and AddToTime picks the latest, so the window first
                // covers the whole id range.
                ui.timeFromComboBox->setCurrentIndex(0);
            }
            AddToTime(0);
            // AddToTime ends in listRows, so it is not called again here.
            return;
        }
    }
    // Reached when a lookup failed or no times were found. listRows rebuilds the table and, with
    // empty time lists, stops there.
    listRows(page);
}

void Reports::AddToTime(int index)
{
    {
        const QSignalBlocker block(ui.timeToComboBox);
        ui.timeToComboBox->clear();
        if (index >= 0) {
            // Times a, b and c with b chosen give the to-list b, c, and c becomes current.
            for (int item = index; item < ui.timeFromComboBox->count(); ++item)
                ui.timeToComboBox->addItem(ui.timeFromComboBox->itemText(item));
            ui.timeToComboBox->setCurrentIndex(ui.timeToComboBox->count() - 1);
        }
    }
    GetInfoUseingTime();
}

void Reports::GetInfoUseingTime()
{
    if (ui.tabWidget->currentIndex() == DataPage)
        GetDataInfoUseingTime();
    if (ui.tabWidget->currentIndex() == LogPage)
        GetLogInfoUseingTime();
}

void Reports::GetDataInfoUseingTime()
{
    listRows(dataPage());
}

void Reports::GetLogInfoUseingTime()
{
    listRows(logPage());
}

void Reports::listRows(const Page &page)
{
    QTableWidget *table = ui.*page.table;
    QTableWidget *sumTable = page.sumTable ? ui.*page.sumTable : nullptr;
    // Only the weight page has a sums table, and only its cells are centred.
    const bool centred = sumTable != nullptr;
    // A rebuilt table has no row the operator chose.
    selectedRecordId.clear();
    rebuild(table, page.headers, true);
    if (sumTable)
        rebuild(sumTable, {QStringLiteral("Дозатор"), QStringLiteral("Отгружено за промежуток, кг")}, false);
    SqliteDb *db = this->*page.db;
    // Empty time lists mean there is no window, so the rebuilt tables stay empty.
    if (!db || ui.timeToComboBox->currentIndex() < 0 || ui.timeFromComboBox->currentIndex() < 0)
        return;
    const std::vector<std::string> window = listedWindow();
    if (db->exec(page.rows, window) != 0) {
        reportDbError(page.rowsError, db);
        return;
    }
    // With no rows the sums are not queried, and their table stays empty.
    if (db->nRow < 1)
        return;
    fillRows(table, db, centred);
    if (!sumTable)
        return;
    // The sums use the same window, so they add up exactly the listed rows.
    if (db->exec(page.sums, window) != 0) {
        reportDbError(page.sumsError, db);
        return;
    }
    fillRows(sumTable, db, true);
}

std::vector<std::string> Reports::listedWindow() const
{
    // The order of the ? placeholders in every windowed statement: first id, last id, from time,
    // to time.
    return {std::to_string(firstRecordId), std::to_string(lastRecordId),
            ui.timeFromComboBox->currentText().toStdString(), ui.timeToComboBox->currentText().toStdString()};
}

void Reports::rememberHighlighted(QTableWidget *table)
{
    const int row = table->currentRow();
    if (row < 0 || table->columnCount() < 1)
        return;
    // The id comes from the hidden last column.
    if (QTableWidgetItem *id = table->item(row, table->columnCount() - 1))
        selectedRecordId = id->text();
}

void Reports::DataUpClicked()
{
    for (QTableWidget *table : {ui.dataTable, ui.logTable})
        if (table->currentRow() > 0 && table->isVisible()) {
            table->setCurrentCell(table->currentRow() - 1, 0);
            rememberHighlighted(table);
        }
}

void Reports::DataDownClicked()
{
    for (QTableWidget *table : {ui.dataTable, ui.logTable})
        if (table->currentRow() < table->rowCount() - 1 && table->isVisible()) {
            table->setCurrentCell(table->currentRow() + 1, 0);
            rememberHighlighted(table);
        }
}

void Reports::ShowData()
{
    // Choosing the page already shown does nothing, so its rows and choices are kept.
    if (ui.tabWidget->currentIndex() == DataPage)
        return;
    ui.tabWidget->setCurrentIndex(DataPage);
    UpdateData();
}

void Reports::ShowLog()
{
    if (ui.tabWidget->currentIndex() == LogPage)
        return;
    ui.tabWidget->setCurrentIndex(LogPage);
    UpdateLog();
}

void Reports::DataTableClicked(QTableWidgetItem *item)
{
    // Ignores an item that belongs to another table.
    if (!item || item->tableWidget() != ui.dataTable)
        return;
    ui.dataTable->setCurrentCell(item->row(), 0);
    rememberHighlighted(ui.dataTable);
}

void Reports::LogTableClicked(QTableWidgetItem *item)
{
    if (!item || item->tableWidget() != ui.logTable)
        return;
    ui.logTable->setCurrentCell(item->row(), 0);
    rememberHighlighted(ui.logTable);
}

bool Reports::mayDelete(const char *where) const
{
    const AccessLevelTypes level = UserSimple::GetAccessLevel();
    // Levels numerically below ACCESS_TECHNOLOGIST may delete. A refusal goes to diagnostics with
    // the level.
    if (level < AccessLevel::ACCESS_TECHNOLOGIST)
        return true;
    writeDiagnostic(QStringLiteral("\n Reports::") + QLatin1String(where) + QStringLiteral(" refused at access level ")
                    + QString::number(int(level)));
    return false;
}

void Reports::warn(const QString &text)
{
    warningBox->setText(text);
    warningBox->exec();
}

void Reports::deleteHighlighted(const Page &page)
{
    QTableWidget *table = ui.*page.table;
    // The record is the one highlighted now, chosen by the operator since the rows were
    // last listed.
    const QTableWidgetItem *idItem =
        table->currentRow() >= 0 && table->columnCount() > 0 ? table->item(table->currentRow(), table->columnCount() - 1)
                                                             : nullptr;
    // The highlighted row's id must equal the remembered one. After a listing, the highlighted
    // last row has no remembered id, so this warning shows until the operator picks a row.
    if (selectedRecordId.isEmpty() || !idItem || idItem->text() != selectedRecordId) {
        warn(QStringLiteral("выберите запись для удаления"));
        return;
    }
    questionBox->setText(QStringLiteral("удалить выбранную запись"));
    questionBox->exec();
    if (questionBox->clickedButton() != yesButton)
        return;
    SqliteDb *db = this->*page.db;
    // Checked again after the question, so the level at the moment of deletion decides.
    if (!db || !mayDelete(page.index == DataPage ? "DeleteData" : "DeleteLog"))
        return;
    // A failed deletion leaves the rows listed as they were, and the operator is told.
    if (db->exec(page.deleteOne, {selectedRecordId.toStdString()}) != 0) {
        reportDbError(page.deleteOneError, db);
        warn(QStringLiteral("запись не удалена"));
        return;
    }
    // refresh lists the dates anew and goes back to the newest day.
    refresh(page);
}

void Reports::deleteListed(const Page &page)
{
    QTableWidget *table = ui.*page.table;
    // The question gives the number of listed rows, which are the records the window statement
    // deletes.
    const int count = table->rowCount();
    // Both ids zero means findRange found no range.
    if ((firstRecordId == 0 && lastRecordId == 0) || count == 0) {
        warn(QStringLiteral("нет записей для удаления"));
        return;
    }
    questionBox->setText(QStringLiteral("удалить все записи (%1)").arg(count));
    questionBox->exec();
    if (questionBox->clickedButton() != yesButton)
        return;
    SqliteDb *db = this->*page.db;
    if (!db || !mayDelete(page.index == DataPage ? "DeleteAllData" : "DeleteAllLogs"))
        return;
    // The same records the rows step listed: the id range within the time window.
    if (db->exec(page.deleteListed, listedWindow()) != 0) {
        reportDbError(page.deleteListedError, db);
        warn(QStringLiteral("записи не удалены"));
        return;
    }
    refresh(page);
}

void Reports::DeleteData()
{
    if (mayDelete("DeleteData"))
        deleteHighlighted(dataPage());
}

void Reports::DeleteAllData()
{
    if (mayDelete("DeleteAllData"))
        deleteListed(dataPage());
}

void Reports::DeleteLog()
{
    if (mayDelete("DeleteLog"))
        deleteHighlighted(logPage());
}

void Reports::DeleteAllLogs()
{
    if (mayDelete("DeleteAllLogs"))
        deleteListed(logPage());
}

QStringList Reports::GetVolumeList() const
{
    QStringList roots = platform::driveRoots();
    roots.removeAll(QStringLiteral("C:\\"));
    roots.removeAll(QStringLiteral("D:\\"));
    return roots;
}

QString Reports::GetDateStamp() const
{
    // Underscores keep the stamp usable in a file name.
    return QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
}

QString Reports::GetTimeStamp() const
{
    return QTime::currentTime().toString(QStringLiteral("hh_mm_ss"));
}

void Reports::UpdateStorageInfo()
{
    // Both databases are needed; otherwise the labels keep their texts.
    if (!dataDb || !logDb)
        return;
    ui.dataFileSize->setText(megabytes(quint64(QFileInfo(QString::fromStdString(dataDb->fileName)).size())));
    ui.logFileSize->setText(megabytes(quint64(QFileInfo(QString::fromStdString(logDb->fileName)).size())));
    // A drive whose free space cannot be read shows 0.
    ui.diskFreeSpace->setText(megabytes(platform::freeSpace(StorageDrive).value_or(0)));
}

void Reports::CreateShare(const QString &shareName, const QString &folder)
{
    // The outcome is only written to diagnostics.
    const bool created = platform::addNetShare(shareName, folder, QStringLiteral("Shared folder"), 127);
    writeDiagnostic(created ? QStringLiteral("\nShare created\n") : QStringLiteral("\nShare NOT created\n"));
}

void Reports::DeleteShare(const QString &shareName)
{
    const bool deleted = platform::deleteNetShare(shareName);
    writeDiagnostic(deleted ? QStringLiteral("\nShare deleted\n") : QStringLiteral("\nShare NOT deleted\n"));
}

void Reports::SaveLog()
{
    // One clock reading names every file of the export.
    const QDateTime now = QDateTime::currentDateTime();
    // The stamp runs to the second, so exports made in different seconds get different names.
    const QString name = now.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_")) + QStringLiteral("события.csv");
    // Passing columnCount() − 1 leaves the hidden id column out, and no column gets the decimal
    // comma.
    const QByteArray bytes = windows1251(csvTable(ui.logTable, ui.logTable->columnCount() - 1, {}));
    QList<QPair<QString, QByteArray>> files;
    const QStringList drives = GetVolumeList();
    // With no other drive, only the share folder copy is written.
    if (!drives.isEmpty())
        files.append({drives.first() + name, bytes});
    files.append({shareFolderPath + u'\\' + name, bytes});
    saveFiles(files);
}

void Reports::SaveData()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_"));
    const QString weightName = stamp + QStringLiteral("вес.csv");
    const QString sumsName = stamp + QStringLiteral("суммарный_вес.csv");
    // The weight, column 3, is written with the decimal comma; the id column is left out.
    const QByteArray weights = windows1251(csvTable(ui.dataTable, ui.dataTable->columnCount() - 1, {3, 4}));
    // The sums file opens with the chosen period: "С" with the from-date and time, then "По" with
    // the to-date and time, and a blank line before the table.
    QString period = csvCell(QStringLiteral("С"), false) + csvCell(ui.fromComboBox->currentText(), false)
                     + csvCell(ui.timeFromComboBox->currentText(), false) + u'\n';
    period += csvCell(QStringLiteral("По"), false) + csvCell(ui.toComboBox->currentText(), false)
              + csvCell(ui.timeToComboBox->currentText(), false) + QStringLiteral("\n\n");
    // In the sums table, column 1 holds the weight.
    const QByteArray sums = windows1251(period + csvTable(ui.dataSumTable, ui.dataSumTable->columnCount(), {1}));
    QList<QPair<QString, QByteArray>> files;
    const QStringList drives = GetVolumeList();
    if (!drives.isEmpty()) {
        files.append({drives.first() + weightName, weights});
        files.append({drives.first() + sumsName, sums});
    }
    files.append({shareFolderPath + u'\\' + weightName, weights});
    files.append({shareFolderPath + u'\\' + sumsName, sums});
    saveFiles(files);
}

// Saved means every file was written where its folder exists: a copy that failed
// anywhere (read-only, full, a link in its place) is reported, not hidden behind the
// one that worked. A place whose folder is missing (no drive D:, say) is left out.
void Reports::saveFiles(const QList<QPair<QString, QByteArray>> &files)
{
    // A range of 0 to 0 makes the bar show activity rather than a fraction.
    busyBar->setRange(0, 0);
    busyBar->setValue(0);
    busyLabel->setText(QStringLiteral(" сохранение отчета "));
    busyDialog->setWindowTitle(QStringLiteral("запись файла"));
    busyDialog->show();
    int written = 0;
    bool failed = false;
    // Each copy is tried even after a failure, so every failing path reaches diagnostics.
    for (const auto &[path, bytes] : files) {
        switch (platform::writeWholeFile(path, bytes)) {
        case platform::FileWrite::Written: ++written; break;
        case platform::FileWrite::NoFolder: break;
        case platform::FileWrite::Failed:
        case platform::FileWrite::NotAFile:
            failed = true;
            writeDiagnostic(QStringLiteral("\n Reports: cannot write ") + path);
            break;
        }
    }
    busyDialog->hide();
    // With the share folder missing and another drive present, that drive's copies are written and
    // the report counts as saved. With no other drive either, nothing is written and it does not
    // count as saved.
    warn(written > 0 && !failed ? QStringLiteral("отчет сохранен") : QStringLiteral("отчет не сохранен"));
}
