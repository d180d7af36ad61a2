#pragma once

#include <QMetaType>
#include <QPushButton>

#include <memory>

class EditUserDialog;
class LoginDialog;
class ManageUserDialog;
class QMessageBox;
class SqliteDb;

// The access levels of the whole panel, and the button of the named-user login: it
// shows the name and the level of the logged-in user and opens the login dialog.
// InitDB prepares the tables `accesslevel` and `user` of the user database and creates
// the login, user list and user editor dialogs. The logged-in user and level are one
// pair for the whole program; nothing outside the users' own classes reads them.
// GUI thread only.
class AccessLevel : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(RootLoginModeTypes rootLoginMode READ GetRootLoginMode WRITE SetRootLoginMode)
public:
    // A lower value has more rights: a gate admits the levels below a bound. The fixed
    // underlying type lets any number read from a database be held safely.
    enum AccessLevelTypes : int {
        ACCESS_ROOT = 0,
        ACCESS_ADJUSTER = 1,
        ACCESS_TECHNOLOGIST = 2,
        ACCESS_OPERATOR = 3,
        ACCESS_DENY = 4,
    };
    Q_ENUM(AccessLevelTypes)

    enum RootLoginModeTypes : int {
        SIMPLE_ROOT_LOGIN = 0,   // the highest level logs in with its stored password
        EXTENDED_ROOT_LOGIN = 1, // the highest level logs in by the challenge
    };
    Q_ENUM(RootLoginModeTypes)

    // Makes the plain type names usable in queued connections and signal spies.
    static void registerTypes()
    {
        qRegisterMetaType<AccessLevelTypes>("AccessLevelTypes");
        qRegisterMetaType<RootLoginModeTypes>("RootLoginModeTypes");
    }

    explicit AccessLevel(QWidget *parent);
    ~AccessLevel() override;

    static AccessLevelTypes GetAccessLevel();
    static QString AccessLevelName(int level);
    static QString GetUserId();
    static AccessLevelTypes GetLogoutAccessLevel();
    static void SetLogoutAccessLevel(AccessLevelTypes level);
    static void DenyUserChange();
    static void AllowUserChange();
    static RootLoginModeTypes GetRootLoginMode();
    static void SetRootLoginMode(RootLoginModeTypes mode);
    static void SetMasterPasswordEnabled(bool enabled);
    // Whether a user of `level` logs in by the challenge: the highest level in the
    // extended root login. Such users are neither edited nor given a password.
    static bool LogsInByChallenge(int level);

    // Whether the current level may manage users at all (root, adjuster, technologist).
    static bool MayManageUsers();
    // Whether the current level may create, edit, delete or give a user of `level`:
    // nobody may touch a user with more rights than their own.
    static bool MayManageLevel(int level);
    // Forgets the logged-in user when its row, of key `userId`, was deleted: the
    // database may hand the key to the next new user, who must not inherit the
    // identity. The level stays. True when the logged-in user was forgotten.
    static bool ForgetDeletedUser(const QString &userId);

    // Prepares the tables and creates and wires the dialogs; true when this call
    // completed the set-up.
    bool InitDB(SqliteDb *db);
    // The name of the logged-in user, or the empty text.
    QString GetValidUserName();
    void RefreshLoginResult();

signals:
    void userLoggedIn(bool loggedIn);

public slots:
    void ShowLoginDialog();

private slots:
    void SetLoginResult(const QString &userId, AccessLevelTypes level);
    void UpdateText();

private:
    bool prepareTables(SqliteDb *db);

    QMessageBox *warningBox;
    bool initialized = false;
    SqliteDb *userDb = nullptr;
    std::unique_ptr<LoginDialog> loginDialog;
    std::unique_ptr<ManageUserDialog> manageDialog;
    std::unique_ptr<EditUserDialog> editDialog;

    static AccessLevelTypes currentLevel;
    static QString currentUserId;
    static AccessLevelTypes logoutLevel;
    static bool userChangeAllowed;
    static RootLoginModeTypes rootLoginMode;
};

// Every class uses the types by their plain names, also in signal signatures.
using AccessLevelTypes = AccessLevel::AccessLevelTypes;
using RootLoginModeTypes = AccessLevel::RootLoginModeTypes;
