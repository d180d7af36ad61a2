#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QComboBox;
class QDateTime;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class QWidget;
class SqliteDb;
class TabShowButtonEmbedded;

namespace Ui {

// The reports form: on the left two pages, the weight history (rows, per-doser sums)
// and the event log, each with its buttons; on the right the period choosers, the page
// and row buttons, the storage figures and the close button. Absolute places, no
// layouts. Builds and connects the close button to the dialog's hide(); the dialog
// wires everything else.
class ReportsUI
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QComboBox *toComboBox = nullptr;
    QLabel *label = nullptr;
    QComboBox *fromComboBox = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *closeButton = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *dataTab = nullptr;
    QTableWidget *dataTable = nullptr;
    QTableWidget *dataSumTable = nullptr;
    QLabel *label_3 = nullptr;
    QPushButton *deleteDataButton = nullptr;
    QPushButton *saveDataButton = nullptr;
    QPushButton *deleteAllDataButton = nullptr;
    QPushButton *updateDataButton = nullptr;
    QWidget *logTab = nullptr;
    QTableWidget *logTable = nullptr;
    QLabel *label_4 = nullptr;
    QPushButton *deleteLogButton = nullptr;
    QPushButton *saveLogButton = nullptr;
    QPushButton *deleteAllLogButton = nullptr;
    QPushButton *updateLogButton = nullptr;
    TabShowButtonEmbedded *dataShowButton = nullptr;
    TabShowButtonEmbedded *logShowButton = nullptr;
    QLabel *logFileSize = nullptr;
    QLabel *diskFreeSpace = nullptr;
    QComboBox *timeToComboBox = nullptr;
    QComboBox *timeFromComboBox = nullptr;
    QPushButton *downData = nullptr;
    QPushButton *upData = nullptr;
    QLabel *dataFileSize = nullptr;
    QLabel *dataFileSize_1 = nullptr;
    QLabel *logFileSize_1 = nullptr;
    QLabel *diskFreeSpace_1 = nullptr;
};

} // namespace Ui

// The reports dialog over the weight history (table Task) and the event log (table
// Log). It keeps the two connections and never owns, closes or deletes them; a null or
// closed connection leaves its page empty. Closing only hides it. GUI thread only.
//
// The period is chosen as a chain; each step refills the next and runs it once:
//
//   from-date    every date of the table, in date order; the latest is chosen
//   to-date      the dates from the from-date on; the from-date is chosen
//   id range     first record of the from-date .. last record of the to-date
//   from-time    every time within the id range, in order; the earliest is chosen
//   to-time      the times from the from-time on; the latest is chosen
//   rows, sums   the records of the id range whose time lies in the time window
//
// Every value reaches SQL bound. Deletes need the adjuster level or higher, checked
// where they run; one deletes the record the operator highlighted, the other exactly
// the records listed. The exports write what the tables show, as CSV in Windows-1251,
// to the export folder "D:\share" and to the first further drive.
class Reports : public QDialog
{
    Q_OBJECT
public:
    Reports(SqliteDb *dataDb, SqliteDb *logDb, QWidget *parent = nullptr);
    ~Reports() override;

    // The drive roots other than "C:\" and "D:\", in drive-letter order ("E:\").
    QStringList GetVolumeList() const;
    // The current date as "yyyy_MM_dd" and time as "hh_mm_ss".
    QString GetDateStamp() const;
    QString GetTimeStamp() const;
    // Renews the sizes of the two files and the free space of drive D:.
    void UpdateStorageInfo();
    // Publishing the export folder on the network: not supported on this platform,
    // which each reports on standard error.
    void CreateShare(const QString &shareName, const QString &folder);
    void DeleteShare(const QString &shareName);

    // The export folder's Windows path.
    QString exportFolder() const { return shareFolderPath; }

private slots:
    // Refresh of a page: dates anew, the latest chosen, the rest of the chain follows.
    void UpdateData();
    void UpdateLog();
    void AddToDate(int index);
    void GetInfo();
    void GetDataInfo();
    void GetLogInfo();
    void AddToTime(int index);
    void GetInfoUseingTime();
    void GetDataInfoUseingTime();
    void GetLogInfoUseingTime();
    // Move the highlighted row of the table in front.
    void DataUpClicked();
    void DataDownClicked();
    // Bring a page to the front and refresh it; nothing when it is in front already.
    void ShowData();
    void ShowLog();
    void DataTableClicked(QTableWidgetItem *item);
    void SaveData();
    void DeleteData();
    void DeleteAllData();
    void LogTableClicked(QTableWidgetItem *item);
    void SaveLog();
    void DeleteLog();
    void DeleteAllLogs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One history table as the chain sees it.
    struct Page;
    const Page &dataPage() const;
    const Page &logPage() const;
    void refresh(const Page &page);
    void ensureDateIndex(const Page &page);
    void findRange(const Page &page);
    void listRows(const Page &page);
    // The bound values that pick the listed records: the id range, then the time window.
    std::vector<std::string> listedWindow() const;
    void deleteHighlighted(const Page &page);
    void deleteListed(const Page &page);
    bool mayDelete(const char *where) const;
    void warn(const QString &text);
    void rememberHighlighted(QTableWidget *table);
    void placeOverActiveWindow();
    // Writes the files (Windows path, bytes) and tells the operator how it went.
    void saveFiles(const QList<QPair<QString, QByteArray>> &files);

    Ui::ReportsUI ui;
    QProgressBar *busyBar = nullptr;
    QDialog *busyDialog = nullptr;
    QVBoxLayout *busyLayout = nullptr;
    QLabel *busyLabel = nullptr;
    QMessageBox *warningBox = nullptr;
    QPushButton *okButton = nullptr;
    QMessageBox *questionBox = nullptr;
    QPushButton *yesButton = nullptr;
    QPushButton *noButton = nullptr;
    SqliteDb *dataDb;
    SqliteDb *logDb;
    // Id of the row the operator highlighted (by touch or the row buttons) since the
    // table was last rebuilt; empty when none.
    QString selectedRecordId;
    int firstRecordId = 0;
    int lastRecordId = 0;
    QString shareFolderPath;
    // Whether the date index of each table exists, and whether it was tried during this
    // showing: a table without it is tried once a showing, as the lock or the file mode
    // that stopped it may be gone by then.
    bool dateIndexTried[2] = {false, false};
    bool dateIndexReady[2] = {false, false};
};
