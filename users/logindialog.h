#pragma once

#include "accesslevel.h"

#include <QDialog>

#include <string>

class LineEditEmbedded;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class SqliteDb;

// The named-user login form: the user list, the password field, the challenge number
// and the enter, logout, manage and close buttons.
class LoginDialogUI
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QLabel *loginLabel = nullptr;
    QLabel *loginLabel_2 = nullptr;
    QComboBox *usersList = nullptr;
    LineEditEmbedded *password = nullptr;
    QLabel *generatorLabel = nullptr;
    LineEditEmbedded *generator = nullptr;
    QPushButton *enterButton = nullptr;
    QPushButton *logoutButton = nullptr;
    QPushButton *manageButton = nullptr;
    QPushButton *closeButton = nullptr;
};

// The login dialog of the named users: the user picks a name and types the password on
// the full-size on-screen keyboard; the dialog also logs the user out and leads to the
// user list. A user of the highest level may instead answer the challenge number; a
// master password from the settings opens every user while the class allows it.
// GUI thread only.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    LoginDialog(SqliteDb *db, QWidget *parent);
    ~LoginDialog() override;

    static void SetMasterPasswordEnabled(bool enabled);
    // The challenge answer, as the simple login derives it.
    static QString DeriveRootPassword(const QString &challenge);

    void UpdateData();
    void UpdateGenerator();

signals:
    // A login with the user's id and stored level, or a logout with the empty id and
    // ACCESS_DENY.
    void loginResult(const QString &userId, AccessLevel::AccessLevelTypes level);
    void manageButtonClicked();

private slots:
    void UserLogout();
    void UserEnter();
    void CurrentIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayManageClick();
    // The key of the chosen user as the statements take it: 0 when none is chosen.
    std::string chosenKey() const;
    bool accepted(const QString &entry, const QString &stored, bool challenge) const;
    void setGeneratorRowVisible(bool visible);

    LoginDialogUI ui;
    QMessageBox *warningBox;
    QString userId;
    AccessLevelTypes currentLevel;
    SqliteDb *userDb;

    static bool masterPasswordEnabled;
    static int challengeFailures;
};
