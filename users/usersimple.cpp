/*
 * Implements the access level button and the program-wide level state. The current level, the
 * user-change switch, the root login mode and the initialized flag are static, so every UserSimple
 * shares them. The dialogs belong to the button whose InitDB created them. InitDB prepares the
 * table and may log in a start level. It then creates the login, level list and password dialogs
 * and chains them with signals: login to list to editor, and back.
 */
#include "usersimple.h"

#include "editusersimple.h"
#include "loginusersimple.h"
#include "manageusersimple.h"
#include "passwordsettings.h"
#include "sqlitedb.h"
#include "userdialogs.h"

#include <QEvent>

// Until InitDB or a login changes it, the program runs at operator level.
AccessLevelTypes UserSimple::currentLevel = AccessLevel::ACCESS_OPERATOR;
bool UserSimple::userChangeAllowed = true;
quint8 UserSimple::rootLoginMode = 1;
bool UserSimple::initialized = false;

UserSimple::UserSimple(QWidget *parent)
    : QPushButton(parent)
{
    AccessLevel::registerTypes();
    // The button shows the level that is current when it is made, so a button created after a
    // login shows that level.
    setText(CurrentAccessLevelName());
}

UserSimple::~UserSimple()
{
    // The dialogs of the class go with the button that made them; another button may
    // then set the class up again.
    if (loginDialog)
        initialized = false;
}

AccessLevelTypes UserSimple::GetAccessLevel()
{
    return currentLevel;
}

void UserSimple::SetAccessLevel(AccessLevelTypes level)
{
    currentLevel = level;
}

QString UserSimple::AccessLevelName(int level)
{
    switch (level) {
    case AccessLevel::ACCESS_ADJUSTER:
        return tr("наладчик");
    case AccessLevel::ACCESS_TECHNOLOGIST:
        return tr("технолог");
    case AccessLevel::ACCESS_OPERATOR:
        return tr("оператор");
    default:
        // Any other number gets the authorization-error name.
        return tr("ошибка авторизации");
    }
}

QString UserSimple::CurrentAccessLevelName()
{
    return AccessLevelName(currentLevel);
}

void UserSimple::DenyUserChange()
{
    userChangeAllowed = false;
}

void UserSimple::AllowUserChange()
{
    userChangeAllowed = true;
}

quint8 UserSimple::GetRootLoginMode()
{
    return rootLoginMode;
}

void UserSimple::SetRootLoginMode(quint8 mode)
{
    rootLoginMode = mode;
}

bool UserSimple::IsInitialized()
{
    return initialized;
}

void UserSimple::SetMasterPasswordEnabled(bool enabled)
{
    LoginUserSimple::SetMasterPasswordEnabled(enabled);
}

void UserSimple::InitDB(SqliteDb *db)
{
    // Later calls do nothing while initialized is true, even with another database. A null
    // database leaves the class uninitialized, so a later call can still succeed.
    if (initialized || !db)
        return;
    userDb = db;
    std::optional<int> startLevel;
    // On failure no dialogs are made and the click is not connected, so the button opens nothing.
    if (!prepareTable(db, startLevel))
        return;
    if (startLevel)
        SetLoginResult(AccessLevelTypes(*startLevel));

    // The dialogs are made without a parent; the unique_ptr members own them, and they go with the
    // button.
    loginDialog = std::make_unique<LoginUserSimple>(db, nullptr);
    manageDialog = std::make_unique<ManageUserSimple>(db, nullptr);
    editDialog = std::make_unique<EditUserSimple>(db, nullptr);
    connect(this, &QPushButton::clicked, this, &UserSimple::ShowLoginDialog);
    connect(loginDialog.get(), &LoginUserSimple::loginResult, this, &UserSimple::SetLoginResult);
    connect(loginDialog.get(), &LoginUserSimple::manageButtonClicked, manageDialog.get(),
            &QWidget::show);
    connect(manageDialog.get(), &ManageUserSimple::manageUserDialogClosed, loginDialog.get(),
            &QWidget::show);
    connect(manageDialog.get(), &ManageUserSimple::editUserButtonClicked, editDialog.get(),
            &EditUserSimple::ShowEditUserDialog);
    connect(editDialog.get(), &EditUserSimple::editUserDialogClosed, manageDialog.get(),
            &QWidget::show);
    // The flag is set last, so any early return above leaves the class open to another InitDB.
    initialized = true;
}

// Creates and fills the table in one transaction, so that a failure leaves the file
// as it was. The start level is the level of the first row without password, if any.
bool UserSimple::prepareTable(SqliteDb *db, std::optional<int> &startLevel)
{
    const auto run = [db](const std::string &sql, const std::vector<std::string> &values) {
        if (db->exec(sql, values) == 0)
            return true;
        userDialogs::reportDbError("UserSimple::InitDB", db);
        return false;
    };
    const std::string selectAll = "SELECT * FROM usersimple";
    if (!run("BEGIN;", {})
        || !run("CREATE TABLE IF NOT EXISTS usersimple (access_level_id TEXT, password TEXT);", {})
        || !run(selectAll, {}))
        return false;
    // Only an empty table gets defaults: levels 1 and 2 with the default password, and level 3
    // with none.
    if (db->nRow == 0) {
        const std::string insert = "INSERT INTO usersimple (access_level_id, password) VALUES (?, ?);";
        for (const char *level : {"1", "2"})
            if (!run(insert, {level, passwordSettings::defaultPasswordStored().toStdString()}))
                return false;
        if (!run(insert, {"3", ""}))
            return false;
    }
    // Level 3's password is emptied at every start. The start level is the first passwordless row
    // of the reread table: rows 1 and 2 with passwords and row 3 with "" give 3.
    if (!run("UPDATE usersimple SET password = '' WHERE access_level_id = '3';", {})
        || !run(selectAll, {}))
        return false;
    // The column check keeps index 1 inside each row, and the loop stops at the first passwordless
    // row.
    for (int row = 0; db->nColumn >= 2 && row < db->nRow && !startLevel; ++row)
        if (db->cells[size_t(row * db->nColumn + 1)].empty())
            startLevel = QString::fromStdString(db->cells[size_t(row * db->nColumn)]).toInt();
    return run("COMMIT;", {});
}

void UserSimple::ShowLoginDialog()
{
    // While change is denied, a click only sends errorMessages.
    if (userChangeAllowed)
        loginDialog->show();
    else
        emit errorMessages(tr("смена пользователя запрещена"));
}

void UserSimple::SetLoginResult(AccessLevelTypes level)
{
    currentLevel = level;
    setText(AccessLevelName(level));
    // Every login, including the start level set by InitDB, reaches the listeners of userLoggedIn.
    emit userLoggedIn(level);
}

void UserSimple::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // The button holds translated text, so the name is rebuilt from the stored level.
    if (event->type() == QEvent::LanguageChange)
        setText(CurrentAccessLevelName());
}
