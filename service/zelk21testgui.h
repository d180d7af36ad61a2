#pragma once

#include "zelk21packets.h"
#include "zelk21testguiform.h"

#include <QDialog>
#include <QTimer>

class SerialPort;
class ZELK21Link;

// The service dialog: builds one raw bus packet from the form and sends it once or
// cyclically through a link of its own on the port that the main window opened (the
// port must outlive the dialog and is not owned), shows up to five decoded replies,
// converts between the four value bytes and decimal numbers, sets the port's baud rate
// and read time-out, logs its own and its link's lines, and starts the system tools.
// Construction applies the form's port settings to an open port through the link.
// Every way of closing runs the close action, so whoever opened the dialog always
// learns that it closed. Kept when closed. GUI thread only; the link's replies and
// lines arrive through queued connections.
class zelk21testgui : public QDialog
{
    Q_OBJECT
public:
    explicit zelk21testgui(SerialPort *port, QWidget *parent = nullptr);
    ~zelk21testgui() override;

    // The Escape key and the title bar's close run the close action too; otherwise the
    // main window would keep its kernel stopped and the dialog's port settings.
    void reject() override;

    // The longest one transaction takes, and so the shortest cyclic interval: the port's
    // read time-out plus the wire time of a request and five replies at the current
    // rate, so that each request has had its answers, or its silence, before the next
    // goes out.
    int minimumIntervalMs() const;

    // The windows programs the tool buttons start, with their arguments.
    static const QString ScreenKeyboardProgram;
    static const QString TaskManagerProgram;
    static const QString CalibrationProgram;
    static const QString CommandProgram;
    static const QStringList DiskCheckArguments;

signals:
    // The close action: cyclic sending stopped, the link's thread ended; the dialog is
    // still visible and hides right after.
    void closeWasClicked();
    void hasSysMes(QString message);

public slots:
    // Applies the form's port settings when the port is open; the name only says
    // whether the system has a port at all.
    void openCOMPort(const QString &name);
    // The text is a baud rate in bit/s.
    void setCOMPortRate(const QString &text);
    void setCOMPortReadTimeout(int ms);
    void showHideAddresses(int state);
    void showHideExpandMdMode(int state);
    void showHideExpandMode(int state);
    // Builds the request from the form and hands it to the link once.
    void sendCommand();
    void sendTimerCommand();
    void startSendCommandTimer();
    void stopSendCommandTimer();
    void denyRepeatSend(int state);
    void setFloatDigits(int digits);
    // Encodes the decimal number typed in `dataSum` into the four value bytes; a text
    // that is no number or does not fit is refused in a box and changes nothing.
    void convertData(const QString &text);
    void convertDataOnFly();
    void replyPacketReceived(ZELK21DataPacket packet, quint32 replyNumber, quint32 expectedCount);
    void closeZelk21Test();
    void showScreenKbrd();
    void showTaskMgr();
    void showChkdsk();
    void screenCalibrStart();

private:
    void sendSysMes(const QString &text);
    void disableSendControls();
    void enableSendControls();
    // Send controls by the outcome of a port setting; a running cycle keeps its floor.
    void portSettingApplied(int status);
    // The interval of the spin box, raised to the floor with a log line when below it.
    int flooredInterval();
    QString currentPortRate() const;
    QString currentPortReadTimeout() const;
    QString currentPortName() const;
    // Levels 0 and 1 work the bus and start tools, whoever reaches the action.
    bool serviceAllowed(const QString &refusal);
    void startTool(const QString &program, const QStringList &arguments);
    void refuseValue(const QString &text);
    void showReceivedData(const ReceivedGroup &group, const ZELK21DataPacket &packet);
    void clearReceivedData(const ReceivedGroup &group);
    void showIndicator(bool answered);

    QTimer repeatTimer; // cyclic sending
    ZELK21DataPacket requestPacket;
    ZELK21Link *link;
    zelk21testguiClass ui;
    // What `dataSum` and the decimals last held when a value was taken, to go back to
    // when the next one is refused.
    QString acceptedSum;
    int acceptedDigits = 0;

    // Cleared while a send runs, set when it ends: a tick that comes meanwhile (from a
    // nested event loop) is dropped, not nested.
    static bool sendFinished;
};
