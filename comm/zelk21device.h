#pragma once

#include "device.h"
#include "wait.h"
#include "zelk21packets.h"

#include <QHash>
#include <QString>

class AnswerView;
class ZELK21Link;
class ZELK21Command;

// A controller that speaks the ZELK bus through a link of its own on the shared port.
// Reads and writes of its commands become request packets; every reply addressed to
// it is evaluated into the device messages (status, errors, state, connection), keeps
// the answered command's value, refreshes the answer views among its children and
// is handed to the derived class's `processDeviceReply`. It also keeps its recipe
// commands as write frames in a table of a recipe file.
//
// A reply the link makes up because nothing came back (`replyFlag` NoAnswerReply) is
// not controller data: it counts as a missed answer (error 0, connection loss at the
// no-answer limit) and ends the waits for an answer, but stores no value, refreshes no
// widget, sends no hand-mode, task or working message and never reaches
// `processDeviceReply`; `hasGotNoAnswer` stands for it in place of `hasGotDeviceAnswer`.
//
// Abstract: a controller class fills the command table and the texts in
// `initCommands` and interprets replies in `processDeviceReply`. GUI thread only.
class ZELK21Device : public Device
{
    Q_OBJECT
public:
    ZELK21Device(SerialPort *port, int address0, int address1, int address2, int address3,
                 bool pathAddressing, bool active, bool needToBeChecked, QWidget *parent);
    ~ZELK21Device() override;

    // address0 without path addressing; else the last non-zero of address1..address3
    // (address1 when address2 is 0).
    int deviceAddress() override;
    bool saveReceiptInformation(QString dbPath) override;
    bool loadReceiptInformation(QString dbPath) override;
    void prepareReceiptInformation() override;
    // Replaces the link, if any, by a new one on `port`.
    void createLink() override;
    void initCommands() override {}
    // Also keeps aside the widgets that show answers (`AnswerView`), so that a reply does
    // not walk every widget of the panel.
    void collectChildWidgets() override;
    virtual void applyAccessLevel(int level) { Q_UNUSED(level) }
    // Stores a new command under its key, replacing one with the same key, and returns
    // the stored one. The table owns it.
    virtual const Command *addCommand(quint8 code, quint8 param, bool inRecipe, double auxValue1,
                                      double auxValue2, double auxValue3, int dataType,
                                      int commandType, quint8 auxByte, QString description);

    // Reads every enabled command marked for the full update, one at a time, waiting at
    // most AnswerWaitMs for each answer and asking again for an answer the controller
    // missed, up to FullUpdateAttempts requests a command. Without `force` only while
    // active and in check mode. An answer still missing, one that never came or a lost
    // connection ends the update and puts the device back in check mode.
    void updateAllInformation(bool force);
    // Why `text` would not be written with the table's command (code, param): empty when
    // it would. The same checks as `setDeviceData`, for callers that must tell the
    // operator before they queue a write.
    QString writeRefusal(quint8 code, quint8 param, const QString &text) const;
    void setAccessControlled(bool controlled) { accessControlled = controlled; }
    void applyAccessLevelIfEnabled(int level);

    // The status evaluation of a reply addressed to this device, and its messages.
    void processStatus(const ZELK21DataPacket &reply);
    void addErrorText(int number, QString text);
    void addStateText(int number, QString text);
    QString errorText(int number) const;
    QString stateText(int number) const;
    // Makes the current error (state) be announced again at the next reply.
    void clearErrorReports();
    void clearStateReports();
    void markAllErrorsReportable();
    void markAllStatesReportable();
    bool isErrorReportable(quint8 number);
    bool isStateReportable(quint8 number);

    void sendStateMes(QString text, qint32 number);
    void sendErrorMes(QString text, qint32 number);
    void sendConnectionOkMes(QString text);
    void sendSysMes(QString text);
    void sendErrorResetMes(QString text);
    void sendConnectionErrorMes(QString text);

    // "(hh:mm:ss): " in front of the device messages' texts unless set.
    static bool noTimePrefix;
    // Longest wait for the answer to one request of the full update or the recipe load.
    static constexpr int AnswerWaitMs = 1000;
    // Requests for one command of the full update while its answers are missed: two lost
    // answers in a row still bring the controller's value.
    static constexpr int FullUpdateAttempts = 3;
    static constexpr int RecipeColumnCount = ZELK21DataPacket::FrameSize;
    // The recipe table's columns, one per frame byte.
    static const char *const recipeColumns[RecipeColumnCount];

    bool accessControlled = false;
    // Set whenever a reply addressed to this device has been handled.
    bool answerArrived = true;
    // Set when the no-answer limit is reached, cleared by every other evaluated reply.
    bool noConnection = false;
    QHash<int, QString> errorTexts;
    QHash<int, QString> stateTexts;
    QHash<int, bool> errorReportable;
    int lastUnlistedError = 0;
    QHash<int, bool> stateReportable;
    ZELK21DataPacket requestPacket;
    ZELK21Link *link = nullptr; // the same object as linkThread
    bool pathAddressing;
    bool extraReply = false;
    int prevWorking = 0;
    int prevNotWorking = 0;
    int prevTaskFinished = 0;
    int prevTaskNotFinished = 0;

signals:
    void handModeMes(bool handMode, int address0, int address1, int address2, int address3);
    void requestSignal(ZELK21DataPacket packet);
    void hasSysMes(QString text, int address0, int address1, int address2, int address3);
    void hasStateMes(qint32 state, QString text, int address0, int address1, int address2,
                     int address3);
    void hasErrorMes(qint32 error, QString text, int address0, int address1, int address2,
                     int address3);
    void lastTaskFinishedMes(bool finished, int address0, int address1, int address2,
                             int address3);
    void isWorkingMes(bool working, int address0, int address1, int address2, int address3);
    void hasErrorResetMes(QString text, int address0, int address1, int address2, int address3);
    void hasConnectionOkMes(QString text, int address0, int address1, int address2, int address3);
    void hasConnectionErrorMes(QString text, int address0, int address1, int address2,
                               int address3);
    // The controller did not answer a request (code and parameter as the link's
    // no-answer reply carries them). Ends an answer wait without a value.
    void hasGotNoAnswer(int code, int param, int address0, int address1, int address2,
                        int address3);
    // A reply addressed to this device has been handled (`answerArrived` set).
    void answerHandled();

public slots:
    // Writes `data`, coded by the table's command of the same key. An empty, non-numeric
    // or out-of-range text is refused with a diagnostics line and nothing is sent.
    void setDeviceData(const Command *command, QString data_arg = QStringLiteral(""),
                       quint8 codeError_workPhase_arg = 0, quint8 status_arg = 0) override;
    void getDeviceData(quint8 code_arg, quint8 param_arg = 0, quint8 codeError_workPhase_arg = 0,
                       quint8 status_arg = 0) override;

protected slots:
    void replyPacketReceived(ZELK21DataPacket reply, quint32 replyNumber, quint32 expectedCount);

protected:
    // The controller class's reading of a real reply whose command is in the table.
    virtual void processDeviceReply(const ZELK21DataPacket &reply, const quint32 &replyNumber,
                                    const quint32 &expectedCount) = 0;

    // Clears the request packet and sets this device's addressing in it.
    void resetRequestPacket();
    bool isReplyForMe(const ZELK21DataPacket &reply) const;
    // Codes `value` into the packet's value bytes by the data type: 0 to 3 fixed point
    // with that many decimals inside the 24-bit mantissa, 4 a 32-bit integer (signed or
    // unsigned, truncated toward zero). False, with the reason, when it does not fit.
    static bool encodeValue(ZELK21DataPacket &packet, int dataType, double value, QString *why);
    // Reads `text` as a number and codes it; the reason when it is empty, not a number
    // or does not fit, else empty.
    static QString codeValue(ZELK21DataPacket &packet, int dataType, const QString &text);
    // The table's commands in ascending key order.
    QList<Command *> commandsInKeyOrder() const;
    // Processes events other than user input until a reply has been handled or `ms`
    // have passed; true when the answer arrived.
    bool waitForAnswer(int ms);
    // The full update's requests; false when it ended without every answer.
    bool readEveryFullUpdateCommand();

private:
    // Woken by every handled reply; the full update's and the recipe load's waits, which
    // may nest, each look at `answerArrived` then.
    platform::EventWait answerWait;
    // The widgets among `childWidgets` that show answers, in the same order.
    QList<AnswerView *> answerViews;
    // Shows the answer in each of them bound to (code, param), in their order.
    void refreshAnswerViews(quint8 code, quint8 param, const QString &text, int number);
    QString withTimePrefix(const QString &text) const;
    QString quotedTableName() const;
    // The packet that a stored recipe row stands for, rebuilt with this device's own
    // addressing; false with the reason when the row is no write frame of one of this
    // device's recipe commands.
    bool rebuildRecipeRow(const std::vector<std::string> &cells, int row, ZELK21DataPacket &packet,
                          QString *why);
};
