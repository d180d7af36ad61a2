// The main window's operator actions and access gates, with its dialogs and message view.
#include "line.h"

#include "k730.h"
#include "reports.h"
#include "roles.h"
#include "serialschedule.h"
#include "timelabel.h"
#include "usersimple.h"
#include "zelk21device.h"
#include "zelk21testgui.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>

namespace {
constexpr int MessageScrollStep = 10;
} // namespace

// ---- Doser entries and commands ----

void Line::runDoserAction(const QString &accessible_description, const QList<ActionWrite> &writes,
                          const QString &logTemplate, const QStringList &arguments)
{
    // Each write goes to setDoserParameter in list order, before the address is resolved. An
    // address with no doser still has its writes passed on, and only the log line below is skipped
    // for it.
    for (const ActionWrite &write : writes)
        setDoserParameter(write.code, write.param, write.data, accessible_description, write.pointCount);
    const int index = doserIndexOfAddress(accessible_description);
    if (index < 0)
        return;
    // The template's %1 takes the device name, and each argument then fills the lowest marker
    // left, since QString::arg replaces the lowest-numbered one. For example, "%1: установлена
    // масса дозы %2 %3" with a name, "12.5" and a unit text gets all three filled in that order.
    QString line = logTemplate.arg(dosers.at(index)->getDeviceName());
    for (const QString &argument : arguments)
        line = line.arg(argument);
    writeLog(line);
}

QString Line::unitTextOf(const QString &accessible_description) const
{
    // For an address with no doser, unitsText is given -1 instead of reading doserInfo.
    const int index = doserIndexOfAddress(accessible_description);
    return unitsText(index >= 0 ? doserInfo[index].unit : -1);
}

// The role gate runs first and acceptEntry second, and both must pass before the single write with
// parameter 0 goes out. A refusal by either leaves the doser untouched, and only acceptEntry's
// refusal shows a warning.
void Line::runDoserEntry(const QString &accessible_description, int role, uint code, uint pointCount,
                         const QString &data, const QString &logTemplate, const QStringList &arguments)
{
    // The field is disabled when its entry is not allowed; the same rule holds here, for
    // an entry that reaches the window some other way.
    const int index = doserIndexOfAddress(accessible_description);
    // An unknown address skips the role gate, and acceptEntry then lets it through as well.
    if (index >= 0 && !entryEnabled(role, doserInfo[index]))
        return;
    if (acceptEntry(accessible_description, code, data))
        runDoserAction(accessible_description, {{code, 0, data, pointCount}}, logTemplate, arguments);
}

bool Line::acceptEntry(const QString &accessible_description, uint code, const QString &data)
{
    const int index = doserIndexOfAddress(accessible_description);
    if (index < 0)
        return true; // nothing is queued for an unknown doser anyway
    // The code is narrowed to quint8 for entryRefusal; every code passed to runDoserEntry in this
    // file fits in it. Parameter 0 matches the write that runDoserEntry then makes.
    const QString refusal = entryRefusal(*dosers.at(index), quint8(code), 0, data);
    // An empty refusal text means the value is accepted; any other text is shown as the warning.
    if (refusal.isEmpty())
        return true;
    showWarning(refusal);
    return false;
}

// Each setter passes its role, code, point count and log template. The unnamed middle string is
// not read. Weight, accuracy and productivity also log the doser's unit text.
void Line::setDoserDoseWeight(QString data, QString, QString accessible_description)
{
    runDoserEntry(accessible_description, Role::DoseWeight, 0x20, 0, data, QStringLiteral("%1: установлена масса дозы %2 %3"),
                  {data, unitTextOf(accessible_description)});
}

void Line::setDoserDoseFault(QString data, QString, QString accessible_description)
{
    runDoserEntry(accessible_description, Role::DoseFault, 0x21, 0, data, QStringLiteral("%1: установлена точность %2 %3"),
                  {data, unitTextOf(accessible_description)});
}

void Line::setDoserProductivity(QString data, QString, QString accessible_description)
{
    runDoserEntry(accessible_description, Role::Productivity, 0x2C, 0, data, QStringLiteral("%1: установлена производительность %2 %3/мин"),
                  {data, unitTextOf(accessible_description)});
}

void Line::setDoserUploadPeriod(QString data, QString, QString accessible_description)
{
    // Upload period and upload time are the only entries sent with a point count of 2; every other
    // write in this file uses 0.
    runDoserEntry(accessible_description, Role::UploadPeriod, 0x58, 2, data, QStringLiteral("%1: установлен период разгрузки %2 сек"),
                  {data});
}

void Line::setDoserDownloadTemp(QString data, QString, QString accessible_description)
{
    runDoserEntry(accessible_description, Role::DownloadTemp, 0x3F, 0, data, QStringLiteral("%1: установлен темп набора дозы %2"),
                  {data});
}

void Line::setDoserUploadTime(QString data, QString, QString accessible_description)
{
    runDoserEntry(accessible_description, Role::UploadTime, 0x50, 2, data, QStringLiteral("%1: установлено время разгрузки дозы %2 сек"),
                  {data});
}

void Line::setDoserMode(QString data, QString, QString accessible_description)
{
    // Mode and productivity control skip runDoserEntry, so neither the role gate nor entryRefusal
    // applies. The log shows the text for data.toInt(), not the raw value.
    runDoserAction(accessible_description, {{0x3C, 0, data, 0}},
                   QStringLiteral("%1: установлен режим работы проходных весов - %2"),
                   {throughWeigherModeText(data.toInt())});
}

void Line::setDoserProductivityControl(QString data, QString, QString accessible_description)
{
    runDoserAction(accessible_description, {{0x3D, 0, data, 0}},
                   QStringLiteral("%1: установлен контроль производительности - %2"),
                   {productivityControlText(data.toInt())});
}

void Line::setDoserAlgorithm(QString, QString accessible_description)
{
    // Always writes the fixed value "3" with code 0x36. Only the address argument is read.
    runDoserAction(accessible_description, {{0x36, 0, QStringLiteral("3"), 0}},
                   QStringLiteral("%1: установлен режим работы - проходные весы"));
}

void Line::startDoserWork(QString, QString accessible_description)
{
    // Start goes out with empty data and without confirmation, unlike stop and shift reset.
    runDoserAction(accessible_description, {{0x2D, 0, QString(), 0}}, QStringLiteral("%1: пуск"));
}

void Line::stopDoserWork(QString, QString accessible_description)
{
    // A declined confirmation returns before any write or log.
    if (!askQuestion(QStringLiteral("выполнить останов/сброс ошибки?")))
        return;
    // Two writes, 0x11 then 0x2B, both with empty data, go out in that order under one log line.
    runDoserAction(accessible_description, {{0x11, 0, QString(), 0}, {0x2B, 0, QString(), 0}},
                   QStringLiteral("%1: останов/сброс ошибки"));
}

void Line::resetDoserShiftResults(QString, QString accessible_description)
{
    // For levels 0 to 2, as its button.
    if (UserSimple::GetAccessLevel() > AccessLevel::ACCESS_TECHNOLOGIST)
        return;
    // The question is asked only after the level check, so a user above technologist never sees
    // it.
    if (!askQuestion(QStringLiteral("обнулить итоги за смену?")))
        return;
    // Both writes use code 0x00 with value "0", one for parameter 2 and one for parameter 3.
    runDoserAction(accessible_description, {{0x00, 2, QStringLiteral("0"), 0}, {0x00, 3, QStringLiteral("0"), 0}},
                   QStringLiteral("%1: обнулены итоги за смену"));
}

// ---- Access gates ----

bool Line::editableNow(const DoserInfo &info)
{
    // By the last real reply: a doser that went silent while working may still work,
    // and a setting entered now would reach it when it answers again.
    return UserSimple::GetAccessLevel() <= AccessLevel::ACCESS_TECHNOLOGIST || !info.working;
}

// Example: in mode 1, with a working doser and a user above technologist, the period gives false
// through editableNow and productivity gives false because the mode is 1. In mode 0 both give true
// at any level. DoseFault and the other unlisted roles always give true.
bool Line::entryEnabled(int role, const DoserInfo &info)
{
    // In modes 1 and 2 one of period and productivity is set and the other follows from
    // the dose weight, so only the set one takes an entry.
    switch (role) {
    case Role::DoseWeight: return editableNow(info);
    case Role::UploadPeriod: return info.mode == 1 ? editableNow(info) : info.mode != 2;
    case Role::Productivity: return info.mode == 2 ? editableNow(info) : info.mode != 1;
    default: return true;
    }
}

void Line::userLoggedIn(AccessLevelTypes level)
{
    // Login goes through applyUserAccessLevel, so the gates and the log line always come together.
    applyUserAccessLevel(level);
}

void Line::applyUserAccessLevel(int level)
{
    // Gates are applied before the log line that names the level.
    applyAccessGates(level);
    writeLog(QStringLiteral("%1 вошел в систему").arg(UserSimple::AccessLevelName(level)));
}

void Line::applyAccessGates(int level)
{
    // Lower level numbers carry more rights: jadriLabel needs adjuster or below, and the shift
    // reset and doser-page buttons need technologist or below.
    ui.timeLabel->setAccessLevel(level);
    ui.jadriLabel->setEnabled(level <= AccessLevel::ACCESS_ADJUSTER);
    // A user whose new level is above technologist, while the doser page is showing, is moved to
    // the main page.
    if (level > AccessLevel::ACCESS_TECHNOLOGIST && ui.lineTabWidget->currentWidget() == ui.doser_tab)
        ui.lineTabWidget->setCurrentWidget(ui.main_tab);
    // Only buttons whose role is ResetShift or ShowDoserTab change here; every other button in
    // pushButtons keeps its state.
    for (QPushButton *button : qAsConst(pushButtons)) {
        const int role = roleOf(button);
        if (role == Role::ResetShift || role == Role::ShowDoserTab)
            button->setEnabled(level <= AccessLevel::ACCESS_TECHNOLOGIST);
    }
    for (ZELK21Device *device : qAsConst(devices))
        device->applyAccessLevelIfEnabled(level);
}

// Takes a page index. If that page is the doser page and the user is above technologist, the main
// page is put back. applyAccessGates covers the page showing when the level changes; this covers
// later page switches.
void Line::refuseDoserPageAboveTechnologist(int page)
{
    if (ui.lineTabWidget->widget(page) == ui.doser_tab &&
        UserSimple::GetAccessLevel() > AccessLevel::ACCESS_TECHNOLOGIST)
        ui.lineTabWidget->setCurrentWidget(ui.main_tab);
}

// ---- Dialogs and message view ----

void Line::showZelk21TestGui()
{
    // The service dialog is for levels 0 and 1, whoever calls.
    if (!serviceDialog || UserSimple::GetAccessLevel() > AccessLevel::ACCESS_ADJUSTER)
        return;
    // The port settings and the schedule lock time are saved after the kernel stops and before the
    // dialog shows. hideZelk21TestGui puts these values back and then restarts the kernel.
    stopKernel();
    savedBaudRate = port.baudRate();
    savedReadTimeout = port.readTimeout();
    savedLockTimeout = SerialSchedule::lockTimeout;
    serviceDialog->show();
}

void Line::hideZelk21TestGui()
{
    // The kernel restarts only after the baud rate, read time-out and lock time hold the values
    // saved when the dialog was shown.
    port.setBaudRate(savedBaudRate);
    port.setReadTimeout(savedReadTimeout);
    // The dialog's link set the lock time with its read time-out: it goes back with it.
    SerialSchedule::lockTimeout = savedLockTimeout;
    startKernel();
}

void Line::reportsShow()
{
    // With a null reports pointer nothing is shown.
    if (reports)
        reports->show();
}

void Line::clearAllSystemInformation()
{
    ui.errorTextBrowser->clear();
    ui.k730TextBrowser->clear();
    // Both message views are emptied, and each device drops its error and state reports.
    for (ZELK21Device *device : qAsConst(devices)) {
        device->clearErrorReports();
        device->clearStateReports();
    }
}

void Line::downDescrButtonAction()
{
    QScrollBar *bar = ui.errorTextBrowser->verticalScrollBar();
    // QScrollBar clamps the value to its range, so pressing past either end leaves the view at
    // that end.
    bar->setValue(bar->value() + MessageScrollStep);
}

void Line::upDescrButtonAction()
{
    QScrollBar *bar = ui.errorTextBrowser->verticalScrollBar();
    // The same step in the other direction, clamped at the top.
    bar->setValue(bar->value() - MessageScrollStep);
}
