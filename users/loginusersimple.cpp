/*
 * Builds and runs the per-level login dialog. LoginUserSimpleUI lays out an icon-only form. Each
 * time the dialog is shown, LoginUserSimple lists the levels found in the usersimple table; it
 * checks the password stored for the chosen level and emits loginResult with that level. The
 * password row is hidden for ACCESS_OPERATOR, and the challenge row appears only for
 * ACCESS_ADJUSTER while the root login mode is 0. DeriveRootPassword turns the displayed challenge
 * number into its answer through a 24-bit shift register, and LoginDialog uses the same
 * derivation. The master-password flag and the challenge failure counter are static and shared by
 * every instance.
 */
#include "loginusersimple.h"

#include "challengefile.h"
#include "lineeditembedded.h"
#include "passwordsettings.h"
#include "sqlitedb.h"
#include "storedpassword.h"
#include "userdialogs.h"
#include "usersimple.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {

// The challenge answer: the number's three low bytes, low byte first, run through a
// 24-bit shift register with feedback from bits 23 and 18, then the high byte cut to
// four bits with bit 4 set. Whoever answers challenges must use the same constants.
constexpr int FeedbackBitA = 23;
constexpr int FeedbackBitB = 18;
constexpr int ShiftSteps = 29;
constexpr quint32 HighByteMask = 0x0F;
constexpr quint32 HighByteSetBit = 0x10;

} // namespace

// Off until SetMasterPasswordEnabled is called; every instance reads the same flag.
bool LoginUserSimple::masterPasswordEnabled = false;
// Shared by every instance; it is passed to refusePassword on every refusal and to spendChallenge
// after a challenge login.
int LoginUserSimple::challengeFailures = 0;

void LoginUserSimpleUI::setupUi(QDialog *dialog)
{
    userDialogs::setUpForm(dialog, "LoginUserSimpleUI", 381, 220, ":/misc/jadri.png");
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *gridLayout_3 = new QGridLayout(dialog);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(0, 0, 0, 0);

    QFrame *frame = userDialogs::makeFrame(dialog, "frame", 114);
    auto *gridLayout = new QGridLayout(frame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(2, 0, 2, 0);
    loginLabel = userDialogs::makeLabel(frame, "loginLabel");
    gridLayout->addWidget(loginLabel, 0, 0);
    usersList = new QComboBox(frame);
    usersList->setObjectName(QStringLiteral("usersList"));
    usersList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    usersList->setFixedHeight(51);
    usersList->setFocusPolicy(Qt::NoFocus);
    gridLayout->addWidget(usersList, 0, 1, 1, 3);
    passwordLabel = userDialogs::makeLabel(frame, "passwordLabel");
    gridLayout->addWidget(passwordLabel, 1, 0);
    password = userDialogs::makePasswordField(frame, "password");
    gridLayout->addWidget(password, 1, 1);
    generatorLabel = userDialogs::makeLabel(frame, "generatorLabel");
    generatorLabel->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(generatorLabel, 1, 2);
    generator = new LineEditEmbedded(frame);
    generator->setObjectName(QStringLiteral("generator"));
    generator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    generator->setFixedHeight(51);
    generator->applyKeyboardType(Keyboard::None);
    // Display only: it shows the challenge number set by UpdateGenerator and takes no typing.
    generator->setReadOnlyMode(true);
    generator->applyProtocol(Command_Types::NONE_PROTOCOL);
    gridLayout->addWidget(generator, 1, 3);
    for (QLabel *label : {loginLabel, passwordLabel, generatorLabel})
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // keep their own width
    gridLayout_3->addWidget(frame, 0, 0);

    // The expanding spacer takes up spare height and pushes the button frame to the bottom.
    gridLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    QFrame *frame_2 = userDialogs::makeFrame(dialog, "frame_2", 54);
    auto *gridLayout_2 = new QGridLayout(frame_2);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    enterButton = userDialogs::makeIconButton(frame_2, "enterButton", ":/misc/checked_v.png");
    manageButton = userDialogs::makeIconButton(frame_2, "manageButton", ":/misc/settings_1.png");
    manageButton->setEnabled(false);
    closeButton = userDialogs::makeIconButton(frame_2, "closeButton", ":/misc/stop_3.png");
    gridLayout_2->addWidget(enterButton, 0, 0);
    gridLayout_2->addWidget(manageButton, 0, 1);
    gridLayout_2->addWidget(closeButton, 0, 2);
    gridLayout_3->addWidget(frame_2, 2, 0);

    retranslateUi(dialog);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QWidget::hide);
    // Connected before the constructor forwards the click as manageButtonClicked, so the dialog is
    // already hidden when receivers get the signal.
    QObject::connect(manageButton, &QPushButton::clicked, dialog, &QWidget::hide);
}

void LoginUserSimpleUI::retranslateUi(QDialog *)
{
    const auto text = [](const char *source) {
        return QCoreApplication::translate("LoginUserSimpleUI", source);
    };
    loginLabel->setText(text("уровень доступа:"));
    passwordLabel->setText(text("пароль: "));
    generatorLabel->setText(text("ID: "));
    password->applyDescription(text("пароль"));
    generator->applyDescription(text("пароль"));
    // The buttons carry icons only, and their texts are cleared on every retranslation.
    for (QPushButton *button : {enterButton, manageButton, closeButton})
        button->setText(QString());
}

LoginUserSimple::LoginUserSimple(SqliteDb *db, QWidget *parent)
    : QDialog(parent), currentLevel(UserSimple::GetAccessLevel()), userDb(db)
{
    AccessLevel::registerTypes();
    userDialogs::setUpWindow(this);
    // The challenge number comes from the system's secure source: nothing to seed.
    // A challenge left from an earlier run must not be answered in this one.
    challengeFile::remove();
    warningBox = userDialogs::makeWarningBox(this);
    ui.setupUi(this);
    // Must follow setupUi, which creates the widgets; CurrentIndexChanged shows the row again when
    // the level takes a challenge.
    setGeneratorRowVisible(false);
    // Watching its own events lets eventFilter refill the form on every Show.
    installEventFilter(this);

    // Forwarded with no rights check here; UpdateData enables the button only for levels
    // numerically below ACCESS_TECHNOLOGIST.
    connect(ui.manageButton, &QPushButton::clicked, this, &LoginUserSimple::manageButtonClicked);
    connect(ui.enterButton, &QPushButton::clicked, this, &LoginUserSimple::UserEnter);
    connect(ui.usersList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LoginUserSimple::CurrentIndexChanged);
}

void LoginUserSimple::SetMasterPasswordEnabled(bool enabled)
{
    masterPasswordEnabled = enabled;
}

QString LoginUserSimple::DeriveRootPassword(const QString &challenge)
{
    // Text that is not a number converts to 0, and only the low 24 bits are kept. For example, "0"
    // leaves the register at 0 through every step, so the high byte becomes 0x10 and the answer is
    // 0x100000, returned as "1048576".
    quint32 shiftRegister = challenge.toUInt() & 0xFFFFFF;
    for (int step = 0; step < ShiftSteps; ++step) {
        // The feedback bit is the XOR of register bits 23 and 18, taken before the shift.
        const quint32 feedback = ((shiftRegister >> FeedbackBitA) ^ (shiftRegister >> FeedbackBitB)) & 1;
        // Shifts left, feeds the bit in at bit 0 and drops bit 24, so the register stays 24 bits
        // wide.
        shiftRegister = ((shiftRegister << 1) | feedback) & 0xFFFFFF;
    }
    // Keeps bits 16 to 19 and sets bit 20, so every answer lies between 0x100000 and 0x1FFFFF,
    // that is 1048576 to 2097151.
    const quint32 highByte = ((shiftRegister >> 16) & HighByteMask) | HighByteSetBit;
    return QString::number((highByte << 16) | (shiftRegister & 0xFFFF));
}

bool LoginUserSimple::eventFilter(QObject *watched, QEvent *event)
{
    // Each Show refills the form; returning true marks the event as handled here.
    if (watched == this && event->type() == QEvent::Show) {
        UpdateData();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LoginUserSimple::changeEvent(QEvent *event)
{
    // The base handling runs first, and the texts are reloaded when the application language
    // changes.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui.retranslateUi(this);
}

void LoginUserSimple::UpdateData()
{
    // Stops clear and addItem from calling CurrentIndexChanged during the refill; it is called
    // once at the end.
    const QSignalBlocker refilling(ui.usersList);
    currentLevel = UserSimple::GetAccessLevel();
    ui.manageButton->setEnabled(currentLevel < AccessLevel::ACCESS_TECHNOLOGIST);
    ui.usersList->clear();
    ui.password->clear();
    if (userDb) {
        // Each row gives one selectable level.
        if (userDb->exec("SELECT access_level_id FROM usersimple", {}) != 0) {
            userDialogs::reportDbError("LoginUserSimple::UpdateData", userDb);
            return;
        }
        int selected = -1;
        for (int row = 0; row < userDb->nRow; ++row) {
            const QString id = userDialogs::cellText(userDb, row, 0);
            // The item shows the level name and keeps the level id as text; CurrentIndexChanged
            // and UserEnter read that id back.
            ui.usersList->addItem(UserSimple::AccessLevelName(id.toInt()), id);
            // The level currently in force is preselected; if it is not in the table, selected
            // stays -1 and nothing is chosen.
            if (id.toInt() == currentLevel)
                selected = row;
        }
        ui.usersList->setCurrentIndex(selected);
        // CurrentIndexChanged overwrites this right after, deciding from the selected row's level.
        setPasswordRowVisible(currentLevel != AccessLevel::ACCESS_OPERATOR);
    }
    // Called directly because the blocker muted the signal. With no row selected, itemData(-1) is
    // empty and the level reads as 0.
    CurrentIndexChanged(ui.usersList->currentIndex());
}

void LoginUserSimple::CurrentIndexChanged(int index)
{
    setGeneratorRowVisible(false);
    // A missing item gives empty text, which reads as level 0.
    const int level = ui.usersList->itemData(index).toString().toInt();
    setPasswordRowVisible(level != AccessLevel::ACCESS_OPERATOR);
    if (challengeActive(level)) {
        UpdateGenerator();
        setGeneratorRowVisible(true);
    }
}

void LoginUserSimple::UpdateGenerator()
{
    ui.generator->setText(QString::number(challengeFile::current()));
}

bool LoginUserSimple::challengeActive(int level) const
{
    // Only ACCESS_ADJUSTER takes a challenge, and only while GetRootLoginMode returns 0; in any
    // other mode that level uses its stored password.
    return level == AccessLevel::ACCESS_ADJUSTER && UserSimple::GetRootLoginMode() == 0;
}

bool LoginUserSimple::accepted(const QString &entry, const QString &expected, bool challenge) const
{
    // For a challenge, expected already holds the derived answer, so plain equality decides;
    // otherwise storedPassword::matches compares the entry with the stored value.
    if (challenge ? entry == expected : storedPassword::matches(entry, expected))
        return true;
    // This variant uses passwordSettings::masterPassword, not the named one.
    return masterPasswordEnabled && userDialogs::matchesMaster(entry, passwordSettings::masterPassword());
}

void LoginUserSimple::UserEnter()
{
    const QString id = ui.usersList->currentData().toString();
    if (!userDb)
        return;
    // The level id serves as the key of usersimple.
    if (userDb->exec("SELECT password FROM usersimple WHERE access_level_id = ?",
                     {id.toStdString()})
        != 0) {
        userDialogs::reportDbError("LoginUserSimple::UserEnter", userDb);
        return;
    }
    // A level without a row logs nobody in and shows no message.
    if (userDb->nRow == 0)
        return;
    const bool challenge = challengeActive(id.toInt());
    // The answer is derived from the displayed number, so it follows any refresh UpdateGenerator
    // made before Enter was pressed.
    const QString expected = challenge ? DeriveRootPassword(ui.generator->text())
                                       : QString::fromStdString(userDb->cells.front());
    if (accepted(ui.password->text(), expected, challenge)) {
        // The level comes from the list id, the same value the query used.
        currentLevel = AccessLevelTypes(id.toInt());
        if (challenge)
            userDialogs::spendChallenge(challengeFailures);
        emit loginResult(currentLevel);
        hide();
        return;
    }
    // On a wrong entry the challenge flag tells refusePassword which kind of entry failed.
    userDialogs::refusePassword(this, ui.password, warningBox, tr("ошибка ввода пароля"), challenge,
                                challengeFailures);
}

void LoginUserSimple::setPasswordRowVisible(bool visible)
{
    ui.passwordLabel->setVisible(visible);
    ui.password->setVisible(visible);
}

void LoginUserSimple::setGeneratorRowVisible(bool visible)
{
    ui.generatorLabel->setVisible(visible);
    ui.generator->setVisible(visible);
}
