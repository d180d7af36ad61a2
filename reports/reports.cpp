#include "reports.h"

#include "accesslevel.h"
#include "diagnostics.h"
#include "resources.h"
#include "sqlitedb.h"
#include "tabshowbuttonembedded.h"
#include "usersimple.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

constexpr int DataPage = 0;
constexpr int LogPage = 1;

QFont smallFont()
{
    QFont font = QApplication::font();
    font.setPointSize(10);
    return font;
}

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
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(32, 32));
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

// Rows move with buttons on the touch screen, not with scroll bars, and are never
// edited in place.
QTableWidget *table(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *table = place(new QTableWidget(parent), name, geometry);
    table->setFont(smallFont());
    table->setFocusPolicy(Qt::NoFocus);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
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
    button->setTabNumber(page);
    return button;
}

// Refills `table` with the rows of `sql`, the engine's column names as its headers.
// Without an open connection, or when the statement fails, the table stays empty.
void fill(QTableWidget *table, SqliteDb *db, const char *sql, const char *where)
{
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(0);
    if (!db || !db->isOpen)
        return;
    if (db->exec(sql) != 0) {
        writeDiagnostic(QStringLiteral("\n ") + QLatin1String(where) + QStringLiteral(" db error = ")
                        + QString::fromStdString(db->lastError));
        return;
    }
    const int columns = db->nColumn;
    table->setColumnCount(columns);
    QStringList headers;
    for (const std::string &name : db->columns)
        headers << QString::fromStdString(name);
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(db->nRow);
    for (int row = 0; row < db->nRow; ++row)
        for (int column = 0; column < columns; ++column)
            table->setItem(row, column,
                           new QTableWidgetItem(QString::fromStdString(db->cells[size_t(row * columns + column)])));
    table->resizeColumnsToContents();
}

} // namespace

namespace Ui {

void ReportsUI::setupUi(QDialog *dialog)
{
    lineResources::init();
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ReportsUI"));
    dialog->resize(1000, 484);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/images/jadri.png")));

    closeButton = button(dialog, "closeButton", {730, 402, 261, 51}, ":/images/shift_left.png");

    tabWidget = place(new QTabWidget(dialog), "tabWidget", {-10, -10, 731, 491});
    tabWidget->setTabPosition(QTabWidget::South);
    tabWidget->setTabShape(QTabWidget::Triangular);

    dataTab = new QWidget();
    dataTab->setObjectName(QStringLiteral("dataTab"));
    dataTable = table(dataTab, "dataTable", {10, 50, 711, 181});
    label_3 = heading(dataTab, "label_3", {10, 10, 651, 41});
    deleteDataButton = pageButton(dataTab, "deleteDataButton", {10, 240, 151, 51}, nullptr);
    deleteAllDataButton = pageButton(dataTab, "deleteAllDataButton", {190, 240, 151, 51}, ":/images/stop.png");
    tabWidget->addTab(dataTab, QString());

    logTab = new QWidget();
    logTab->setObjectName(QStringLiteral("logTab"));
    logTable = table(logTab, "logTable", {10, 50, 711, 351});
    label_4 = heading(logTab, "label_4", {10, 10, 651, 41});
    // The event log is only read: its delete buttons stay disabled, below the shown area.
    deleteLogButton = pageButton(logTab, "deleteLogButton", {10, 500, 151, 51}, nullptr);
    deleteLogButton->setEnabled(false);
    deleteAllLogButton = pageButton(logTab, "deleteAllLogButton", {190, 500, 151, 51}, ":/images/stop.png");
    deleteAllLogButton->setEnabled(false);
    tabWidget->addTab(logTab, QString());

    // The dialog switches the pages itself: the buttons name no tab widget.
    dataShowButton = showButton(dialog, "dataShowButton", {730, 340, 121, 51}, DataPage);
    logShowButton = showButton(dialog, "logShowButton", {870, 340, 121, 51}, LogPage);

    retranslateUi(dialog);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QWidget::hide);
    tabWidget->setCurrentIndex(DataPage);
}

void ReportsUI::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QStringLiteral("отчеты"));
    closeButton->setText(QStringLiteral("закрыть"));
    label_3->setText(QStringLiteral("вес"));
    deleteDataButton->setText(QStringLiteral("удалить\nзапись"));
    deleteAllDataButton->setText(QStringLiteral("удалить\nвсе записи"));
    tabWidget->setTabText(DataPage, QStringLiteral("dataTab"));
    label_4->setText(QStringLiteral("события"));
    deleteLogButton->setText(QStringLiteral("удалить\nзапись"));
    deleteAllLogButton->setText(QStringLiteral("удалить\nвсе записи"));
    tabWidget->setTabText(LogPage, QStringLiteral("logTab"));
    dataShowButton->setText(QStringLiteral("вес       "));
    dataShowButton->setTabWidgetObjectName(QString());
    logShowButton->setText(QStringLiteral("события"));
    logShowButton->setTabWidgetObjectName(QString());
}

} // namespace Ui

Reports::Reports(SqliteDb *dataDb, SqliteDb *logDb, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
    , dataDb(dataDb)
    , logDb(logDb)
{
    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Fixed before the form is built, so the form's own size does not change it.
    setFixedSize(1000, 455);
    ui.setupUi(this);
    installEventFilter(this);
    connect(ui.dataShowButton, &QPushButton::clicked, this, &Reports::ShowData);
    connect(ui.logShowButton, &QPushButton::clicked, this, &Reports::ShowLog);
    ui.tabWidget->setCurrentIndex(DataPage);
}

void Reports::UpdateData()
{
    fill(ui.dataTable, dataDb, "SELECT date, time, doser_name, uploaded_weight FROM Task ORDER BY id;",
         "Reports::UpdateData");
}

void Reports::UpdateLog()
{
    fill(ui.logTable, logDb, "SELECT date, time, log_str FROM Log ORDER BY id;", "Reports::UpdateLog");
}

void Reports::ShowData()
{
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

bool Reports::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this || event->type() != QEvent::Show)
        return QDialog::eventFilter(watched, event);
    const bool mayDelete = UserSimple::GetAccessLevel() < AccessLevel::ACCESS_TECHNOLOGIST;
    for (QPushButton *button : {ui.deleteDataButton, ui.deleteAllDataButton, ui.deleteLogButton,
                                ui.deleteAllLogButton})
        button->setVisible(mayDelete);
    if (ui.tabWidget->currentIndex() == DataPage)
        UpdateData();
    if (ui.tabWidget->currentIndex() == LogPage)
        UpdateLog();
    return true;
}
