/*
 * Builds and runs the named-user login dialog. LoginDialogUI lays out the widgets. Each time the
 * dialog is shown, LoginDialog fills the user list from the user table; on Enter it checks what
 * was typed and reports the outcome through loginResult. Choosing a user re-reads that user's
 * level, and the read-only challenge number is shown only when that level logs in by challenge;
 * LoginUserSimple::DeriveRootPassword derives the expected answer. An entry is accepted if it
 * matches the stored password or the challenge answer, or the named master password while the
 * class-wide flag is on. The flag and the challenge failure counter are static, so every instance
 * shares them.
 */
#include "logindialog.h"

#include "challengefile.h"
#include "diagnostics.h"
#include "lineeditembedded.h"
#include "loginusersimple.h"
#include "passwordsettings.h"
#include "sqlitedb.h"
#include "storedpassword.h"
#include "userdialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

// Class-wide and off until SetMasterPasswordEnabled turns it on; accepted reads it for every
// instance.
bool LoginDialog::masterPasswordEnabled = false;
// Shared by every instance and handed to refusePassword on each refusal and to spendChallenge
// after a challenge login.
int LoginDialog::challengeFailures = 0;

namespace {

// Common setup of the two line edits: centred text, fixed vertical size and NONE_PROTOCOL. The
// caller then sets the echo mode, the keyboard and the read-only state.
LineEditEmbedded *makeField(QWidget *parent, const char *name)
{
    auto *field = new LineEditEmbedded(parent);
    field->setObjectName(QLatin1String(name));
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    field->setAlignment(Qt::AlignCenter);
    field->applyProtocol(Command_Types::NONE_PROTOCOL);
    return field;
}

} // namespace

void LoginDialogUI::setupUi(QDialog *dialog)
{
    userDialogs::setUpForm(dialog, "LoginDialogUI", 429, 118, ":/images/jadri.png");
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *gridLayout_6 = new QGridLayout(dialog);
    gridLayout_6->setObjectName(QStringLiteral("gridLayout_6"));
    auto *gridLayout_5 = new QGridLayout();
    gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));
    auto *gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    loginLabel = new QLabel(dialog);
    loginLabel->setObjectName(QStringLiteral("loginLabel"));
    gridLayout->addWidget(loginLabel, 0, 0);
    loginLabel_2 = new QLabel(dialog);
    loginLabel_2->setObjectName(QStringLiteral("loginLabel_2"));
    gridLayout->addWidget(loginLabel_2, 1, 0);
    gridLayout_5->addLayout(gridLayout, 0, 0);

    auto *gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    usersList = new QComboBox(dialog);
    usersList->setObjectName(QStringLiteral("usersList"));
    usersList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    usersList->setFocusPolicy(Qt::NoFocus);
    gridLayout_3->addWidget(usersList, 0, 0);
    auto *gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    password = makeField(dialog, "password");
    password->setEchoMode(QLineEdit::Password);
    password->applyKeyboardType(Keyboard::FullsizeKeyboard);
    gridLayout_2->addWidget(password, 0, 0);
    generatorLabel = new QLabel(dialog);
    generatorLabel->setObjectName(QStringLiteral("generatorLabel"));
    generatorLabel->setAlignment(Qt::AlignCenter);
    gridLayout_2->addWidget(generatorLabel, 0, 1);
    generator = makeField(dialog, "generator");
    generator->applyKeyboardType(Keyboard::None);
    // Only displays the number UpdateGenerator puts there, so it gets no keyboard and cannot be
    // edited.
    generator->setReadOnlyMode(true);
    gridLayout_2->addWidget(generator, 0, 2);
    gridLayout_3->addLayout(gridLayout_2, 1, 0);
    gridLayout_5->addLayout(gridLayout_3, 0, 1);
    gridLayout_6->addLayout(gridLayout_5, 0, 0);

    auto *gridLayout_4 = new QGridLayout();
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    const auto button = [dialog](const char *name, const char *iconPath) {
        return userDialogs::makeNamedUserButton(dialog, name, iconPath, QSizePolicy::Fixed);
    };
    enterButton = button("enterButton", ":/images/check.png");
    logoutButton = button("logoutButton", ":/images/check.png");
    // Logout and manage start disabled; UpdateData enables them from the current level each time
    // the dialog is shown.
    logoutButton->setEnabled(false);
    manageButton = button("manageButton", ":/images/settings.png");
    manageButton->setEnabled(false);
    closeButton = button("closeButton", ":/images/shift_left.png");
    gridLayout_4->addWidget(enterButton, 0, 0);
    gridLayout_4->addWidget(logoutButton, 0, 1);
    gridLayout_4->addWidget(manageButton, 0, 2);
    gridLayout_4->addWidget(closeButton, 0, 3);
    gridLayout_6->addLayout(gridLayout_4, 1, 0);

    retranslateUi(dialog);
    // The keyboard hands its accepted text out through textEdited.
    QObject::connect(password, &QLineEdit::textEdited, password, &QLineEdit::setText);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QWidget::hide);
    // This is connected before the constructor connects relayManageClick, so the hide runs first;
    // relayManageClick relies on that when it shows a refused dialog again.
    QObject::connect(manageButton, &QPushButton::clicked, dialog, &QWidget::hide);
}

void LoginDialogUI::retranslateUi(QDialog *dialog)
{
    const auto text = [](const char *source) {
        return QCoreApplication::translate("LoginDialogUI", source);
    };
    dialog->setWindowTitle(text("пользователь"));
    loginLabel->setText(text("логин: "));
    loginLabel_2->setText(text("пароль: "));
    generatorLabel->setText(text("ID: "));
    password->applyDescription(text("пароль"));
    generator->applyDescription(text("пароль"));
    enterButton->setText(text("вход"));
    logoutButton->setText(text("завершить\nсеанс"));
    manageButton->setText(text("управление \n пользователями"));
    closeButton->setText(text("закрыть"));
}

// The level and user id read here are read again by UpdateData on every show.
LoginDialog::LoginDialog(SqliteDb *db, QWidget *parent)
    : QDialog(parent), currentLevel(AccessLevel::GetAccessLevel()), userDb(db)
{
    AccessLevel::registerTypes();
    userDialogs::setUpNamedUserWindow(this);
    // The challenge number comes from the system's secure source: nothing to seed.
    // A challenge left from an earlier run must not be answered in this one.
    challengeFile::remove();
    warningBox = userDialogs::makeNamedUserBox(this, QMessageBox::Warning, tr("внимание"),
                                               {{QStringLiteral("Ok"), QMessageBox::YesRole}});
    ui.setupUi(this);
    // Must follow setupUi, which creates the widgets; CurrentIndexChanged shows the row again only
    // for a challenge level.
    setGeneratorRowVisible(false);
    // Filtering its own events lets eventFilter catch the dialog's Show and refill the form.
    installEventFilter(this);
    userId = AccessLevel::GetUserId();

    connect(ui.manageButton, &QPushButton::clicked, this, &LoginDialog::relayManageClick);
    connect(ui.enterButton, &QPushButton::clicked, this, &LoginDialog::UserEnter);
    connect(ui.logoutButton, &QPushButton::clicked, this, &LoginDialog::UserLogout);
    connect(ui.usersList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LoginDialog::CurrentIndexChanged);
}

LoginDialog::~LoginDialog()
{
    delete warningBox;
}

void LoginDialog::SetMasterPasswordEnabled(bool enabled)
{
    masterPasswordEnabled = enabled;
}

QString LoginDialog::DeriveRootPassword(const QString &challenge)
{
    return LoginUserSimple::DeriveRootPassword(challenge);
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Every Show refills the list and buttons from the database and the current level. Returning
    // true marks the event as handled, so it goes no further than this filter.
    if (watched == this && event->type() == QEvent::Show) {
        UpdateData();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The user list is reached only by the levels that may manage users, checked again
// at the click: the form has hidden the dialog already, so a refused click brings it
// back.
void LoginDialog::relayManageClick()
{
    if (AccessLevel::MayManageUsers())
        emit manageButtonClicked();
    else
        show();
}

void LoginDialog::UpdateData()
{
    // Blocked so that clear and addItem do not call CurrentIndexChanged once per change; the
    // method calls it once at the end instead.
    const QSignalBlocker refilling(ui.usersList);
    currentLevel = AccessLevel::GetAccessLevel();
    // Levels numerically below ACCESS_OPERATOR may open user management; anyone not at ACCESS_DENY
    // may log out.
    ui.manageButton->setEnabled(currentLevel < AccessLevel::ACCESS_OPERATOR);
    ui.logoutButton->setEnabled(currentLevel != AccessLevel::ACCESS_DENY);
    ui.usersList->clear();
    ui.password->clear();
    if (userDb) {
        // A failed query returns before CurrentIndexChanged, so the list stays empty and the
        // generator row keeps its earlier visibility.
        if (userDb->exec("SELECT p_key, first_name, access_level_id FROM user", {}) != 0) {
            userDialogs::reportDbError("LoginDialog::UpdateData", userDb);
            return;
        }
        const QString current = AccessLevel::GetUserId();
        int selected = -1;
        for (int row = 0; row < userDb->nRow; ++row) {
            const auto cell = [this, row](int column) { return userDialogs::cellText(userDb, row, column); };
            // Shown as the first name followed by the level name in brackets; the item data holds
            // p_key, which chosenKey and UserEnter read back.
            ui.usersList->addItem(cell(1) + QStringLiteral(" (")
                                      + AccessLevel::AccessLevelName(cell(2).toInt()) + u')',
                                  cell(0));
            // Keys are compared as integers, so "07" and "7" match. The empty test is needed
            // because an empty id converts to 0 and would otherwise select a row whose key is 0.
            if (!current.isEmpty() && current.toInt() == cell(0).toInt())
                selected = row;
        }
        // This stays -1 when nobody is logged in or the logged-in id is not in the table, leaving
        // no entry chosen.
        ui.usersList->setCurrentIndex(selected);
    }
    // Called directly because the blocker muted the signal during the refill.
    CurrentIndexChanged(ui.usersList->currentIndex());
}

std::string LoginDialog::chosenKey() const
{
    // The value goes through toInt, so only decimal integer text reaches the statements: item data
    // "42" gives "42", while no selection gives an invalid QVariant, empty text and "0".
    return std::to_string(ui.usersList->currentData().toString().toInt());
}

void LoginDialog::CurrentIndexChanged(int)
{
    // Hidden first, so a failed or empty query, or a level without a challenge, leaves the row
    // hidden.
    setGeneratorRowVisible(false);
    if (!userDb)
        return;
    if (userDb->exec("SELECT access_level_id FROM user WHERE p_key = ?", {chosenKey()}) != 0) {
        userDialogs::reportDbError("LoginDialog::CurrentIndexChanged", userDb);
        return;
    }
    // cells.front() is the access_level_id of the matching row.
    if (userDb->nRow > 0 && AccessLevel::LogsInByChallenge(QString::fromStdString(userDb->cells.front()).toInt())) {
        // Refreshed before the row is shown, so the number on screen is the one accepted derives
        // its answer from.
        UpdateGenerator();
        setGeneratorRowVisible(true);
    }
}

void LoginDialog::UpdateGenerator()
{
    // Shows whatever challengeFile currently holds; accepted works from this displayed text, not
    // from the file.
    ui.generator->setText(QString::number(challengeFile::current()));
}

bool LoginDialog::accepted(const QString &entry, const QString &stored, bool challenge) const
{
    // For a challenge level the entry must equal the answer derived from the displayed number;
    // otherwise storedPassword::matches compares it with the stored password.
    if (challenge ? entry == DeriveRootPassword(ui.generator->text()) : storedPassword::matches(entry, stored))
        return true;
    // Fallback for both cases, only while the class flag is on, using the named master password
    // from the settings.
    return masterPasswordEnabled && userDialogs::matchesMaster(entry, passwordSettings::namedMasterPassword());
}

void LoginDialog::UserEnter()
{
    if (!userDb)
        return;
    const std::string key = chosenKey();
    if (userDb->exec("SELECT access_level_id, password FROM user WHERE p_key = ?", {key}) != 0) {
        userDialogs::reportDbError("LoginDialog::UserEnter", userDb);
        return;
    }
    // With no such user, or a result lacking the password column, the method returns without any
    // message.
    if (userDb->nRow == 0 || userDb->nColumn < 2)
        return;
    bool levelIsNumber = false;
    // levelIsNumber reports whether the text was a whole number: "2" parses, while "x" and "" do
    // not.
    const int level = QString::fromStdString(userDb->cells[0]).toInt(&levelIsNumber);
    // A level outside the table (text, negative, too large) would pass every rights check
    // that compares numbers: such a row logs nobody in.
    if (!levelIsNumber || level < AccessLevel::ACCESS_ROOT || level > AccessLevel::ACCESS_OPERATOR) {
        writeDiagnostic(QStringLiteral("\n LoginDialog::UserEnter user level out of range"));
        // Refused as a plain password error, never as a challenge, with the shared counter.
        userDialogs::refusePassword(this, ui.password, warningBox, tr("ошибка ввода пароля"), false,
                                    challengeFailures);
        return;
    }
    const QString stored = QString::fromStdString(userDb->cells[1]);
    const bool challenge = AccessLevel::LogsInByChallenge(level);
    if (accepted(ui.password->text(), stored, challenge)) {
        // The id comes from the list item, while the level comes from the row just read rather
        // than from the list text.
        userId = ui.usersList->currentData().toString();
        currentLevel = AccessLevelTypes(level);
        if (challenge)
            userDialogs::spendChallenge(challengeFailures);
        emit loginResult(userId, currentLevel);
        hide();
        return;
    }
    // Reached on a wrong entry; the challenge flag tells refusePassword which kind of entry
    // failed.
    userDialogs::refusePassword(this, ui.password, warningBox, tr("ошибка ввода пароля"), challenge,
                                challengeFailures);
}

void LoginDialog::UserLogout()
{
    userId.clear();
    // A logout always reports the empty id with ACCESS_DENY, the same pair loginResult documents.
    currentLevel = AccessLevel::ACCESS_DENY;
    emit loginResult(userId, AccessLevel::ACCESS_DENY);
    hide();
}

void LoginDialog::setGeneratorRowVisible(bool visible)
{
    ui.generatorLabel->setVisible(visible);
    ui.generator->setVisible(visible);
}
