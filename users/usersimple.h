#pragma once

#include "accesslevel.h"

#include <QPushButton>

#include <memory>
#include <optional>

class EditUserSimple;
class LoginUserSimple;
class ManageUserSimple;
class SqliteDb;

// The access level button of the main window: shows the name of the current level and
// opens the login dialog. The current level is one value for the whole program, read
// wherever a function is gated. InitDB prepares table `usersimple` of the user
// database, picks the start level and creates the login, level list and password
// dialogs. GUI thread only.
class UserSimple : public QPushButton
{
    Q_OBJECT
public:
    explicit UserSimple(QWidget *parent);
    ~UserSimple() override;

    static AccessLevelTypes GetAccessLevel();
    // Stores the level only: no button text, no signal.
    static void SetAccessLevel(AccessLevelTypes level);
    static QString AccessLevelName(int level);
    static QString CurrentAccessLevelName();
    static void DenyUserChange();
    static void AllowUserChange();
    // 0 makes level 1 log in by the challenge; 1 (the start value) by its password.
    static quint8 GetRootLoginMode();
    static void SetRootLoginMode(quint8 mode);
    static bool IsInitialized();
    static void SetMasterPasswordEnabled(bool enabled);

    void InitDB(SqliteDb *db);

signals:
    void userLoggedIn(AccessLevelTypes level);
    void errorMessages(QString text);

private slots:
    void ShowLoginDialog();
    void SetLoginResult(AccessLevelTypes level);

protected:
    void changeEvent(QEvent *event) override;

private:
    bool prepareTable(SqliteDb *db, std::optional<int> &startLevel);

    SqliteDb *userDb = nullptr;
    std::unique_ptr<LoginUserSimple> loginDialog;
    std::unique_ptr<ManageUserSimple> manageDialog;
    std::unique_ptr<EditUserSimple> editDialog;

    static AccessLevelTypes currentLevel;
    static bool userChangeAllowed;
    static quint8 rootLoginMode;
    static bool initialized;
};
