// The main window: construction, start-up, teardown, message boxes, and finding the doser of a message.
#include "line.h"

#include "comboboxembedded.h"
#include "k730.h"
#include "lineeditembedded.h"
#include "noticebox.h"
#include "reports.h"
#include "roles.h"
#include "tabshowbuttonembedded.h"
#include "usersimple.h"
#include "zelk21testgui.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString portName = QStringLiteral("COM1");
constexpr int PortReadTimeoutMs = 50;
constexpr int DoserNoAnswerLimit = 5;
constexpr int DoserPollMs = 90;
constexpr int ServiceDialogFontPoints = 8;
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
    setUpNoticeBox(*warningBox);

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

// ---- Message boxes ----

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

// ---- Finding a doser ----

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
