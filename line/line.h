#pragma once

#include "accesslevel.h"
#include "doserrecords.h"
#include "historydb.h"
#include "lineform.h"
#include "serialport.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>

class ComboBoxEmbedded;
class LineEditEmbedded;
class QDialog;
class QGroupBox;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Reports;
class TabShowButtonEmbedded;
class ZELK21Device;
class zelk21testgui;

// The main window of the panel: one fixed 1024 x 600 window whose pages change only
// through the form's page buttons (the tab bar lies below the screen). It owns the
// COM port, the doser(s) on it, the history databases and the two dialogs, and drives
// the dosers through a 50 ms kernel: each pass sends the operator's queued writes, the
// cyclic reads and, every second pass, one read of a rotating list, waiting for each
// answer while events go on; then it records each rise of a doser's shift weight and
// refreshes the doser's widgets. Widgets bound to a doser are found by the role number
// (roles.h) in their accessible name and the doser's address in their accessible
// description.
// Its definition is split by concern: line.cpp (construction, start-up, teardown, the
// message boxes), linekernel.cpp (the kernel, its queues and the history records),
// linesummary.cpp (the device messages and the summary refresh) and lineactions.cpp
// (the operator actions and the access gates).
// GUI thread only.
class Line : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DOSER_COUNT = 1;

    explicit Line(QWidget *parent = nullptr);
    ~Line() override;

    // The second start-up stage, run once the window is shown, so that its error boxes
    // appear over the window: the port, the dosers, then the databases; the kernel
    // starts after the last box was answered.
    void initSystem();

    // How often the rows that a history database did not take are tried again.
    static constexpr int HistoryRetryMs = 1000;
    // How long a doser whose full read ended incomplete, while it still answers, waits
    // for the next one.
    static constexpr int FullReadRetryMs = 5000;

    // Append one row, dated by one clock reading, to the event log or the weight
    // history. A row the file does not take is kept, in order, and written when the
    // file works again; the operator is told once when the failure begins and once
    // when it ends, by a box shown outside the kernel pass. The caller goes on.
    void writeLog(const QString &text);
    void writeWeightHistory(const QString &doserName, const QString &weight);

    // Makes every device active and starts the kernel; the reverse, then waits out an
    // answer still awaited.
    void startKernel();
    void stopKernel();

private slots:
    void clearAllSystemInformation();
    void downDescrButtonAction();
    void upDescrButtonAction();
    void userLoggedIn(AccessLevelTypes level);
    void reportsShow();
    void showZelk21TestGui();
    void hideZelk21TestGui();
    QString getCurrentDate() const;
    QString getCurrentTime() const;

    // Operator actions, bound to the form's widgets by role.
    void startDoserWork(QString accessible_name, QString accessible_description);
    void setDoserAlgorithm(QString accessible_name, QString accessible_description);
    void stopDoserWork(QString accessible_name, QString accessible_description);
    void resetDoserShiftResults(QString accessible_name, QString accessible_description);
    void setDoserParameter(uint code, uint param, QString data, QString accessible_description,
                           uint default_point_count = 0);
    void setDoserDoseWeight(QString data, QString accessible_name, QString accessible_description);
    void setDoserDoseFault(QString data, QString accessible_name, QString accessible_description);
    void setDoserProductivity(QString data, QString accessible_name, QString accessible_description);
    void setDoserUploadPeriod(QString data, QString accessible_name, QString accessible_description);
    void setDoserDownloadTemp(QString data, QString accessible_name, QString accessible_description);
    void setDoserUploadTime(QString data, QString accessible_name, QString accessible_description);
    void setDoserMode(QString data, QString accessible_name, QString accessible_description);
    void setDoserProductivityControl(QString data, QString accessible_name, QString accessible_description);

    // The doser's messages.
    void hasK730ConnectionOkMes(QString text, int address0, int address1, int address2, int address3);
    void hasK730ErrorMes(qint32 error, QString text, int address0, int address1, int address2, int address3);
    void hasK730StateMes(qint32 state, QString text, int address0, int address1, int address2, int address3);
    void hasK730ErrorResetMes(QString text, int address0, int address1, int address2, int address3);
    void hasK730Answer(int code, int param, QString text, int address0, int address1, int address2,
                       int address3);
    // A request the doser left unanswered: ends the wait for it, stores nothing.
    void hasK730NoAnswer();
    void k730IsWorking(bool working, int address0, int address1, int address2, int address3);
    // The doser's no-answer limit was reached: it counts as silent until its next reply.
    void hasK730ConnectionErrorMes(QString text, int address0, int address1, int address2, int address3);

    // The kernel pass and its steps.
    void processUserWriteCommands();
    void processSystemReadCommands();
    void processDosers();
    void showDosersInfo(int doser_index, int doser_id, int data_points_count);
    void mainKernelLoop();

    void refuseDoserPageAboveTechnologist(int page);

    void showQueuedWarnings();
    // Writes what the failing history databases kept; tells the operator when one
    // works again.
    void retryHistoryWrites();

private:
    void initGui();
    void initDosers();
    void wireRoleWidgets();
    // Shows the text in the warning box now, or after the box that is up.
    void showWarning(const QString &text);
    // Shows the text once no kernel pass runs and no warning is up: a box runs its
    // own event loop, and a pass held by it would stop the polling.
    void queueWarning(const QString &text);
    bool askQuestion(const QString &text);
    void writeHistory(HistoryDb &db, const QStringList &values);
    // Tells the operator about a failure that began, and keeps the retries going.
    void reportHistoryWrite(HistoryDb &db, HistoryDb::Write result);
    bool initUserDatabase();
    // Gates the window's functions by `level` and logs the login.
    void applyUserAccessLevel(int level);
    void applyAccessGates(int level);

    // Finds the doser whose four address numbers give the same address text.
    int doserIndexOf(int address0, int address1, int address2, int address3) const;
    // The first doser with this bus address; -1 when none.
    int doserIndexOfAddress(const QString &accessible_description) const;
    // Queues the action's writes for the doser of `accessible_description` and logs the
    // line, with the doser's name in front of `arguments`.
    struct ActionWrite
    {
        uint code;
        uint param;
        QString data;
        uint pointCount; // 0: the doser's weight decimals
    };
    void runDoserAction(const QString &accessible_description, const QList<ActionWrite> &writes,
                        const QString &logTemplate, const QStringList &arguments = {});
    // An entry of one value for the doser's command (code, 0): checked, queued, logged.
    void runDoserEntry(const QString &accessible_description, int role, uint code, uint pointCount,
                       const QString &data, const QString &logTemplate, const QStringList &arguments);
    // Whether the doser's settings may change now: always for levels 0 to 2, else only
    // while the doser does not work. And whether the entry field of `role` takes an entry.
    static bool editableNow(const DoserInfo &info);
    // Whether the doser is shown working: a silent doser is not; its first reply brings
    // its working bit back.
    static bool workingNow(const DoserInfo &info);
    // Puts the doser's message, stamped with the time, in the error list and the doser view.
    void showDoserMessage(ZELK21Device *doser, const QString &text);
    static bool entryEnabled(int role, const DoserInfo &info);
    // True when the operator's entry can be written with the doser's command; else tells
    // the operator why and queues nothing.
    bool acceptEntry(const QString &accessible_description, uint code, const QString &data);
    // The weight unit the doser of `accessible_description` last reported, as text.
    QString unitTextOf(const QString &accessible_description) const;

    void addCommandToQueue(ZELK21Device *device, int code, int param, const QString &data, int pointCount,
                           QList<DoserCommand> &queue);
    void sendSystemReadCommand(ZELK21Device *device, int code, int param, bool force);
    void sendUserWriteCommand(ZELK21Device *device, int code, int param, double value, int pointCount,
                              bool force);
    bool waitForAnswer();
    // The doser's weight decimals; `otherwise` for a doser that does not report them.
    static int weightDecimalsOf(ZELK21Device *doser, int otherwise);
    // Writes the rise of the doser's shift weight since the last row to the weight
    // history, or keeps a new recorded total where the shift weight fell. False when a
    // rise waits for the doser's unit and weight decimals.
    bool recordShiftRise(int doserIndex, int decimals);
    // Takes each doser's recorded shift total from the weight history, so that a start
    // counts on from the last row of the run before.
    void loadRecordedShiftTotals();
    // Reads the doser's shift weight and records its rise; false when the read was
    // missed or the rise is kept, so that the shift reset must wait.
    bool recordShiftBeforeReset(ZELK21Device *doser);
    void answerArrived();

    // Declared first so that it is destroyed last, after every device that uses it.
    SerialPort port;
    bool answerReceived = false;
    int savedBaudRate = 0;
    int savedReadTimeout = 0;
    quint16 savedLockTimeout = 0;
    LineForm ui;
    QList<QGroupBox *> groupBoxes;
    QList<QLabel *> labels;
    QList<LineEditEmbedded *> lineEdits;
    QList<QPushButton *> pushButtons;
    QList<TabShowButtonEmbedded *> tabShowButtons;
    QList<ComboBoxEmbedded *> comboBoxes;
    QProgressBar *progressBar = nullptr;
    QDialog *progressDialog = nullptr;
    QVBoxLayout *progressLayout = nullptr;
    QLabel *progressLabel = nullptr;
    QMessageBox *warningBox = nullptr;
    QStringList queuedWarnings;
    bool closing = false; // the destructor runs
    QMessageBox *questionBox = nullptr;
    QPushButton *yesButton = nullptr;
    QPushButton *cancelButton = nullptr;
    WeightHistoryDb weightHistory;
    HistoryDb eventLog{HistoryDb::eventLog};
    QTimer historyRetryTimer;
    std::unique_ptr<SqliteDb> userDb;
    std::unique_ptr<Reports> reports;
    std::unique_ptr<zelk21testgui> serviceDialog;
    QList<DoserCommand> userWriteCommands;
    QList<DoserCommand> systemReadCommands;
    QList<DoserCommand> rotatingReadCommands;
    quint8 requestWorkPhase = 0;
    quint8 requestStatus = 0;
    QList<ZELK21Device *> devices;
    DoserInfo doserInfo[DOSER_COUNT];
    QList<ZELK21Device *> dosers;
    // The kernel's period, whether start-up or startKernel starts it.
    static constexpr int KernelPeriodMs = 50;
    QTimer kernelTimer;
    bool kernelBusy = false;
    // Every second pass sends the next entry of the rotating list.
    bool rotatingReadDue = false;
    int rotatingReadIndex = 0;
    // The answer waits under way, which may nest: an answer ends all of them.
    platform::EventWait answerWaits;
    // Started when a doser's full read ended incomplete without a lost connection.
    QElapsedTimer incompleteFullRead[DOSER_COUNT];
};
