// The main window's 50 ms kernel: its request queues, the answer waits and the history records.
#include "line.h"

#include "diagnostics.h"
#include "k730.h"
#include "serialschedule.h"

#include <QCoreApplication>

#include <optional>

void Line::startKernel()
{
    for (ZELK21Device *device : qAsConst(devices))
        device->setDeviceActive(true);
    if (!kernelTimer.isActive())
        kernelTimer.start(KernelPeriodMs);
}

void Line::stopKernel()
{
    for (ZELK21Device *device : qAsConst(devices))
        device->setDeviceActive(false);
    if (kernelTimer.isActive())
        kernelTimer.stop();
    waitForAnswer();
}

void Line::mainKernelLoop()
{
    // With the doser's own panel open, the doser polls itself.
    if (ui.doser_tab->isVisible() || kernelBusy)
        return;
    kernelBusy = true;
    processUserWriteCommands();
    processSystemReadCommands();
    processDosers();
    kernelBusy = false;
    if (!queuedWarnings.isEmpty())
        QTimer::singleShot(0, this, &Line::showQueuedWarnings);
}

void Line::processUserWriteCommands()
{
    if (!answerReceived)
        waitForAnswer();
    // Commands queued during a wait join the end of the queue and go out in this step.
    // A command for an inactive doser stays queued until the doser is active again.
    int next = 0;
    while (next < userWriteCommands.size()) {
        const DoserCommand command = userWriteCommands.at(next);
        if (!command.m_pDevice->active) {
            ++next;
            continue;
        }
        if (command.m_code == 0x00 && command.m_param == 3 && !recordShiftBeforeReset(command.m_pDevice)) {
            // The reset would zero a rise that is not recorded: it waits in its place and
            // is tried again in a later pass.
            ++next;
            continue;
        }
        sendUserWriteCommand(command.m_pDevice, command.m_code, command.m_param, command.m_data.toDouble(),
                             command.m_pointCount, false);
        // Only appends happen during the wait, so the command is still at `next`.
        userWriteCommands.removeAt(next);
    }
}

bool Line::recordShiftBeforeReset(ZELK21Device *doser)
{
    // The reset zeroes the shift weight: what the doser unloaded since the last read
    // goes into the weight history first, from the doser's own answer.
    const int index = dosers.indexOf(doser);
    if (index < 0)
        return true;
    const unsigned answersBefore = doserInfo[index].shiftWeightAnswers;
    sendSystemReadCommand(doser, 0x00, 3, false);
    if (doserInfo[index].shiftWeightAnswers == answersBefore)
        return false;
    return recordShiftRise(index, weightDecimalsOf(doser, 0));
}

void Line::processSystemReadCommands()
{
    if (!answerReceived)
        waitForAnswer();
    for (const DoserCommand &command : qAsConst(systemReadCommands))
        sendSystemReadCommand(command.m_pDevice, command.m_code, command.m_param, false);
    if (!rotatingReadDue) {
        rotatingReadDue = true;
        return;
    }
    rotatingReadDue = false;
    if (rotatingReadIndex < rotatingReadCommands.size()) {
        const DoserCommand command = rotatingReadCommands.at(rotatingReadIndex++);
        sendSystemReadCommand(command.m_pDevice, command.m_code, command.m_param, false);
    } else {
        rotatingReadIndex = 0;
    }
}

void Line::processDosers()
{
    int decimals = 0;
    for (int i = 0; i < dosers.size(); ++i) {
        QCoreApplication::processEvents();
        ZELK21Device *doser = dosers.at(i);
        decimals = weightDecimalsOf(doser, decimals);
        recordShiftRise(i, decimals);
        showDosersInfo(i, doser->deviceAddress(), decimals);
    }
}

int Line::weightDecimalsOf(ZELK21Device *doser, int otherwise)
{
    auto *k730 = qobject_cast<K730 *>(doser);
    return k730 ? k730->weightDecimals() : otherwise;
}

bool Line::recordShiftRise(int doserIndex, int decimals)
{
    DoserInfo &info = doserInfo[doserIndex];
    const ShiftStep step = takeShiftStep(info);
    // Most passes bring nothing to record.
    if (step.rise <= 0 && !step.totalMoved)
        return !step.kept;
    const QString name = dosers.at(doserIndex)->getDeviceName();
    if (step.rise <= 0) {
        reportHistoryWrite(weightHistory, weightHistory.keepShiftTotal(name, info.recordedShiftWeight));
        return true;
    }
    const QString rise = weightText(shiftRiseKilograms(step.rise, decimals, info.unit));
    reportHistoryWrite(weightHistory, weightHistory.appendRise(name, rise, info.recordedShiftWeight));
    return true;
}

void Line::addCommandToQueue(ZELK21Device *device, int code, int param, const QString &data, int pointCount,
                             QList<DoserCommand> &queue)
{
    const DoserCommand command{device, code, param, data, pointCount};
    if (!queue.contains(command))
        queue.append(command);
}

void Line::setDoserParameter(uint code, uint param, QString data, QString accessible_description,
                             uint default_point_count)
{
    const int index = doserIndexOfAddress(accessible_description);
    if (index < 0)
        return;
    ZELK21Device *doser = dosers.at(index);
    int pointCount = 0;
    if (auto *k730 = qobject_cast<K730 *>(doser))
        pointCount = default_point_count != 0 ? int(default_point_count) : k730->weightDecimals();
    addCommandToQueue(doser, int(code), int(param), data, pointCount, userWriteCommands);
}

void Line::sendSystemReadCommand(ZELK21Device *device, int code, int param, bool force)
{
    if (!device->active && !force)
        return;
    answerReceived = false;
    device->getDeviceData(quint8(code), quint8(param), requestWorkPhase, requestStatus);
    if (!waitForAnswer())
        writeDiagnostic(QStringLiteral("\n arg_code = %1 arg_param = %2").arg(code, 0, 16).arg(param, 0, 16));
}

void Line::sendUserWriteCommand(ZELK21Device *device, int code, int param, double value, int pointCount,
                                bool force)
{
    if (!device->active && !force)
        return;
    const QString text = QString::number(value, 'f', pointCount);
    const ZELK21Command lookup(quint8(code), quint8(param), false, 0, 0, 0, Command_Types::UNSET_DATA_TYPE,
                               ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString(), nullptr);
    // A value the doser's command cannot carry is refused by the device with its
    // diagnostics line; nothing goes out, so there is no answer to wait for.
    const bool refused = !device->writeRefusal(quint8(code), quint8(param), text).isEmpty();
    if (!refused)
        answerReceived = false;
    device->setDeviceData(&lookup, text, requestWorkPhase, requestStatus);
    if (!refused && !waitForAnswer())
        writeDiagnostic(QStringLiteral("\n arg_code = %1 arg_param = %2").arg(code, 0, 16).arg(param, 0, 16));
}

bool Line::waitForAnswer()
{
    // The answer's message or the bus lock time ends the wait.
    if (answerWaits.until([this] { return answerReceived; }, SerialSchedule::lockTimeout))
        return true;
    // The next sender starts at once instead of waiting again for the lost answer.
    answerReceived = true;
    return false;
}

void Line::answerArrived()
{
    answerReceived = true;
    answerWaits.wake();
}

// ---- Event log and weight history ----

void Line::writeLog(const QString &text)
{
    writeHistory(eventLog, {text});
}

void Line::writeWeightHistory(const QString &doserName, const QString &weight)
{
    writeHistory(weightHistory, {doserName, weight});
}

void Line::writeHistory(HistoryDb &db, const QStringList &values)
{
    reportHistoryWrite(db, db.append(values));
}

void Line::reportHistoryWrite(HistoryDb &db, HistoryDb::Write result)
{
    if (result != HistoryDb::Write::Failed)
        return;
    // Writes come from the kernel pass: the box waits until the pass is over.
    queueWarning(db.kind().writeFailure + db.lastError());
    if (!historyRetryTimer.isActive())
        historyRetryTimer.start(HistoryRetryMs);
}

void Line::retryHistoryWrites()
{
    bool failing = false;
    for (HistoryDb *db : {static_cast<HistoryDb *>(&weightHistory), &eventLog}) {
        if (db->failing() && db->retry() == HistoryDb::Write::Written)
            queueWarning(db->kind().writeResumed);
        failing = failing || db->failing();
    }
    if (!failing)
        historyRetryTimer.stop();
}

void Line::loadRecordedShiftTotals()
{
    for (int i = 0; i < dosers.size(); ++i) {
        if (const std::optional<double> total = weightHistory.recordedShiftTotal(dosers.at(i)->getDeviceName())) {
            doserInfo[i].recordedShiftWeight = *total;
            doserInfo[i].shiftWeightRecorded = true;
        }
    }
}
