/*
 * Drives one controller on the ZELK21 protocol. Requests are built in `requestPacket` from the
 * command table and handed to a `ZELK21Link`, through `requestSignal` or, for recipe loads, by a
 * direct call. Replies come back in `replyPacketReceived`, which filters them by address,
 * evaluates the status byte into messages, stores the command's value and wakes `answerWait`. Full
 * updates and recipe loads send one request at a time and wait for that wake through
 * `answerArrived`, delivering non-input events meanwhile. Recipes are kept in an SQLite table with
 * one row of request frame bytes per command: the whole table is rewritten in one transaction, and
 * on load each row is checked before it is sent again.
 */
#include "zelk21device.h"

#include "answerview.h"
#include "diagnostics.h"
#include "zelk21link.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint8 ConnectionFailCode = 30; // the sub-level connection failure, an error 0
constexpr quint8 CheckRequestCode = 16;   // the controller asks to be read in full

// The range test relies on FIXED_POINT_0 to FIXED_POINT_3 being consecutive values; the type's
// value also serves as the count of decimals, as `encodeValue` and `rebuildRecipeRow` use it.
bool isFixedPoint(int dataType)
{
    return dataType >= Command_Types::FIXED_POINT_0 && dataType <= Command_Types::FIXED_POINT_3;
}

} // namespace

// Class-wide switch: when true, `withTimePrefix` returns every device's text unchanged.
bool ZELK21Device::noTimePrefix = false;

// The columns follow the frame's byte order: a save writes byte i of each frame into column i, and
// a load reads the cells back by position, so these names appear only in the table definition and
// in load diagnostics.
const char *const ZELK21Device::recipeColumns[RecipeColumnCount] = {
    "zerobyte_addr_data", "addr_data_0", "addr_data_1", "addr_data_2", "addr_data_3",
    "addr_crc",           "zerobyte_data", "ao_data",   "ntxt_data",   "code_data",
    "index_data",         "status_data", "data0_data",  "data1_data",  "data2_data",
    "data3_data",         "mainbits_data", "crc_data",
};

// The source address set here goes into the `ao` byte of every request through
// `resetRequestPacket`; the link is created last, on the port given to the base.
ZELK21Device::ZELK21Device(SerialPort *port, int address0, int address1, int address2,
                           int address3, bool pathAddressing, bool active, bool needToBeChecked,
                           QWidget *parent)
    : Device(port, address0, address1, address2, address3, active, needToBeChecked, parent),
      pathAddressing(pathAddressing)
{
    registerZelk21PacketTypes();
    sourceAddress = 31;
    noAnswerCount = 0;
    createLink();
}

ZELK21Device::~ZELK21Device()
{
    // The link's thread may still hand over a reply: stop it while this object is whole.
    if (link)
        disconnect(link, nullptr, this, nullptr);
    // `linkThread` owns the link, so this reset ends the link; `link` is only an alias and is
    // cleared so that nothing reaches the destroyed object through it.
    linkThread.reset();
    link = nullptr;
}

// Calling this again replaces the link: the old link's connections are dropped and it is destroyed
// before the new one exists, so two links of this device never share the port at once.
void ZELK21Device::createLink()
{
    if (link) {
        disconnect(this, &ZELK21Device::requestSignal, link, &ZELK21Link::sendCommandPacket);
        disconnect(link, &ZELK21Link::replyPacketReceived, this, &ZELK21Device::replyPacketReceived);
    }
    linkThread.reset();
    link = nullptr;
    // The new link is created before it is published in `link` and handed to `linkThread`, which
    // owns it from then on.
    auto created = std::make_unique<ZELK21Link>(port);
    link = created.get();
    linkThread = std::move(created);
    connect(this, &ZELK21Device::requestSignal, link, &ZELK21Link::sendCommandPacket);
    connect(link, &ZELK21Link::replyPacketReceived, this, &ZELK21Device::replyPacketReceived);
}

// With path addressing, the result is the last non-zero address along the path. For addresses (1,
// 5, 7, 0) that is 7, and for (1, 5, 0, 9) it is 5, because a zero `address2` ends the path and
// `address3` is not looked at.
int ZELK21Device::deviceAddress()
{
    if (!pathAddressing)
        return address0;
    if (address2 == 0)
        return address1;
    return address3 != 0 ? address3 : address2;
}

// The table owns every descriptor. Lookups elsewhere build the key as code * 256 + param, so code
// 3 with param 2 gives key 770; a second command with the same key replaces the first.
const Command *ZELK21Device::addCommand(quint8 code, quint8 param, bool inRecipe, double auxValue1,
                                        double auxValue2, double auxValue3, int dataType,
                                        int commandType, quint8 auxByte, QString description)
{
    auto *command = new ZELK21Command(code, param, inRecipe, auxValue1, auxValue2, auxValue3,
                                      Command_Types::DataType(dataType),
                                      ZELK21Command::CommandType(commandType), auxByte, description,
                                      nullptr);
    const int key = command->getCommandKey();
    Command *replaced = commands.value(key);
    if (replaced) {
        // The lists point into the table: they follow the new descriptor.
        for (QList<Command *> *list : {&permanentDataCommands, &checkStateCommands})
            std::replace(list->begin(), list->end(), replaced, static_cast<Command *>(command));
        // The old descriptor is freed only after both lists point at the new one, so neither list
        // ever holds a freed pointer.
        delete replaced;
    }
    commands.insert(key, command);
    return command;
}

void ZELK21Device::applyAccessLevelIfEnabled(int level)
{
    if (accessControlled)
        applyAccessLevel(level);
}

void ZELK21Device::resetRequestPacket()
{
    requestPacket.reset();
    // `Time` is set on every request; `SubL` is added with path addressing and `MD` when
    // `extraReply` is set. Every request builder starts here, so the header always reflects the
    // device's current settings.
    quint8 control = ZELK21DestAddressPacket::Time;
    if (pathAddressing)
        control |= ZELK21DestAddressPacket::SubL;
    if (extraReply)
        control |= ZELK21DestAddressPacket::MD;
    requestPacket.address.addressControl = control;
    // The addresses are cut to 8 bits here. `isReplyForMe` compares replies against the full int
    // values.
    requestPacket.address.address0 = quint8(address0);
    requestPacket.address.address1 = quint8(address1);
    requestPacket.address.address2 = quint8(address2);
    requestPacket.address.address3 = quint8(address3);
    requestPacket.ao = quint8(sourceAddress);
}

void ZELK21Device::getDeviceData(quint8 code_arg, quint8 param_arg, quint8 codeError_workPhase_arg,
                                 quint8 status_arg)
{
    // An unknown or disabled command sends nothing, so no reply comes; a caller waiting for one
    // runs into its time-out.
    const Command *command = commands.value(code_arg * 256 + param_arg);
    if (!command || !command->enabled)
        return;
    resetRequestPacket();
    // A cleared `WTS` bit marks the request as a read; `setDeviceData` and the recipe code set it
    // for writes.
    requestPacket.dataControl &= quint8(~ZELK21DataPacket::WTS);
    requestPacket.code = code_arg;
    requestPacket.index = param_arg;
    requestPacket.ntxt = codeError_workPhase_arg;
    requestPacket.status = status_arg;
    emit requestSignal(requestPacket);
}

// Writes the coded value into `packet` only on success. On failure `*why` receives the reason and
// the packet is left untouched, so `why` must not be null.
bool ZELK21Device::encodeValue(ZELK21DataPacket &packet, int dataType, double value, QString *why)
{
    if (!std::isfinite(value)) {
        *why = QStringLiteral("не конечное число");
        return false;
    }
    if (isFixedPoint(dataType)) {
        // Checked with the very rounding that codes it. A value beyond the mantissa at
        // no decimals is beyond it at any, and this also keeps out the values too large
        // for a 64-bit mantissa, which come back as 0.
        const qint64 mantissa = ZELK21DataPacket::scaledMantissa(value, quint8(dataType));
        if (std::fabs(value) > -double(ZELK21DataPacket::MantissaMin)
            || mantissa < ZELK21DataPacket::MantissaMin || mantissa > ZELK21DataPacket::MantissaMax) {
            *why = QStringLiteral("вне диапазона 24-битной мантиссы с %1 знаками после точки")
                       .arg(dataType);
            return false;
        }
        // The value is coded with the same decimals that the check above used, so the mantissa
        // sent is the one that was checked.
        packet.setValue(value, quint8(dataType));
        return true;
    }
    if (dataType == Command_Types::RAW_INT32) {
        // The fraction is dropped toward zero: 3.9 becomes 3 and -3.9 becomes -3.
        const double whole = std::trunc(value);
        // The signed and unsigned 32-bit ranges are accepted together, from -2147483648 up to
        // 4294967295.
        if (whole < -2147483648.0 || whole > 4294967295.0) {
            *why = QStringLiteral("вне диапазона 32-битного целого");
            return false;
        }
        // Non-negative values pass through `quint32`, so 4294967295 keeps all 32 bits set and is
        // stored as the `qint32` value -1.
        packet.setRawValue(whole < 0 ? qint32(whole) : qint32(quint32(whole)));
        return true;
    }
    *why = QStringLiteral("неподдерживаемый тип команды %1").arg(dataType);
    return false;
}

QString ZELK21Device::codeValue(ZELK21DataPacket &packet, int dataType, const QString &text)
{
    // Leading and trailing white space is ignored, so " 12.5 " is accepted while an all-blank
    // entry is refused.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("пустое значение");
    bool isNumber = false;
    // "1,5" is not a number here, while "1.5" and "1e3" are.
    const double value = trimmed.toDouble(&isNumber); // C locale, "." as the decimal point
    if (!isNumber)
        return QStringLiteral("не число");
    QString why;
    // `encodeValue` sets `why` only when it fails, so an empty result means success with `packet`
    // filled in; the boolean result is not needed.
    encodeValue(packet, dataType, value, &why);
    return why;
}

QString ZELK21Device::writeRefusal(quint8 code, quint8 param, const QString &text) const
{
    // Runs the same checks as `setDeviceData` without sending anything, against the device's own
    // descriptor. An empty result means the text would be written.
    const Command *own = commands.value(code * 256 + param);
    if (!dynamic_cast<const ZELK21Command *>(own) || !own->enabled)
        return QStringLiteral("команда %1,%2 не поддерживается").arg(code).arg(param);
    // The scratch packet only receives the trial coding and is discarded afterwards.
    ZELK21DataPacket scratch;
    return codeValue(scratch, int(own->dataType), text);
}

void ZELK21Device::setDeviceData(const Command *command, QString data_arg,
                                 quint8 codeError_workPhase_arg, quint8 status_arg)
{
    if (!dynamic_cast<const ZELK21Command *>(command)) {
        writeDiagnostic(QStringLiteral("ZELK21Device::setDeviceData команда НЕ ZELK21 протокола\n"));
        return;
    }
    // The caller's command supplies only its key. Code, param, type and enabled state come from
    // this device's own descriptor, so a descriptor taken from another table cannot change how the
    // value is coded.
    const Command *own = commands.value(command->getCommandKey());
    if (!own) {
        writeDiagnostic(QStringLiteral("ZELK21Device::setDeviceData команда %1 не поддерживается\n")
                            .arg(command->code));
        return;
    }
    if (!dynamic_cast<const ZELK21Command *>(own)) {
        writeDiagnostic(QStringLiteral(
            "ZELK21Device::setDeviceData в списке команд, данная команда НЕ ZELK21 протокола\n"));
        return;
    }
    if (!own->enabled)
        return;

    const int dataType = int(own->dataType);
    // The type is checked before the text is parsed, so that an unsupported type gets its own
    // diagnostic instead of a per-value refusal.
    if (!isFixedPoint(dataType) && dataType != Command_Types::RAW_INT32) {
        writeDiagnostic(QStringLiteral("ZELK21Device::setDeviceData неподдерживаемый тип команды\n"));
        return;
    }
    // Refused entries are never sent as 0, nor wrapped into the value bytes.
    ZELK21DataPacket coded;
    // The text is coded into a fresh packet first. Only when it passes are its four data bytes
    // copied into the request, after `resetRequestPacket` has set the header.
    const QString why = codeValue(coded, dataType, data_arg);
    if (!why.isEmpty()) {
        writeDiagnostic(QStringLiteral("ZELK21Device::setDeviceData команда %1,%2: значение \"%3\" "
                                       "не записано: %4\n")
                            .arg(own->code)
                            .arg(own->param)
                            .arg(data_arg, why));
        return;
    }

    resetRequestPacket();
    requestPacket.dataControl |= ZELK21DataPacket::WTS;
    requestPacket.code = own->code;
    requestPacket.index = own->param;
    requestPacket.ntxt = codeError_workPhase_arg;
    requestPacket.status = status_arg;
    requestPacket.data0 = coded.data0;
    requestPacket.data1 = coded.data1;
    requestPacket.data2 = coded.data2;
    requestPacket.data3 = coded.data3;
    emit requestSignal(requestPacket);
}

bool ZELK21Device::isReplyForMe(const ZELK21DataPacket &reply) const
{
    // A reply with `SubL` must match all four addresses; any other reply is matched only by its
    // `ao` byte against `address0`. A reply that fails the check changes no state and wakes no
    // waiter.
    if (reply.dataControl & ZELK21DataPacket::SubL) {
        return reply.address.address0 == address0 && reply.address.address1 == address1
               && reply.address.address2 == address2 && reply.address.address3 == address3;
    }
    return reply.ao == address0;
}

void ZELK21Device::replyPacketReceived(ZELK21DataPacket reply, quint32 replyNumber,
                                       quint32 expectedCount)
{
    if (!isReplyForMe(reply))
        return;
    processStatus(reply);

    // Every path past the address check ends here, including unknown commands, so a waiting full
    // update or recipe load always resumes once its reply was handled.
    const auto answered = [this] {
        answerArrived = true;
        emit answerHandled();
        answerWait.wake();
    };
    // The made-up reply stands for a silent line. Its status has already been counted in
    // `processStatus`, and `hasGotNoAnswer` is what `readEveryFullUpdateCommand` and
    // `loadReceiptInformation` count as a miss.
    if (reply.replyFlag == ZELK21DataPacket::NoAnswerReply) {
        emit hasGotNoAnswer(reply.code, reply.index, address0, address1, address2, address3);
        answered();
        return;
    }

    // A reply to a command that is not in the table is still acknowledged, but it updates no
    // value.
    Command *command = commands.value(reply.code * 256 + reply.index);
    if (!command) {
        answered();
        return;
    }
    if (!dynamic_cast<ZELK21Command *>(command)) {
        writeDiagnostic(QStringLiteral("ZELK21Device::replyPacketReceived dynamic_cast<const "
                                       "ZELK21Command *> ZELK21command ERROR\n"));
        answered();
        return;
    }
    // Only the flag is set here. `updateAllInformation` does the full read on a later call, when
    // the device is active.
    if (reply.code == CheckRequestCode && reply.index == 0)
        setDeviceNeedToBeChecked(true);

    const int dataType = int(command->dataType);
    QString text;
    int number = 0;
    if (isFixedPoint(dataType)) {
        // The decimals are the reply's own, whatever the command's type says.
        text = QString::number(reply.value(), 'f', reply.data3);
        // The reply's own `data3` gives the decimals of the text, so a value of 12.5 with `data3`
        // = 2 is shown as "12.50".
        command->currentValue = reply.value();
    } else if (dataType == Command_Types::RAW_INT32) {
        // For other types the text stays empty, the number stays 0 and `currentValue` keeps its
        // old value, yet the views are still refreshed.
        text = QString::number(reply.rawValue());
        number = int(reply.rawValue());
        command->currentValue = double(reply.rawValue());
    }
    // Views, the device hook and `hasGotDeviceAnswer` all run before `answered`, so a woken waiter
    // sees the new value everywhere.
    refreshAnswerViews(reply.code, reply.index, text, number);
    processDeviceReply(reply, replyNumber, expectedCount);
    emit hasGotDeviceAnswer(reply.code, reply.index, text, address0, address1, address2, address3);
    answered();
}

void ZELK21Device::collectChildWidgets()
{
    Device::collectChildWidgets();
    // The cache is rebuilt from the base class's collection on each call, so `refreshAnswerViews`
    // sees a view added later only after this runs again.
    answerViews.clear();
    for (QWidget *widget : qAsConst(childWidgets)) {
        if (auto *view = qobject_cast<AnswerView *>(widget))
            answerViews.append(view);
    }
}

void ZELK21Device::refreshAnswerViews(quint8 code, quint8 param, const QString &text, int number)
{
    for (AnswerView *view : qAsConst(answerViews)) {
        if (view->showsAnswersTo(code, param))
            view->showAnswer(text, number);
    }
}

QList<Command *> ZELK21Device::commandsInKeyOrder() const
{
    QList<int> keys = commands.keys();
    // Sorting gives a fixed order whatever order the table keeps. Because the key is code * 256 +
    // param, commands go by code and then by param, so (2,255) comes before (3,0).
    std::sort(keys.begin(), keys.end());
    QList<Command *> ordered;
    for (int key : qAsConst(keys))
        ordered.append(commands.value(key));
    return ordered;
}

bool ZELK21Device::waitForAnswer(int ms)
{
    // True as soon as `answerArrived` is true, false after `ms`. User input is held back while
    // waiting; `replyPacketReceived` sets the flag and calls `answerWait.wake()`.
    return answerWait.until([this] { return answerArrived; }, ms, platform::WaitEvents::NoUserInput);
}

void ZELK21Device::updateAllInformation(bool force)
{
    // Runs only when forced, or when the device is active and flagged for a full check.
    if (!force && !(active && needToBeChecked))
        return;
    // The flag is cleared before the read. A check request or the no-answer limit during the read
    // sets it again, so a later call reads everything once more.
    setDeviceNeedToBeChecked(false);
    // The poll timer is stopped so that no poll requests mix with the full-update requests; it is
    // restarted only after a complete read.
    stopPollTimer();
    answerArrived = true;
    noConnection = false;
    // After an incomplete read the flag is set again and the poll timer stays stopped, so the next
    // call retries the whole read.
    if (readEveryFullUpdateCommand())
        switchToPollTimer();
    else
        setDeviceNeedToBeChecked(true);
}

bool ZELK21Device::readEveryFullUpdateCommand()
{
    bool missed = false;
    // The lambda writes into the local `missed`, so the connection must be removed (as it is
    // below) before this function returns.
    const QMetaObject::Connection noAnswer =
        connect(this, &ZELK21Device::hasGotNoAnswer, this, [&missed] { missed = true; });
    const auto answered = [this, &missed](const Command *command) {
        // A made-up reply stands for no value: the command is asked again, a bounded number
        // of times, so that one or two lost answers leave no value at its default.
        for (int attempt = 1; attempt <= FullUpdateAttempts; ++attempt) {
            // One pass over what is pending before each request, not a wait: replies and
            // ticks queued meanwhile run first.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Reset before each try so that only this request's reply counts. `noConnection` is
            // set to true and stays so only if no reply clears it.
            missed = false;
            answerArrived = false;
            noConnection = true;
            getDeviceData(command->code, command->param, 0, 0);
            // `processStatus` clears `noConnection` on every reply for this device and sets it
            // only at the no-answer limit. A successful wait with `noConnection` still true
            // therefore means the link just declared the line lost, and the read stops.
            if (!waitForAnswer(AnswerWaitMs) || noConnection)
                return false;
            // Each try sends one request. A made-up reply leads to another try, up to
            // `FullUpdateAttempts`; a real reply ends the loop.
            if (!missed)
                return true;
        }
        return false;
    };
    bool complete = true;
    for (const Command *command : commandsInKeyOrder()) {
        if (!dynamic_cast<const ZELK21Command *>(command)) {
            writeDiagnostic(QStringLiteral("ZELK21Device::updateAllInformation dynamic_cast<const "
                                           "ZELK21Command *> ZELK21command ERROR\n"));
            continue;
        }
        // A disabled command is never sent, so there would be no answer to wait for.
        if (command->readOnFullUpdate && command->enabled && !answered(command)) {
            // The first command left without a value ends the whole read; later commands are not
            // asked and the result is false.
            complete = false;
            break;
        }
    }
    // The lambda holds a reference to the local `missed`; without this disconnect, later no-answer
    // signals would write to a variable that no longer exists.
    disconnect(noAnswer);
    return complete;
}

// ---- Device messages and status evaluation ----

void ZELK21Device::processStatus(const ZELK21DataPacket &reply)
{
    const bool noAnswer = reply.replyFlag == ZELK21DataPacket::NoAnswerReply;
    const int status = reply.status;
    // A made-up reply carries no status bits of the controller: hand mode, task and
    // working stay as the last real reply left them.
    if (!noAnswer) {
        // Emitted on every real reply, not only on a change: bit 0x04 clear is reported as hand
        // mode.
        emit handModeMes(!(status & 0x04), address0, address1, address2, address3);

        // The paired previous-state flags make each of the two task messages go out only when the
        // state switches to it. Finished, finished, not finished emits true once and then false
        // once.
        const int taskFinished = status & 0x01 ? 1 : 0;
        if (taskFinished && prevTaskFinished == 0)
            emit lastTaskFinishedMes(true, address0, address1, address2, address3);
        prevTaskFinished = taskFinished;
        if (!taskFinished && prevTaskNotFinished == 0)
            emit lastTaskFinishedMes(false, address0, address1, address2, address3);
        prevTaskNotFinished = 1 - taskFinished;

        // The working state is handled like the task state, and it is also kept in `isWorking` for
        // other code to read.
        const int working = status & 0x02 ? 1 : 0;
        isWorking = working;
        if (working && prevWorking == 0)
            emit isWorkingMes(true, address0, address1, address2, address3);
        prevWorking = working;
        if (!working && prevNotWorking == 0)
            emit isWorkingMes(false, address0, address1, address2, address3);
        prevNotWorking = 1 - working;
    }

    const bool connectionFail = reply.code == ConnectionFailCode && reply.index == 0;
    // In the error branch this number is the error number and in the clean branch the state
    // number; it is 0 for a connection failure and for a made-up reply.
    const quint8 number = connectionFail || noAnswer ? 0 : reply.ntxt;
    noConnection = false;

    // The error branch covers status bit 0x80, the connection-failure reply and a silent line.
    if ((status & 0x80) || connectionFail || noAnswer) {
        hasError = true;
        errorNumber = number;
        if (noAnswer) {
            // The counter counts consecutive made-up replies; any real reply sets it back to 0. If
            // `noAnswerLimit` were 3, the third silent reply in a row would report "Нет связи",
            // flag a full check and start counting again from 0.
            ++noAnswerCount;
            if (noAnswerCount == noAnswerLimit) {
                noConnection = true;
                setDeviceNeedToBeChecked(true);
                sendConnectionErrorMes(tr("Нет связи"));
                noAnswerCount = 0;
            }
        } else {
            // A real reply that carries an error still shows that the line works, so the
            // connection is reported as fine.
            noAnswerCount = 0;
            sendConnectionOkMes(tr("Связь установлена"));
        }
        // An error message goes out only for a real error reply or for the made-up reply that just
        // reached the limit. Silent replies before the limit leave `noAnswerCount` above 0 and
        // send nothing.
        const bool reportable = isErrorReportable(number);
        if (reportable && noAnswerCount == 0) {
            // All errors are made reportable again and only this one is marked as reported. The
            // same error then stays quiet while it repeats, and reported states go out again once
            // the error clears.
            markAllErrorsReportable();
            if (errorReportable.contains(number))
                errorReportable[number] = false;
            markAllStatesReportable();
            sendErrorMes(errorText(number), number);
        }
        return;
    }

    // A clean reply resets the error state and sends the error-reset and connection messages on
    // every call, not only when the state changes.
    errorNumber = -1;
    hasError = false;
    noAnswerCount = 0;
    sendErrorResetMes(QStringLiteral(""));
    sendConnectionOkMes(tr("Связь установлена"));
    markAllErrorsReportable();
    lastUnlistedError = 0;
    // A state message goes out only for a number that is listed and not yet reported; the same
    // state stays quiet until another state or an error comes between.
    if (isStateReportable(number)) {
        markAllStatesReportable();
        if (stateReportable.contains(number))
            stateReportable[number] = false;
        sendStateMes(stateText(number), number);
    }
}

// Adding a number again replaces its text and makes it reportable again.
void ZELK21Device::addErrorText(int number, QString text)
{
    errorTexts.insert(number, text);
    errorReportable.insert(number, true);
}

void ZELK21Device::addStateText(int number, QString text)
{
    stateTexts.insert(number, text);
    stateReportable.insert(number, true);
}

QString ZELK21Device::errorText(int number) const
{
    const auto found = errorTexts.constFind(number);
    return found != errorTexts.constEnd() ? *found : tr("Ошибка номер %1").arg(number);
}

QString ZELK21Device::stateText(int number) const
{
    const auto found = stateTexts.constFind(number);
    return found != stateTexts.constEnd() ? *found : tr("Состояние номер %1").arg(number);
}

// After this, the next error is reported even if it is the one reported last.
void ZELK21Device::clearErrorReports()
{
    markAllErrorsReportable();
    lastUnlistedError = 0;
}

void ZELK21Device::clearStateReports()
{
    markAllStatesReportable();
}

void ZELK21Device::markAllErrorsReportable()
{
    for (auto it = errorReportable.begin(); it != errorReportable.end(); ++it)
        it.value() = true;
}

void ZELK21Device::markAllStatesReportable()
{
    for (auto it = stateReportable.begin(); it != stateReportable.end(); ++it)
        it.value() = true;
}

bool ZELK21Device::isErrorReportable(quint8 number)
{
    // Without any error texts, no error message is ever sent.
    if (errorTexts.isEmpty())
        return false;
    if (errorReportable.contains(number))
        return errorReportable.value(number);
    // An unlisted number is reported the first time it comes. When the same unlisted number comes
    // again, all listed errors become reportable and this call returns false. Because a clean
    // reply sets `lastUnlistedError` to 0, an unlisted 0 right after a clean stretch counts as
    // already reported.
    if (number == lastUnlistedError) {
        markAllErrorsReportable();
        return false;
    }
    lastUnlistedError = number;
    return true;
}

bool ZELK21Device::isStateReportable(quint8 number)
{
    if (stateTexts.isEmpty())
        return false;
    if (stateReportable.contains(number))
        return stateReportable.value(number);
    // An unlisted state sends nothing, but it makes all listed states reportable again, so the
    // next listed state is announced even if it was the last one sent.
    markAllStatesReportable();
    return false;
}

QString ZELK21Device::withTimePrefix(const QString &text) const
{
    if (noTimePrefix)
        return text;
    // The prefix has the form "(hh:mm:ss): " and uses the local time when the message is built.
    return QTime::currentTime().toString(QStringLiteral("(hh:mm:ss): ")) + text;
}

void ZELK21Device::sendStateMes(QString text, qint32 number)
{
    emit hasStateMes(number, withTimePrefix(text), address0, address1, address2, address3);
}

void ZELK21Device::sendErrorMes(QString text, qint32 number)
{
    emit hasErrorMes(number, withTimePrefix(text), address0, address1, address2, address3);
}

void ZELK21Device::sendConnectionOkMes(QString text)
{
    emit hasConnectionOkMes(withTimePrefix(text), address0, address1, address2, address3);
}

void ZELK21Device::sendSysMes(QString text)
{
    emit hasSysMes(withTimePrefix(text), address0, address1, address2, address3);
}

// These two messages carry no time prefix, unlike the other message senders.
void ZELK21Device::sendErrorResetMes(QString text)
{
    emit hasErrorResetMes(text, address0, address1, address2, address3);
}

void ZELK21Device::sendConnectionErrorMes(QString text)
{
    emit hasConnectionErrorMes(text, address0, address1, address2, address3);
}

// ---- Recipe tables ----

QString ZELK21Device::quotedTableName() const
{
    // Inner double quotes are doubled, so a name such as my"table becomes "my""table" and stays a
    // single identifier in the SQL text. Identifiers cannot be bound as parameters, which is why
    // they are quoted here.
    return u'"' + QString(receiptTableName).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Builds one write frame per recipe command from its `currentValue`, in key order. Commands whose
// value cannot be coded are left out of the recipe with a diagnostic.
void ZELK21Device::prepareReceiptInformation()
{
    clearReceiptFrames();
    for (const Command *command : commandsInKeyOrder()) {
        if (!dynamic_cast<const ZELK21Command *>(command)) {
            writeDiagnostic(QStringLiteral("ZELK21Device::prepareReceiptInformation dynamic_cast<const "
                                           "ZELK21Command *> ZELK21command ERROR\n"));
            continue;
        }
        if (!command->inRecipe)
            continue;
        // `requestPacket` serves as the frame builder here, so after a save it holds the last
        // recipe frame.
        resetRequestPacket();
        requestPacket.dataControl |= ZELK21DataPacket::WTS;
        requestPacket.code = command->code;
        requestPacket.index = command->param;
        QString why;
        if (!encodeValue(requestPacket, int(command->dataType), command->currentValue, &why)) {
            writeDiagnostic(QStringLiteral("ZELK21Device::prepareReceiptInformation команда %1,%2 "
                                           "не входит в рецепт: %3\n")
                                .arg(command->code)
                                .arg(command->param)
                                .arg(why));
            continue;
        }
        // The row stores the first `RecipeColumnCount` bytes of this frame, one per column.
        QByteArray frame(ZELK21DataPacket::FrameSize, '\0');
        requestPacket.encodeFrame(reinterpret_cast<quint8 *>(frame.data()));
        receiptFrames.append(frame);
    }
}

bool ZELK21Device::saveReceiptInformation(QString dbPath)
{
    // No save while the device is inactive or still waiting for its full read, since the current
    // values may not have been read yet.
    if (commands.isEmpty() || !active || needToBeChecked)
        return false;
    if (receiptTableName.isEmpty()) {
        writeDiagnostic(QStringLiteral("ZELK21Device::saveReceiptInformation нет имени таблицы\n"));
        return false;
    }
    prepareReceiptInformation();

    const QString table = quotedTableName();
    QStringList columns;
    for (const char *column : recipeColumns)
        columns.append(QString::fromLatin1(column) + QStringLiteral(" INTEGER"));
    // One placeholder per column, in the order that `recipeColumns` gives.
    QString placeholders = QStringLiteral("?");
    for (int i = 1; i < RecipeColumnCount; ++i)
        placeholders += QStringLiteral(",?");

    // Drop, create and fill in one transaction: a save that fails anywhere leaves the
    // file's previous recipe as it was.
    QString sql = QStringLiteral("BEGIN;\nDROP TABLE IF EXISTS ") + table
                  + QStringLiteral(";\nCREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (")
                  + columns.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    std::vector<std::string> values;
    for (const QByteArray &frame : qAsConst(receiptFrames)) {
        // One pass over what is pending per row, not a wait: replies keep flowing while
        // a long recipe is put together.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sql += QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (") + placeholders
               + QStringLiteral(");\n");
        // Each byte is bound as decimal text, for example 200. SQLite's INTEGER column affinity
        // stores it as a number, and a load reads it back as text.
        for (int i = 0; i < RecipeColumnCount; ++i)
            values.push_back(std::to_string(quint8(frame.at(i))));
    }
    // If any statement fails, `SqliteQuery` rolls back the open transaction, so the drop never
    // stays on its own. A recipe with no frames replaces the table with an empty one.
    sql += QStringLiteral("COMMIT;");

    // The recipe file is made, with its description, by whoever asks for the save; a
    // path whose file is gone (a save given up on meanwhile) stays without one.
    SqliteDb file(dbPath.toUtf8().toStdString(), SqliteDb::NewFile::NotCreated);
    if (!file.isOpen) {
        writeDiagnostic(QStringLiteral("ZELK21Device::saveReceiptInformation файл %1 не открыт\n")
                            .arg(dbPath));
        return false;
    }
    // The table name goes into the text already quoted; the byte values travel only as bound
    // parameters.
    if (file.exec(sql.toUtf8().toStdString(), values) != 0) {
        writeDiagnostic(QStringLiteral("ZELK21Device::saveReceiptInformation таблица %1 не записана, "
                                       "прежний рецепт сохранён: %2\n")
                            .arg(table, QString::fromStdString(file.lastError)));
        return false;
    }
    return true;
}

bool ZELK21Device::rebuildRecipeRow(const std::vector<std::string> &cells, int row,
                                    ZELK21DataPacket &packet, QString *why)
{
    // Precondition: the caller has checked that the result has `RecipeColumnCount` columns, so row
    // r, column c is at r * RecipeColumnCount + c.
    quint8 frame[RecipeColumnCount];
    for (int c = 0; c < RecipeColumnCount; ++c) {
        bool isNumber = false;
        const QString cell = QString::fromStdString(cells[size_t(row * RecipeColumnCount + c)]);
        // Each cell must be a decimal byte. A NULL cell comes back as an empty text and fails this
        // check, and so does text such as "x".
        const int byte = cell.toInt(&isNumber, 10);
        if (!isNumber || byte < 0 || byte > 255) {
            *why = QStringLiteral("столбец %1 (\"%2\") не байт 0-255")
                       .arg(QString::fromLatin1(recipeColumns[c]), cell);
            return false;
        }
        frame[c] = quint8(byte);
    }
    ZELK21DataPacket stored;
    ZELK21DestAddressPacket storedAddress;
    // The same bytes must decode both as a whole data frame and as an address header, each using
    // exactly its known size.
    if (stored.decodeFrame(frame, RecipeColumnCount) != ZELK21DataPacket::FrameSize
        || storedAddress.decode(frame, ZELK21DestAddressPacket::WireSize)
               != ZELK21DestAddressPacket::WireSize) {
        *why = QStringLiteral("не кадр запроса");
        return false;
    }
    if (!(stored.dataControl & ZELK21DataPacket::WTS)) {
        *why = QStringLiteral("не кадр записи");
        return false;
    }
    // A recipe saved for another device, or with the other addressing mode, is refused row by row.
    const bool storedPath = storedAddress.addressControl & ZELK21DestAddressPacket::SubL;
    if (storedPath != pathAddressing || storedAddress.address0 != address0
        || storedAddress.address1 != address1 || storedAddress.address2 != address2
        || storedAddress.address3 != address3) {
        *why = QStringLiteral("адрес %1 не этого устройства").arg(storedAddress.toString());
        return false;
    }
    // The command must exist and be enabled and in the recipe now, whatever was true when the row
    // was saved.
    const Command *command = commands.value(stored.code * 256 + stored.index);
    if (!command || !dynamic_cast<const ZELK21Command *>(command) || !command->inRecipe
        || !command->enabled) {
        *why = QStringLiteral("команда %1,%2 не входит в рецепт").arg(stored.code).arg(stored.index);
        return false;
    }

    const int dataType = int(command->dataType);
    // Only the code, param and value are taken from the stored frame. The header comes from the
    // device's current settings through `resetRequestPacket`, so a change of `Time`/`MD` flags or
    // of `ao` since the save is reflected in the request.
    resetRequestPacket();
    packet = requestPacket;
    packet.dataControl |= ZELK21DataPacket::WTS;
    packet.code = command->code;
    packet.index = command->param;
    if (isFixedPoint(dataType)) {
        // The stored value is read with the stored `data3` as its decimals, so any larger count is
        // refused before decoding.
        if (stored.data3 > Command_Types::FIXED_POINT_3) {
            *why = QStringLiteral("%1 знаков после точки").arg(stored.data3);
            return false;
        }
        // Written with the command's own decimals.
        return encodeValue(packet, dataType, stored.value(), why);
    }
    if (dataType == Command_Types::RAW_INT32) {
        // The raw 32 bits are sent back unchanged.
        packet.setRawValue(qint32(stored.rawValue()));
        return true;
    }
    *why = QStringLiteral("неподдерживаемый тип команды %1").arg(dataType);
    return false;
}

bool ZELK21Device::loadReceiptInformation(QString dbPath)
{
    // `link` must exist because this function calls the link directly instead of emitting
    // `requestSignal`.
    if (!link || !active || needToBeChecked || commands.isEmpty())
        return false;
    if (receiptTableName.isEmpty()) {
        writeDiagnostic(QStringLiteral("ZELK21Device::loadReceiptInformation нет имени таблицы\n"));
        return false;
    }
    const QString table = quotedTableName();
    // Every row is rebuilt before anything is sent; the inner block ends the file's connection
    // before the sends and their waits begin.
    QList<ZELK21DataPacket> packets;
    int storedRows = 0;
    {
        // Reading a recipe never makes one, not even an empty file.
        SqliteDb file(dbPath.toUtf8().toStdString(), SqliteDb::NewFile::NotCreated);
        if (!file.isOpen) {
            writeDiagnostic(QStringLiteral("ZELK21Device::loadReceiptInformation файл %1 не открыт\n")
                                .arg(dbPath));
            return false;
        }
        if (file.exec((QStringLiteral("SELECT * FROM ") + table + u';').toUtf8().toStdString()) != 0) {
            writeDiagnostic(QStringLiteral("ZELK21Device::loadReceiptInformation таблица %1 не "
                                           "прочитана: %2\n")
                                .arg(table, QString::fromStdString(file.lastError)));
            return false;
        }
        // A table without rows gives no column count. The result is false with no diagnostic,
        // since nothing was loaded.
        if (file.nColumn == 0)
            return false; // no stored row: nothing was loaded
        if (file.nColumn != RecipeColumnCount) {
            writeDiagnostic(QStringLiteral("ZELK21Device::loadReceiptInformation таблица %1: %2 "
                                           "столбцов вместо %3, ни одна строка не отправлена\n")
                                .arg(table)
                                .arg(file.nColumn)
                                .arg(RecipeColumnCount));
            return false;
        }
        storedRows = file.nRow;
        for (int row = 0; row < file.nRow; ++row) {
            ZELK21DataPacket packet;
            QString why;
            // A rejected row is skipped with a diagnostic; the other rows are still sent, but the
            // load then counts as incomplete.
            if (rebuildRecipeRow(file.cells, row, packet, &why))
                packets.append(packet);
            else
                writeDiagnostic(QStringLiteral("ZELK21Device::loadReceiptInformation таблица %1, "
                                               "строка %2 пропущена: %3\n")
                                    .arg(table)
                                    .arg(row + 1)
                                    .arg(why));
        }
    }

    // Each further row goes out once the previous one was answered, or after the wait.
    // The load counts as done only when every stored row went out and the controller
    // answered each, the last one included; a made-up reply is no answer.
    bool allAnswered = packets.size() == storedRows;
    int missed = 0;
    const QMetaObject::Connection noAnswer =
        connect(this, &ZELK21Device::hasGotNoAnswer, this, [&missed] { ++missed; });
    // Set so that the first wait below returns at once, since there is no earlier request yet.
    answerArrived = true;
    for (const ZELK21DataPacket &packet : qAsConst(packets)) {
        // A wait that times out marks the load incomplete but does not stop it: the next row goes
        // out anyway.
        if (!waitForAnswer(AnswerWaitMs))
            allAnswered = false;
        answerArrived = false;
        // A null link ends the load, and the load counts as failed.
        if (!link) {
            allAnswered = false;
            break;
        }
        requestPacket = packet;
        // The link is called directly so that its result is seen here; anything but 1 means the
        // row did not go out. `answerArrived` is then set so that the next row does not wait for a
        // reply that cannot come.
        if (link->sendCommandPacket(requestPacket) != 1) {
            answerArrived = true;
            allAnswered = false;
        }
    }
    // This wait covers the reply to the last row, which the loop never waited for.
    if (!waitForAnswer(AnswerWaitMs))
        allAnswered = false;
    disconnect(noAnswer);
    // Made-up replies count as misses, so one silent row makes the load fail even if all waits
    // ended in time.
    return allAnswered && missed == 0;
}
