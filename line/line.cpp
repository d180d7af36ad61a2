#include "line.h"

#include "k730.h"
#include "timelabel.h"
#include "usersimple.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

namespace {
QString codeText(const QStringList &texts, int code)
{
    return code >= 0 && code < texts.size() ? texts.at(code) : QStringLiteral("--");
}

const QString portName = QStringLiteral("COM1");
constexpr int PortReadTimeoutMs = 50;
constexpr int DoserNoAnswerLimit = 5;
constexpr int DoserPollMs = 90;
} // namespace

Line::Line(QWidget *parent) : QWidget(parent)
{
    // Qt 5 has no process-wide C-string codec; the texts are UTF-8 QStrings already.
    initGui();
}

Line::~Line()
{
    // The dosers go before the port they use (a member, destroyed last).
    qDeleteAll(devices);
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

    pushButtons = findChildren<QPushButton *>();

    warningBox = new QMessageBox(this);
    warningBox->setTextFormat(Qt::RichText);
    warningBox->setIcon(QMessageBox::Warning);
    warningBox->setWindowTitle(QStringLiteral("сообщение"));
    warningBox->addButton(QStringLiteral("Ok"), QMessageBox::YesRole);
}

void Line::showWarning(const QString &text)
{
    warningBox->setText(text);
    warningBox->exec();
}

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
    if (db.append(values) == HistoryDb::Write::Failed)
        showWarning(db.kind().writeFailure + db.lastError());
}

QString Line::getCurrentDate() const
{
    return dateText(QDateTime::currentDateTime());
}

QString Line::getCurrentTime() const
{
    return timeText(QDateTime::currentDateTime());
}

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
    for (HistoryDb *db : {&weightHistory, &eventLog}) {
        if (!db->open())
            showWarning(db->kind().initFailure);
    }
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
}

bool Line::initUserDatabase()
{
    if (UserSimple::IsInitialized())
        return true;
    const QString folder = databaseFolder();
    if (!folder.isEmpty()) {
        const QString path = folder + QStringLiteral("/user.db");
        userDb = std::make_unique<SqliteDb>(path.toUtf8().toStdString());
        if (userDb->isOpen)
            ui.accessLevel->InitDB(userDb.get());
    }
    return UserSimple::IsInitialized();
}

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
    // Role 10 resets the shift results, role 7 opens the doser's own panel.
    for (QPushButton *button : qAsConst(pushButtons)) {
        const int role = button->accessibleName().toInt();
        if (role == 10 || role == 7)
            button->setEnabled(level <= AccessLevel::ACCESS_TECHNOLOGIST);
    }
    for (ZELK21Device *device : qAsConst(devices))
        device->applyAccessLevelIfEnabled(level);
}

void Line::initDosers()
{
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
    }
}

QString Line::unitsText(int code)
{
    return codeText({QStringLiteral("г"), QStringLiteral("кг"), QStringLiteral("т")}, code);
}

QString Line::throughWeigherModeText(int code)
{
    return codeText({QStringLiteral("режим измерения"), QStringLiteral("постоянный период"),
                     QStringLiteral("заданная производительность")},
                    code);
}

QString Line::productivityControlText(int code)
{
    return codeText({QStringLiteral("без ошибки подачи"), QStringLiteral("запаздывание на 4 цикла - останов"),
                     QStringLiteral("запаздывание на 2 цикла - останов")},
                    code);
}

QString Line::workAlgorithmText(int code)
{
    return codeText({QStringLiteral("набор веса"), QStringLiteral("разгрузка веса"),
                     QStringLiteral("расход в минуту"), QStringLiteral("проходные весы")},
                    code);
}
