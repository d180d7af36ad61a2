#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class SqliteDb;
class TabShowButtonEmbedded;

namespace Ui {

// The reports form: on the left two pages, the weight history and the event log, each
// with its table and its delete buttons; on the right the page buttons and the close
// button. Absolute places, no layouts. Builds and connects the close button to the
// dialog's hide(); the dialog wires everything else.
class ReportsUI
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QPushButton *closeButton = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *dataTab = nullptr;
    QTableWidget *dataTable = nullptr;
    QLabel *label_3 = nullptr;
    QPushButton *deleteDataButton = nullptr;
    QPushButton *deleteAllDataButton = nullptr;
    QWidget *logTab = nullptr;
    QTableWidget *logTable = nullptr;
    QLabel *label_4 = nullptr;
    QPushButton *deleteLogButton = nullptr;
    QPushButton *deleteAllLogButton = nullptr;
    TabShowButtonEmbedded *dataShowButton = nullptr;
    TabShowButtonEmbedded *logShowButton = nullptr;
};

} // namespace Ui

// The reports dialog over the weight history (table Task) and the event log (table
// Log). It keeps the two connections and never owns, closes or deletes them; a null or
// closed connection leaves its page empty. Every showing applies the current access
// level to the delete buttons and reloads the page in front. Closing only hides it.
// GUI thread only.
class Reports : public QDialog
{
    Q_OBJECT
public:
    Reports(SqliteDb *dataDb, SqliteDb *logDb, QWidget *parent = nullptr);

private slots:
    // Reload the weight rows or the event rows, oldest first.
    void UpdateData();
    void UpdateLog();
    // Bring a page to the front and reload it; nothing when it is in front already.
    void ShowData();
    void ShowLog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::ReportsUI ui;
    SqliteDb *dataDb;
    SqliteDb *logDb;
};
