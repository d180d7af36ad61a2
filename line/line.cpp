#include "line.h"

#include "comboboxembedded.h"
#include "diagnostics.h"
#include "k730.h"
#include "lineeditembedded.h"
#include "reports.h"
#include "roles.h"
#include "serialschedule.h"
#include "tabshowbuttonembedded.h"
#include "timelabel.h"
#include "usersimple.h"
#include "zelk21testgui.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {
const QString portName = QStringLiteral("COM1");
constexpr int PortReadTimeoutMs = 50;
constexpr int DoserNoAnswerLimit = 5;
constexpr int DoserPollMs = 90;
constexpr int ServiceDialogFontPoints = 8;
constexpr int MessageScrollStep = 10;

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

const QString NumberRefused = QStringLiteral("Значение не записано: введите число.");
const QString RangeRefused = QStringLiteral("Значение не записано: вне допустимого диапазона.");
} // namespace

Line::Line(QWidget *parent) : QWidget(parent)
{
    // The system timer needs no resolution request here: the waits are event loops.
    initGui();
    connect(&historyRetryTimer, &QTimer::timeout, this, &Line::retryHistoryWrites);
}

Line::~Line()
{
    // The answer wait below runs events: no box may start in a window going away.
    closing = true;
    historyRetryTimer.stop();
    stopKernel();
    // The dosers go before the port they use (a member, destroyed last).
    qDeleteAll(devices);
    devices.clear();
    dosers.clear();
    serviceDialog.reset();
    reports.reset(); // it reads through the history connections, which close with the members
}

void Line::initGui()
{
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral(" ")); // the form gives the real title
    ui.setupUi(this);
    setFixedSize(1024, 600);
    ui.lineTabWidget->setCurrentIndex(0);
    // Taller than the window, so the tab bar at the bottom is never seen.
    ui.lineTabWidget->resize(1054, 600);

    groupBoxes = findChildren<QGroupBox *>();
    labels = findChildren<QLabel *>();
    lineEdits = findChildren<LineEditEmbedded *>();
    pushButtons = findChildren<QPushButton *>();
    tabShowButtons = findChildren<TabShowButtonEmbedded *>();
    comboBoxes = findChildren<ComboBoxEmbedded *>();

    connect(ui.clearErrorsButton, &QPushButton::clicked, this, &Line::clearAllSystemInformation);
    connect(ui.upDescrButton, &QPushButton::clicked, this, &Line::upDescrButtonAction);
    connect(ui.downDescrButton, &QPushButton::clicked, this, &Line::downDescrButtonAction);
    // The doser's own panel is for levels 0 to 2, however the page is reached.
    connect(ui.lineTabWidget, &QTabWidget::currentChanged, this, &Line::refuseDoserPageAboveTechnologist);

    progressDialog = new QDialog(this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    progressDialog->setWindowTitle(QStringLiteral(" "));
    progressDialog->setModal(true);
    progressLayout = new QVBoxLayout;
    progressLabel = new QLabel(QStringLiteral(" "));
    progressLabel->setFont(font());
    progressBar = new QProgressBar;
    progressBar->setTextVisible(false);
    // A style of its own, owned by the bar, so the bar looks the same under any style.
    QStyle *barStyle = QStyleFactory::create(QStringLiteral("Plastique"));
    if (barStyle) {
        barStyle->setParent(progressBar);
        progressBar->setStyle(barStyle);
    }
    progressLayout->addWidget(progressLabel);
    progressLayout->addWidget(progressBar);
    progressDialog->setLayout(progressLayout);
    progressDialog->hide();

    warningBox = new QMessageBox(this);
    warningBox->setTextFormat(Qt::RichText);
    warningBox->setIcon(QMessageBox::Warning);
    warningBox->setWindowTitle(QStringLiteral("сообщение"));
    warningBox->addButton(QStringLiteral("Ok"), QMessageBox::YesRole);

    questionBox = new QMessageBox(this);
    questionBox->setIcon(QMessageBox::Information);
    questionBox->setWindowTitle(QStringLiteral("сообщение"));
    yesButton = new QPushButton(QStringLiteral("да"));
    cancelButton = new QPushButton(QStringLiteral("отмена"));
    questionBox->addButton(yesButton, QMessageBox::YesRole);
    questionBox->addButton(cancelButton, QMessageBox::NoRole);
    // The clock label is restricted from its construction on: it opens the date and
    // time settings only for the levels applied to it.
}

void Line::showWarning(const QString &text)
{
    queuedWarnings.append(text);
    if (!kernelBusy) {
        showQueuedWarnings();
        return;
    }
    // Asked for inside a pass (an operator slot nested in an answer wait): after it.
    QTimer::singleShot(0, this, &Line::showQueuedWarnings);
}

void Line::queueWarning(const QString &text)
{
    queuedWarnings.append(text);
    QTimer::singleShot(0, this, &Line::showQueuedWarnings);
}

void Line::showQueuedWarnings()
{
    // The box that is up shows the rest when it closes (the loop below); a pass that
    // runs asks again when it ends. One shared box is never run twice at once.
    if (warningBox->isVisible() || kernelBusy || closing)
        return;
    while (!queuedWarnings.isEmpty()) {
        warningBox->setText(queuedWarnings.takeFirst());
        warningBox->exec();
    }
}

bool Line::askQuestion(const QString &text)
{
    questionBox->setText(text);
    questionBox->exec();
    return questionBox->clickedButton() == yesButton;
}

// ---- Start-up ----

void Line::initSystem()
{
    ZELK21Device::noTimePrefix = true;
    port.open(portName);
    port.setReadTimeout(PortReadTimeoutMs);
    answerReceived = true;
    if (!port.isOpen()) {
        // Nothing else is created: no doser, no database.
        showWarning(QStringLiteral("Ошибка инициализации COM порта"));
        return;
    }
    initDosers();

    serviceDialog = std::make_unique<zelk21testgui>(&port);
    QFont serviceFont = QApplication::font();
    serviceFont.setPointSize(ServiceDialogFontPoints);
    serviceDialog->setFont(serviceFont);
    connect(ui.jadriLabel, &QPushButton::clicked, this, &Line::showZelk21TestGui);
    connect(serviceDialog.get(), &zelk21testgui::closeWasClicked, this, &Line::hideZelk21TestGui);

    bool historyOpen = true;
    for (HistoryDb *db : {static_cast<HistoryDb *>(&weightHistory), &eventLog}) {
        if (!db->open()) {
            historyOpen = false;
            // The failure begins here: its rows are kept and the opening is retried.
            historyRetryTimer.start(HistoryRetryMs);
            showWarning(db->kind().initFailure);
        }
    }
    loadRecordedShiftTotals();
    if (initUserDatabase()) {
        ui.accessLevel->setEnabled(true);
        UserSimple::SetMasterPasswordEnabled(true);
        connect(ui.accessLevel, &UserSimple::userLoggedIn, this, &Line::userLoggedIn);
        applyUserAccessLevel(UserSimple::GetAccessLevel());
    } else {
        ui.accessLevel->setEnabled(false);
        // Nobody logged in: the panel runs at the operator level rather than with the
        // form's gates all open. No login line, as nobody logged in.
        UserSimple::SetAccessLevel(AccessLevel::ACCESS_OPERATOR);
        applyAccessGates(AccessLevel::ACCESS_OPERATOR);
        showWarning(QStringLiteral("Ошибка инициализации базы данных пользователей"));
    }
    if (historyOpen) {
        reports = std::make_unique<Reports>(weightHistory.connection(), eventLog.connection());
        connect(ui.reportsButton, &QPushButton::released, this, &Line::reportsShow);
    }
    // Only now: a pass inside a start-up box would write, and its failure would take
    // over the shared box while the operator still reads the start-up text.
    if (!kernelTimer.isActive())
        kernelTimer.start(KernelPeriodMs);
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

bool Line::initUserDatabase()
{
    if (UserSimple::IsInitialized())
        return true;
    const QString folder = databaseFolder();
    if (!folder.isEmpty()) {
        const QString path = folder + QStringLiteral("/user.db");
        // It holds the password hashes: for its owner's eyes only.
        userDb = std::make_unique<SqliteDb>(path.toUtf8().toStdString(), SqliteDb::NewFile::OwnerOnly);
        if (userDb->isOpen)
            ui.accessLevel->InitDB(userDb.get());
    }
    return UserSimple::IsInitialized();
}

void Line::initDosers()
{
    requestWorkPhase = 0;
    requestStatus = 0;
    for (int i = 0; i < DOSER_COUNT; ++i) {
        auto *doser = new K730(&port, i + 1, 0, 0, 0, false, true, true, ui.doser_tab);
        if (i > 0)
            doser->hide(); // the page shows the first doser's panel
        doser->setNoAnswerLimit(DoserNoAnswerLimit);
        doser->setPollInterval(DoserPollMs);
        doser->setCheckInterval(DoserPollMs);
        doser->setDeviceName(QStringLiteral("дозатор %1").arg(i + 1));
        doser->move(10, 10);
        devices.append(doser);
        dosers.append(doser);

        DoserInfo &info = doserInfo[i];
        info.address = doser->deviceAddress();
        info.inUse = true;
        info.tableName = QStringLiteral("DoserInfoTable_") +
                         addressText(doser->address0, doser->address1, doser->address2, doser->address3);

        connect(doser, &ZELK21Device::hasConnectionOkMes, this, &Line::hasK730ConnectionOkMes);
        connect(doser, &ZELK21Device::hasErrorMes, this, &Line::hasK730ErrorMes);
        connect(doser, &ZELK21Device::hasStateMes, this, &Line::hasK730StateMes);
        connect(doser, &ZELK21Device::hasErrorResetMes, this, &Line::hasK730ErrorResetMes);
        connect(doser, &Device::hasGotDeviceAnswer, this, &Line::hasK730Answer);
        // A request left unanswered ends the wait for it without a value.
        connect(doser, &ZELK21Device::hasGotNoAnswer, this, &Line::hasK730NoAnswer);
        connect(doser, &ZELK21Device::isWorkingMes, this, &Line::k730IsWorking);
        connect(doser, &ZELK21Device::hasConnectionErrorMes, this, &Line::hasK730ConnectionErrorMes);

        // Sent on every pass: the current weight and the weight unloaded in the shift.
        for (const auto &[code, param] : {std::pair{0x00, 0}, {0x00, 3}})
            addCommandToQueue(doser, code, param, QString(), 0, systemReadCommands);
        // Sent one at a time, every second pass.
        static const std::pair<int, int> rotating[] = {
            {0x00, 2}, {0x00, 5}, {0x00, 6}, {0x00, 8}, {0x20, 0}, {0x2C, 0}, {0x36, 0},
            {0x3C, 0}, {0x40, 0}, {0x58, 0}, {0x21, 0}, {0x3D, 0}, {0x3F, 0}, {0x50, 0},
        };
        for (const auto &[code, param] : rotating)
            addCommandToQueue(doser, code, param, QString(), 0, rotatingReadCommands);
    }
    wireRoleWidgets();
    // Started at the end of the start-up, after its boxes.
    connect(&kernelTimer, &QTimer::timeout, this, &Line::mainKernelLoop);
}

void Line::wireRoleWidgets()
{
    struct Binding
    {
        int role;
        const char *signal;
        const char *slot;
    };
    const auto wire = [this](const auto &widgets, std::initializer_list<Binding> bindings) {
        for (QWidget *widget : widgets) {
            for (const Binding &binding : bindings) {
                if (roleOf(widget) == binding.role)
                    connect(widget, binding.signal, this, binding.slot);
            }
        }
    };
    const char *const textEntered = SIGNAL(textEntered(QString, QString, QString));
    wire(comboBoxes, {{Role::ProductivityControl, textEntered, SLOT(setDoserProductivityControl(QString, QString, QString))},
                      {Role::Mode, textEntered, SLOT(setDoserMode(QString, QString, QString))}});
    wire(lineEdits, {{Role::DoseWeight, textEntered, SLOT(setDoserDoseWeight(QString, QString, QString))},
                     {Role::Productivity, textEntered, SLOT(setDoserProductivity(QString, QString, QString))},
                     {Role::UploadPeriod, textEntered, SLOT(setDoserUploadPeriod(QString, QString, QString))},
                     {Role::DoseFault, textEntered, SLOT(setDoserDoseFault(QString, QString, QString))},
                     {Role::DownloadTemp, textEntered, SLOT(setDoserDownloadTemp(QString, QString, QString))},
                     {Role::UploadTime, textEntered, SLOT(setDoserUploadTime(QString, QString, QString))}});
    const char *const commandEntered = SIGNAL(commandEntered(QString, QString));
    wire(pushButtons, {{Role::Start, commandEntered, SLOT(startDoserWork(QString, QString))},
                       {Role::Stop, commandEntered, SLOT(stopDoserWork(QString, QString))},
                       {Role::ResetShift, commandEntered, SLOT(resetDoserShiftResults(QString, QString))},
                       {Role::SetAlgorithm, commandEntered, SLOT(setDoserAlgorithm(QString, QString))}});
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

QString Line::getCurrentDate() const
{
    return dateText(QDateTime::currentDateTime());
}

QString Line::getCurrentTime() const
{
    return timeText(QDateTime::currentDateTime());
}

// ---- Kernel ----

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
        if (command.m_code == 0x00 && command.m_param == 3)
            recordShiftBeforeReset(command.m_pDevice);
        sendUserWriteCommand(command.m_pDevice, command.m_code, command.m_param, command.m_data.toDouble(),
                             command.m_pointCount, false);
        // Only appends happen during the wait, so the command is still at `next`.
        userWriteCommands.removeAt(next);
    }
}

void Line::recordShiftBeforeReset(ZELK21Device *doser)
{
    // The reset zeroes the shift weight: what the doser unloaded since the last read
    // goes into the weight history first.
    const int index = dosers.indexOf(doser);
    if (index < 0)
        return;
    sendSystemReadCommand(doser, 0x00, 3, false);
    recordShiftRise(index, weightDecimalsOf(doser, 0));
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

void Line::recordShiftRise(int doserIndex, int decimals)
{
    DoserInfo &info = doserInfo[doserIndex];
    const QString name = dosers.at(doserIndex)->getDeviceName();
    const ShiftStep step = takeShiftStep(info);
    if (step.rise <= 0) {
        if (step.totalMoved)
            reportHistoryWrite(weightHistory, weightHistory.keepShiftTotal(name, info.recordedShiftWeight));
        return;
    }
    const QString rise = weightText(shiftRiseKilograms(step.rise, decimals, info.unit));
    reportHistoryWrite(weightHistory, weightHistory.appendRise(name, rise, info.recordedShiftWeight));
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

// ---- Device messages and doser summary ----

int Line::doserIndexOf(int address0, int address1, int address2, int address3) const
{
    // Equal numbers give equal texts; the texts are built only for a doser whose numbers
    // differ, as every device message passes through here.
    QString wanted;
    for (int i = 0; i < dosers.size(); ++i) {
        const ZELK21Device *doser = dosers.at(i);
        if (doser->address0 == address0 && doser->address1 == address1 && doser->address2 == address2 &&
            doser->address3 == address3)
            return i;
        if (wanted.isNull())
            wanted = addressText(address0, address1, address2, address3);
        if (addressText(doser->address0, doser->address1, doser->address2, doser->address3) == wanted)
            return i;
    }
    return -1;
}

int Line::doserIndexOfAddress(const QString &accessible_description) const
{
    const int address = accessible_description.toInt();
    for (int i = 0; i < dosers.size(); ++i) {
        if (dosers.at(i)->deviceAddress() == address)
            return i;
    }
    return -1;
}

void Line::hasK730Answer(int code, int param, QString text, int address0, int address1, int address2,
                         int address3)
{
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index >= 0)
        storeAnswer(doserInfo[index], code, param, text);
    answerArrived();
}

void Line::hasK730NoAnswer()
{
    // Not controller data: the record keeps the last real answer.
    answerArrived();
}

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
    if (index >= 0)
        doserInfo[index].silent = true;
}

void Line::hasK730ErrorMes(qint32 error, QString text, int address0, int address1, int address2, int address3)
{
    const int index = doserIndexOf(address0, address1, address2, address3);
    if (index < 0)
        return;
    ZELK21Device *doser = dosers.at(index);
    doserInfo[index].lastErrorNumber = error;
    doserInfo[index].inError = true;
    const int address = doser->deviceAddress();
    if (QLabel *indicator = firstWithRole(labels, Role::ErrorIndicator, address))
        indicator->setVisible(true);
    if (QLabel *state = firstWithRole(labels, Role::State, address))
        state->setText(QStringLiteral("ошибка в работе"));
    writeLog(QStringLiteral("%1: %2").arg(doser->getDeviceName(), text));
    const QString line = QStringLiteral(" (") + getCurrentTime() + QStringLiteral(") ") + doser->getDeviceName() +
                         QStringLiteral(": ") + text;
    ui.errorTextBrowser->append(line);
    ui.k730TextBrowser->setText(line);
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
    doserInfo[index].inError = false;
    if (QLabel *indicator = firstWithRole(labels, Role::ErrorIndicator, dosers.at(index)->deviceAddress()))
        indicator->setVisible(false);
}

void Line::hasK730StateMes(qint32 state, QString text, int address0, int address1, int address2, int address3)
{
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
    doserInfo[index].silent = false; // comes with every real reply
    ZELK21Device *doser = dosers.at(index);
    if (!doser->needToBeChecked)
        return;
    progressLabel->setText(QStringLiteral("опрос параметров: %1").arg(doser->getDeviceName()));
    progressBar->hide();
    progressDialog->show();
    doser->updateAllInformation(false);
    progressDialog->hide();
    progressBar->show();
    const QString line = QStringLiteral(" (") + getCurrentTime() + QStringLiteral(") ") + doser->getDeviceName() +
                         QStringLiteral(": ") + text;
    ui.errorTextBrowser->append(line);
    ui.k730TextBrowser->setText(line);
}

void Line::clearAllSystemInformation()
{
    ui.errorTextBrowser->clear();
    ui.k730TextBrowser->clear();
    for (ZELK21Device *device : qAsConst(devices)) {
        device->clearErrorReports();
        device->clearStateReports();
    }
}

bool Line::workingNow(const DoserInfo &info)
{
    return info.working && !info.silent;
}

bool Line::editableNow(const DoserInfo &info)
{
    // By the last real reply: a doser that went silent while working may still work,
    // and a setting entered now would reach it when it answers again.
    return UserSimple::GetAccessLevel() <= AccessLevel::ACCESS_TECHNOLOGIST || !info.working;
}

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

void Line::showDosersInfo(int doser_index, int doser_id, int data_points_count)
{
    const DoserInfo &info = doserInfo[doser_index];
    const double weightScale = std::pow(10.0, data_points_count);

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
    const double derivedProductivity = info.uploadPeriod > 0 ? 60.0 * info.doseWeight / info.uploadPeriod : 0;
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
            showText(edit, fixed(info.mode == 2 ? derivedPeriod : info.uploadPeriod, 2));
            edit->setVisible(info.mode != 0);
            edit->setEnabled(entryEnabled(Role::UploadPeriod, info));
            break;
        case Role::Productivity:
            showText(edit, fixed(info.mode == 1 ? derivedProductivity : info.productivity, data_points_count));
            edit->setVisible(info.mode != 0);
            edit->setEnabled(entryEnabled(Role::Productivity, info));
            break;
        default: break;
        }
    }

    const QString title = algorithm + QStringLiteral(" (") +
                          throughWeigherModeText(info.mode) + QStringLiteral(")");
    for (QGroupBox *box : qAsConst(groupBoxes)) {
        if (belongsTo(box, Role::DoserGroup, doser_id))
            box->setTitle(title);
    }
}

// ---- Operator actions ----

void Line::runDoserAction(const QString &accessible_description, const QList<ActionWrite> &writes,
                          const QString &logTemplate, const QStringList &arguments)
{
    for (const ActionWrite &write : writes)
        setDoserParameter(write.code, write.param, write.data, accessible_description, write.pointCount);
    const int index = doserIndexOfAddress(accessible_description);
    if (index < 0)
        return;
    QString line = logTemplate.arg(dosers.at(index)->getDeviceName());
    for (const QString &argument : arguments)
        line = line.arg(argument);
    writeLog(line);
}

QString Line::unitTextOf(const QString &accessible_description) const
{
    const int index = doserIndexOfAddress(accessible_description);
    return unitsText(index >= 0 ? doserInfo[index].unit : -1);
}

void Line::runDoserEntry(const QString &accessible_description, int role, uint code, uint pointCount,
                         const QString &data, const QString &logTemplate, const QStringList &arguments)
{
    // The field is disabled when its entry is not allowed; the same rule holds here, for
    // an entry that reaches the window some other way.
    const int index = doserIndexOfAddress(accessible_description);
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
    bool isNumber = false;
    data.trimmed().toDouble(&isNumber);
    if (!isNumber) {
        showWarning(NumberRefused);
        return false;
    }
    if (!dosers.at(index)->writeRefusal(quint8(code), 0, data).isEmpty()) {
        showWarning(RangeRefused);
        return false;
    }
    return true;
}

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
    runDoserAction(accessible_description, {{0x36, 0, QStringLiteral("3"), 0}},
                   QStringLiteral("%1: установлен режим работы - проходные весы"));
}

void Line::startDoserWork(QString, QString accessible_description)
{
    runDoserAction(accessible_description, {{0x2D, 0, QString(), 0}}, QStringLiteral("%1: пуск"));
}

void Line::stopDoserWork(QString, QString accessible_description)
{
    if (!askQuestion(QStringLiteral("выполнить останов/сброс ошибки?")))
        return;
    runDoserAction(accessible_description, {{0x11, 0, QString(), 0}, {0x2B, 0, QString(), 0}},
                   QStringLiteral("%1: останов/сброс ошибки"));
}

void Line::resetDoserShiftResults(QString, QString accessible_description)
{
    // For levels 0 to 2, as its button.
    if (UserSimple::GetAccessLevel() > AccessLevel::ACCESS_TECHNOLOGIST)
        return;
    if (!askQuestion(QStringLiteral("обнулить итоги за смену?")))
        return;
    runDoserAction(accessible_description, {{0x00, 2, QStringLiteral("0"), 0}, {0x00, 3, QStringLiteral("0"), 0}},
                   QStringLiteral("%1: обнулены итоги за смену"));
}

// ---- Access level, dialogs, message view ----

void Line::userLoggedIn(AccessLevelTypes level)
{
    applyUserAccessLevel(level);
}

void Line::applyUserAccessLevel(int level)
{
    applyAccessGates(level);
    writeLog(QStringLiteral("%1 вошел в систему").arg(UserSimple::AccessLevelName(level)));
}

void Line::applyAccessGates(int level)
{
    ui.timeLabel->setAccessLevel(level);
    ui.jadriLabel->setEnabled(level <= AccessLevel::ACCESS_ADJUSTER);
    if (level > AccessLevel::ACCESS_TECHNOLOGIST && ui.lineTabWidget->currentWidget() == ui.doser_tab)
        ui.lineTabWidget->setCurrentWidget(ui.main_tab);
    for (QPushButton *button : qAsConst(pushButtons)) {
        const int role = roleOf(button);
        if (role == Role::ResetShift || role == Role::ShowDoserTab)
            button->setEnabled(level <= AccessLevel::ACCESS_TECHNOLOGIST);
    }
    for (ZELK21Device *device : qAsConst(devices))
        device->applyAccessLevelIfEnabled(level);
}

void Line::refuseDoserPageAboveTechnologist(int page)
{
    if (ui.lineTabWidget->widget(page) == ui.doser_tab &&
        UserSimple::GetAccessLevel() > AccessLevel::ACCESS_TECHNOLOGIST)
        ui.lineTabWidget->setCurrentWidget(ui.main_tab);
}

void Line::showZelk21TestGui()
{
    // The service dialog is for levels 0 and 1, whoever calls.
    if (!serviceDialog || UserSimple::GetAccessLevel() > AccessLevel::ACCESS_ADJUSTER)
        return;
    stopKernel();
    savedBaudRate = port.baudRate();
    savedReadTimeout = port.readTimeout();
    serviceDialog->show();
}

void Line::hideZelk21TestGui()
{
    port.setBaudRate(savedBaudRate);
    port.setReadTimeout(savedReadTimeout);
    startKernel();
}

void Line::reportsShow()
{
    if (reports)
        reports->show();
}

void Line::downDescrButtonAction()
{
    QScrollBar *bar = ui.errorTextBrowser->verticalScrollBar();
    bar->setValue(bar->value() + MessageScrollStep);
}

void Line::upDescrButtonAction()
{
    QScrollBar *bar = ui.errorTextBrowser->verticalScrollBar();
    bar->setValue(bar->value() - MessageScrollStep);
}
