// The main window's doser summary: the device messages that fill the doser's record, and the summary refresh.
#include "line.h"

#include "comboboxembedded.h"
#include "lineeditembedded.h"
#include "roles.h"
#include "tabshowbuttonembedded.h"
#include "zelk21device.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTextBrowser>
#include <QTextDocument>

#include <cmath>

namespace {
// Fixed-point text with exactly `decimals` digits after the point, so fixed(2.5, 2) gives "2.50"
// and fixed(7, 0) gives "7".
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A line edit repaints on every setText; the refresh runs 20 times a second.
void showText(LineEditEmbedded *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

// ---- Device messages ----

void Line::hasK730Answer(int code, int param, QString text, int address0, int address1, int address2,
                         int address3)
{
    // An answer from an address that matches no doser is not stored, yet it still ends the
    // kernel's wait through answerArrived(), since the request on the bus is over either way.
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index >= 0)
        storeAnswer(doserInfo[index], code, param, text);
    answerArrived();
}

// Ends the wait the same way a real answer does, so the next queued command goes out at once
// instead of running into the bus lock time.
void Line::hasK730NoAnswer()
{
    // Not controller data: the record keeps the last real answer.
    answerArrived();
}

// The flag is read by workingNow(), which also needs the doser not to be silent before the work
// indicator shows.
void Line::k730IsWorking(bool working, int address0, int address1, int address2, int address3)
{
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index >= 0)
        doserInfo[index].working = working;
}

void Line::hasK730ConnectionErrorMes(QString text, int address0, int address1, int address2, int address3)
{
    Q_UNUSED(text)
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index < 0)
        return;
    DoserInfo &info = doserInfo[index];
    // While silent, workingNow() is false and the work indicator hides; hasK730ConnectionOkMes
    // clears the flag with the next real reply.
    info.silent = true;
    // The doser may come back with another unit or decimals: weight rows wait for its
    // answers after the connection came again.
    info.unitKnown = false;
    info.weightDecimalsKnown = false;
}

void Line::hasK730ErrorMes(qint32 error, QString text, int address0, int address1, int address2, int address3)
{
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index < 0)
        return;
    ZELK21Device *doser = dosers.at(index);
    // The error number and flag stay set until hasK730ErrorResetMes clears inError; the indicator
    // and state label are looked up by role and the doser's address and skipped when the form has
    // none.
    doserInfo[index].lastErrorNumber = error;
    doserInfo[index].inError = true;
    const int address = doser->deviceAddress();
    if (QLabel *indicator = firstWithRole(labels, Role::ErrorIndicator, address))
        indicator->setVisible(true);
    if (QLabel *state = firstWithRole(labels, Role::State, address))
        state->setText(QStringLiteral("ошибка в работе"));
    // Each error goes to the event log as "name: text" as well as to both text browsers.
    writeLog(QStringLiteral("%1: %2").arg(doser->getDeviceName(), text));
    showDoserMessage(doser, text);
}

void Line::hasK730ErrorResetMes(QString text, int address0, int address1, int address2, int address3)
{
    Q_UNUSED(text)
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index < 0)
        return;
    // Comes with every error-free reply: clearing an empty view would only relayout it.
    if (!ui.k730TextBrowser->document()->isEmpty())
        ui.k730TextBrowser->clear();
    // The state label is left as the error set it; only the indicator is hidden here, and the
    // label changes again only with a state from the shown list.
    doserInfo[index].inError = false;
    if (QLabel *indicator = firstWithRole(labels, Role::ErrorIndicator, dosers.at(index)->deviceAddress()))
        indicator->setVisible(false);
}

void Line::hasK730StateMes(qint32 state, QString text, int address0, int address1, int address2, int address3)
{
    // A state outside this list leaves the label with its previous text: state 4 replaces it,
    // state 5 does not.
    static const QList<qint32> shown{0, 4, 8, 11, 12, 13, 15};
    if (!shown.contains(state))
        return;
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index < 0)
        return;
    if (QLabel *label = firstWithRole(labels, Role::State, dosers.at(index)->deviceAddress()))
        label->setText(text);
}

void Line::hasK730ConnectionOkMes(QString text, int address0, int address1, int address2, int address3)
{
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index < 0)
        return;
    // Cleared before the full read below, so that a connection error arriving during that read
    // sets it again and is seen at the check after the read.
    doserInfo[index].silent = false; // comes with every real reply
    ZELK21Device *doser = dosers.at(index);
    if (!doser->needToBeChecked)
        return;
    // A doser that answers, yet left its full read incomplete, is read again only after
    // a while: a read at each of its answers would hold the kernel and the box for good.
    QElapsedTimer &incomplete = incompleteFullRead[index];
    // An invalid timer (never started, or invalidated after a complete or lost read) lets the read
    // run at once; a running one blocks it until FullReadRetryMs have passed since the incomplete
    // read.
    if (incomplete.isValid() && !incomplete.hasExpired(FullReadRetryMs))
        return;
    progressLabel->setText(QStringLiteral("опрос параметров: %1").arg(doser->getDeviceName()));
    progressBar->hide();
    // The dialog shows only the label naming the doser while updateAllInformation(false) runs
    // synchronously; the bar is hidden for that time and shown again after.
    progressDialog->show();
    doser->updateAllInformation(false);
    progressDialog->hide();
    progressBar->show();
    // needToBeChecked still set after the read means the read was incomplete; silent set during it
    // means the connection dropped, and then no retry delay applies.
    if (doser->needToBeChecked && !doserInfo[index].silent)
        incomplete.start();
    else
        incomplete.invalidate(); // complete, or the connection was lost: read when it comes
    // Reached only when a full read was due and not held back, so plain replies from a fully read
    // doser add no line.
    showDoserMessage(doser, text);
}

void Line::showDoserMessage(ZELK21Device *doser, const QString &text)
{
    // The line reads " (time) name: text"; the error browser keeps every line, while the doser
    // browser holds only the latest until an error reset clears it.
    const QString line = QStringLiteral(" (") + getCurrentTime() + QStringLiteral(") ") + doser->getDeviceName() +
                         QStringLiteral(": ") + text;
    ui.errorTextBrowser->append(line);
    ui.k730TextBrowser->setText(line);
}

QString Line::getCurrentDate() const
{
    return dateText(QDateTime::currentDateTime());
}

QString Line::getCurrentTime() const
{
    return timeText(QDateTime::currentDateTime());
}

// ---- Summary refresh ----

bool Line::workingNow(const DoserInfo &info)
{
    // A doser counts as working only while it reports work and its connection is not lost.
    return info.working && !info.silent;
}

// `doser_id` is the doser's address, matched against each widget's accessible description;
// `data_points_count` is the number of decimals used for every weight field.
void Line::showDosersInfo(int doser_index, int doser_id, int data_points_count)
{
    const DoserInfo &info = doserInfo[doser_index];
    // Shift and total weight arrive scaled by 10^decimals: with 2 decimals a shiftWeight of 12345
    // shows as "123.45"; the other weights are shown as stored.
    const double weightScale = std::pow(10.0, data_points_count);

    // The button follows editableNow() on every refresh, 20 times a second.
    if (TabShowButtonEmbedded *button = firstWithRole(tabShowButtons, Role::ShowLineTab, doser_id))
        button->setEnabled(editableNow(info));

    for (ComboBoxEmbedded *box : qAsConst(comboBoxes)) {
        if (!isOf(box, doser_id))
            continue;
        if (roleOf(box) == Role::ProductivityControl)
            box->setIndex(info.productivityControl);
        else if (roleOf(box) == Role::Mode)
            box->setIndex(info.mode);
    }

    const QString unit = unitsText(info.unit);
    const QString algorithm = workAlgorithmText(info.algorithm);
    for (QLabel *label : qAsConst(labels)) {
        if (!isOf(label, doser_id))
            continue;
        switch (roleOf(label)) {
        case Role::WorkIndicator: label->setVisible(workingNow(info)); break;
        case Role::Unit: label->setText(unit); break;
        case Role::WorkAlgorithm: label->setText(algorithm); break;
        default: break;
        }
    }

    // The through-weigher mode decides which of period and productivity is set and which
    // follows from the dose weight.
    const double derivedPeriod = info.productivity > 0 ? 60.0 * info.doseWeight / info.productivity : 0;
    // Period and productivity are each derived from the other through the dose weight: dose 5 with
    // productivity 10 gives period 60·5/10 = 30, and period 30 gives productivity 10; a zero
    // divisor gives 0 instead of dividing.
    const double derivedProductivity = info.uploadPeriod > 0 ? 60.0 * info.doseWeight / info.uploadPeriod : 0;
    // Mode 0 hides the period and productivity frame together with both of their fields below.
    ui.productivityOrPeriodFrame->setVisible(info.mode != 0);
    for (LineEditEmbedded *edit : qAsConst(lineEdits)) {
        if (!isOf(edit, doser_id))
            continue;
        switch (roleOf(edit)) {
        case Role::UploadTime: showText(edit, fixed(info.uploadTime, 2)); break;
        case Role::DownloadTemp: showText(edit, QString::number(info.downloadTemp)); break;
        case Role::WeightInHopper: showText(edit, fixed(info.weightInHopper, data_points_count)); break;
        case Role::ShiftWeight: showText(edit, fixed(info.shiftWeight / weightScale, data_points_count)); break;
        case Role::TotalWeight: showText(edit, fixed(info.totalWeight / weightScale, data_points_count)); break;
        case Role::ShiftDoseCount: showText(edit, fixed(info.shiftDoseCount, 0)); break;
        case Role::MeasuredProductivity:
            showText(edit, fixed(info.measuredProductivity, data_points_count));
            break;
        case Role::DoseWeight:
            showText(edit, fixed(info.doseWeight, data_points_count));
            edit->setEnabled(entryEnabled(Role::DoseWeight, info));
            break;
        case Role::DoseFault: showText(edit, fixed(info.doseFault, data_points_count)); break;
        case Role::UploadPeriod:
            // In mode 2 the period shown is the one derived from productivity and the stored
            // period is not shown; other modes show the stored period.
            showText(edit, fixed(info.mode == 2 ? derivedPeriod : info.uploadPeriod, 2));
            edit->setVisible(info.mode != 0);
            edit->setEnabled(entryEnabled(Role::UploadPeriod, info));
            break;
        case Role::Productivity:
            // In mode 1 productivity is derived from the period; in mode 2 the stored productivity
            // is shown.
            showText(edit, fixed(info.mode == 1 ? derivedProductivity : info.productivity, data_points_count));
            edit->setVisible(info.mode != 0);
            edit->setEnabled(entryEnabled(Role::Productivity, info));
            break;
        default: break;
        }
    }

    // A title such as "algorithm (mode)" built from the algorithm and through-weigher mode texts,
    // set on every group box bound to this doser.
    const QString title = algorithm + QStringLiteral(" (") +
                          throughWeigherModeText(info.mode) + QStringLiteral(")");
    for (QGroupBox *box : qAsConst(groupBoxes)) {
        if (belongsTo(box, Role::DoserGroup, doser_id))
            box->setTitle(title);
    }
}
