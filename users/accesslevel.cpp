/*
 * Shows the logged-in user and access level on a push button and keeps the session in static
 * members that every instance shares. InitDB prepares the user tables and chains the login, manage
 * and edit dialogs, each returning to the one before it when closed. The login dialog's result
 * goes to SetLoginResult, which sets the static level, refreshes the text and emits userLoggedIn.
 * Until InitDB succeeds, name lookups return empty.
 */
#include "accesslevel.h"

#include "edituserdialog.h"
#include "logindialog.h"
#include "manageuserdialog.h"
#include "passwordsettings.h"
#include "sqlitedb.h"
#include "userdialogs.h"

#include <QMessageBox>

// Before any login the level is ACCESS_DENY and the user id is empty.
AccessLevelTypes AccessLevel::currentLevel = AccessLevel::ACCESS_DENY;
QString AccessLevel::currentUserId;
AccessLevelTypes AccessLevel::logoutLevel = AccessLevel::ACCESS_DENY;
bool AccessLevel::userChangeAllowed = true;
RootLoginModeTypes AccessLevel::rootLoginMode = AccessLevel::SIMPLE_ROOT_LOGIN;

AccessLevel::AccessLevel(QWidget *parent)
    : QPushButton(parent)
{
    registerTypes();
    warningBox = userDialogs::makeNamedUserBox(this, QMessageBox::Warning, QStringLiteral(" "),
                                               {{QStringLiteral("Ok"), QMessageBox::YesRole}});
    UpdateText();
}

AccessLevel::~AccessLevel()
{
    // The dialogs go before the box and the button.
    editDialog.reset();
    manageDialog.reset();
    loginDialog.reset();
    delete warningBox;
}

AccessLevelTypes AccessLevel::GetAccessLevel()
{
    return currentLevel;
}

QString AccessLevel::AccessLevelName(int level)
{
    switch (level) {
    case ACCESS_ROOT:
        return tr("инженер");
    case ACCESS_ADJUSTER:
        return tr("наладчик");
    case ACCESS_TECHNOLOGIST:
        return tr("технолог");
    case ACCESS_OPERATOR:
        return tr("оператор");
    case ACCESS_DENY:
        return tr("вход не выполнен");
    default:
        return tr("уровень доступа не определен");
    }
}

QString AccessLevel::GetUserId()
{
    return currentUserId;
}

AccessLevelTypes AccessLevel::GetLogoutAccessLevel()
{
    return logoutLevel;
}

void AccessLevel::SetLogoutAccessLevel(AccessLevelTypes level)
{
    logoutLevel = level;
}

void AccessLevel::DenyUserChange()
{
    userChangeAllowed = false;
}

void AccessLevel::AllowUserChange()
{
    userChangeAllowed = true;
}

RootLoginModeTypes AccessLevel::GetRootLoginMode()
{
    return rootLoginMode;
}

void AccessLevel::SetRootLoginMode(RootLoginModeTypes mode)
{
    rootLoginMode = mode;
}

void AccessLevel::SetMasterPasswordEnabled(bool enabled)
{
    LoginDialog::SetMasterPasswordEnabled(enabled);
}

bool AccessLevel::LogsInByChallenge(int level)
{
    return level == ACCESS_ROOT && rootLoginMode == EXTENDED_ROOT_LOGIN;
}

bool AccessLevel::MayManageUsers()
{
    // Smaller values rank higher: every level below ACCESS_OPERATOR may manage users, and
    // MayManageLevel allows only levels equal to or below the caller's own rank.
    return currentLevel < ACCESS_OPERATOR;
}

bool AccessLevel::MayManageLevel(int level)
{
    return MayManageUsers() && level >= currentLevel;
}

bool AccessLevel::ForgetDeletedUser(const QString &userId)
{
    // The ids are compared as integers, so "07" matches "7". Only the id is cleared; the level
    // stays.
    if (currentUserId.isEmpty() || currentUserId.toInt() != userId.toInt())
        return false;
    currentUserId.clear();
    return true;
}

bool AccessLevel::InitDB(SqliteDb *db)
{
    // Once initialised, later calls change nothing and return false. A null db is stored and
    // fails.
    if (initialized)
        return false;
    userDb = db;
    if (!db)
        return false;
    // The dialogs have no parent; the unique_ptr members own them.
    loginDialog = std::make_unique<LoginDialog>(db, nullptr);
    manageDialog = std::make_unique<ManageUserDialog>(db, nullptr);
    editDialog = std::make_unique<EditUserDialog>(db, nullptr);
    // A later call after a failed one makes new dialogs; the button's own click is
    // wired once.
    connect(this, &QPushButton::clicked, this, &AccessLevel::ShowLoginDialog, Qt::UniqueConnection);
    connect(loginDialog.get(), &LoginDialog::loginResult, this, &AccessLevel::SetLoginResult);
    connect(loginDialog.get(), &LoginDialog::manageButtonClicked, manageDialog.get(), &QWidget::show);
    connect(manageDialog.get(), &ManageUserDialog::manageUserDialogClosed, loginDialog.get(),
            &QWidget::show);
    connect(manageDialog.get(), &ManageUserDialog::editUserButtonClicked, editDialog.get(),
            &EditUserDialog::ShowEditUserDialog);
    connect(editDialog.get(), &EditUserDialog::editUserDialogClosed, manageDialog.get(), &QWidget::show);
    // A deleted logged-in user leaves its level on the button without its name.
    connect(manageDialog.get(), &ManageUserDialog::userDeleted, this, &AccessLevel::UpdateText);
    if (!prepareTables(db)) {
        // After a failed preparation userDb is cleared, and initialized stays false.
        userDb = nullptr;
        return false;
    }
    initialized = true;
    return true;
}

// Rebuilds `accesslevel` and creates and fills `user` in one transaction, so that a
// failure leaves the file as it was (a failed statement rolls it back).
bool AccessLevel::prepareTables(SqliteDb *db)
{
    // exec returning 0 means success; every failure is reported under InitDB's name.
    const auto run = [db](const std::string &sql, const std::vector<std::string> &values) {
        if (db->exec(sql, values) == 0)
            return true;
        userDialogs::reportDbError("AccessLevel::InitDB", db);
        return false;
    };
    // accesslevel is rebuilt on every call from AccessLevelName, so it holds exactly the three
    // listed levels and no ACCESS_ROOT row.
    if (!run("BEGIN;", {}) || !run("DROP TABLE IF EXISTS accesslevel;", {})
        || !run("CREATE TABLE IF NOT EXISTS accesslevel (p_key INTEGER PRIMARY KEY, "
                "access_level_id TEXT, access_level_name TEXT);",
                {}))
        return false;
    for (int level : {ACCESS_ADJUSTER, ACCESS_TECHNOLOGIST, ACCESS_OPERATOR})
        if (!run("INSERT INTO accesslevel (p_key, access_level_id, access_level_name) VALUES (NULL, ?, ?);",
                 {std::to_string(level), AccessLevelName(level).toStdString()}))
            return false;
    if (!run("CREATE TABLE IF NOT EXISTS user (p_key INTEGER PRIMARY KEY, first_name TEXT, "
             "access_level_id TEXT, password TEXT);",
             {})
        || !run("SELECT * FROM user", {}))
        return false;
    // nRow comes from the SELECT just run, so defaults are added only to an empty user table, each
    // with the stored default password; existing users are kept.
    if (db->nRow == 0) {
        const struct
        {
            const char *name;
            int level;
        } defaults[] = {{"инженер", ACCESS_ROOT},
                        {"наладчик 1", ACCESS_ADJUSTER},
                        {"технолог 1", ACCESS_TECHNOLOGIST},
                        {"оператор 1", ACCESS_OPERATOR}};
        for (const auto &user : defaults)
            if (!run("INSERT INTO user (p_key, first_name, access_level_id, password) VALUES (NULL, ?, ?, ?);",
                     {user.name, std::to_string(user.level),
                      passwordSettings::defaultPasswordStored().toStdString()}))
                return false;
    }
    return run("COMMIT;", {});
}

QString AccessLevel::GetValidUserName()
{
    if (!initialized || currentUserId.isEmpty())
        return QString();
    // The id is passed through toInt, so it always reaches the query as a plain number.
    if (userDb->exec("SELECT first_name FROM user WHERE p_key = ?",
                     {std::to_string(currentUserId.toInt())})
        != 0) {
        userDialogs::reportDbError("AccessLevel::GetValidUserName", userDb);
        return QString();
    }
    // No row: the user has been deleted meanwhile.
    return userDb->nRow > 0 ? QString::fromStdString(userDb->cells.front()) : QString();
}

void AccessLevel::RefreshLoginResult()
{
    SetLoginResult(currentUserId, currentLevel);
}

void AccessLevel::ShowLoginDialog()
{
    // While user change is denied, a click shows a warning instead of the login dialog; before
    // InitDB a click shows nothing.
    if (!userChangeAllowed) {
        warningBox->setText(tr("смена пользователя запрещена"));
        warningBox->exec();
        return;
    }
    if (loginDialog)
        loginDialog->show();
}

void AccessLevel::SetLoginResult(const QString &userId, AccessLevelTypes level)
{
    // The id may be a reference to the dialog's own member: copied first.
    currentUserId = QString(userId);
    currentLevel = level;
    const bool loggedIn = level != ACCESS_DENY;
    // A logout shows logoutLevel instead of ACCESS_DENY and emits userLoggedIn(false).
    if (!loggedIn)
        currentLevel = logoutLevel;
    UpdateText();
    emit userLoggedIn(loggedIn);
}

void AccessLevel::UpdateText()
{
    // With no user the name is empty, so the button reads " (" followed by the level name and ")".
    setText(GetValidUserName() + QStringLiteral(" (") + AccessLevelName(currentLevel) + u')');
}
