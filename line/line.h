#pragma once

#include "accesslevel.h"
#include "doserrecords.h"
#include "historydb.h"
#include "lineform.h"
#include "serialport.h"

#include <QList>
#include <QWidget>

class QMessageBox;
class QPushButton;
class ZELK21Device;

// The main window of the panel: one fixed 1024 x 600 window whose pages change only
// through the form's page buttons (the tab bar lies below the screen). It owns the
// COM port, the doser(s) on it and the history databases. GUI thread only.
class Line : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DOSER_COUNT = 1;

    explicit Line(QWidget *parent = nullptr);
    ~Line() override;

    // The second start-up stage, run once the window is shown, so that its error boxes
    // appear over the window: the port, the dosers, then the databases.
    void initSystem();

    // Append one row, dated by one clock reading, to the event log or the weight
    // history. Nothing happens while that database is not open; a failed row is
    // reported in the warning box and lost, and the caller goes on.
    void writeLog(const QString &text);
    void writeWeightHistory(const QString &doserName, const QString &weight);

    // The texts of the doser's coded values; "--" for a code outside the table.
    static QString unitsText(int code);
    static QString throughWeigherModeText(int code);
    static QString productivityControlText(int code);
    static QString workAlgorithmText(int code);

private slots:
    void userLoggedIn(AccessLevelTypes level);
    QString getCurrentDate() const;
    QString getCurrentTime() const;

private:
    void writeHistory(HistoryDb &db, const QStringList &values);
    void initGui();
    void initDosers();
    void showWarning(const QString &text);
    bool initUserDatabase();
    // Gates the window's functions by `level` and logs the login.
    void applyUserAccessLevel(int level);
    void applyAccessGates(int level);

    // Declared first so that it is destroyed last, after every device that uses it.
    SerialPort port;
    bool answerReceived = false;
    LineForm ui;
    QMessageBox *warningBox = nullptr;
    HistoryDb weightHistory{HistoryDb::weightHistory};
    HistoryDb eventLog{HistoryDb::eventLog};
    std::unique_ptr<SqliteDb> userDb;
    QList<QPushButton *> pushButtons; // every push button of the form
    QList<ZELK21Device *> devices;
    QList<ZELK21Device *> dosers;
};
