#pragma once

#include "accesslevel.h"

#include <QDialog>

class LineEditEmbedded;
class QComboBox;
class QGridLayout;
class QLabel;
class QMessageBox;
class QPushButton;
class SqliteDb;

// The login form: the level list, the password field, the challenge number and the
// enter, manage and close buttons.
class LoginUserSimpleUI
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QLabel *loginLabel = nullptr;
    QComboBox *usersList = nullptr;
    QLabel *passwordLabel = nullptr;
    LineEditEmbedded *password = nullptr;
    QLabel *generatorLabel = nullptr;
    LineEditEmbedded *generator = nullptr;
    QPushButton *enterButton = nullptr;
    QPushButton *manageButton = nullptr;
    QPushButton *closeButton = nullptr;
};

// The login dialog of the one-password-per-level variant: the operator picks a level
// and types its password on the on-screen keyboard. The highest level may instead
// answer a challenge number; a master password from the settings opens every level
// while the class allows it. GUI thread only.
class LoginUserSimple : public QDialog
{
    Q_OBJECT
public:
    LoginUserSimple(SqliteDb *db, QWidget *parent);

    static void SetMasterPasswordEnabled(bool enabled);
    // The answer a challenge number (decimal text) expects, as decimal text.
    static QString DeriveRootPassword(const QString &challenge);

    void UpdateData();
    void UpdateGenerator();

signals:
    void loginResult(AccessLevelTypes level);
    void manageButtonClicked();

private slots:
    void UserEnter();
    void CurrentIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool challengeActive(int level) const;
    bool accepted(const QString &entry, const QString &expected, bool challenge) const;
    void setPasswordRowVisible(bool visible);
    void setGeneratorRowVisible(bool visible);

    LoginUserSimpleUI ui;
    QMessageBox *warningBox;
    AccessLevelTypes currentLevel;
    SqliteDb *userDb;

    static bool masterPasswordEnabled;
    static int challengeFailures;
};
