#pragma once

#include <QDialog>

class QAbstractButton;
class QMessageBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class SqliteDb;

// The user list form: the table of users over the add, delete, edit and close buttons.
class ManageUserDialogUI
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QTableWidget *userTable = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *editButton = nullptr;
    QPushButton *closeButton = nullptr;
};

// The list of the named users (name, level, hidden key): adds, deletes and asks for
// the editor of the user touched last. Every operation checks the current level's
// right where it runs: only the levels that may manage users act, and on users of
// their own level or below. GUI thread only.
class ManageUserDialog : public QDialog
{
    Q_OBJECT
public:
    ManageUserDialog(SqliteDb *db, QWidget *parent);
    ~ManageUserDialog() override;

    void UpdateData();

signals:
    void manageUserDialogClosed();
    // The editor is to open for the user (key and stored level), both empty to add one.
    void editUserButtonClicked(const QString &userId, const QString &levelId);
    // The logged-in user's row, of key `userId`, was deleted and its key forgotten.
    void userDeleted(const QString &userId);

private slots:
    void AddUser();
    void EditUser();
    void DeleteUser();
    void UserTableClicked(QTableWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void warn(const QString &text);

    QMessageBox *warningBox;
    QAbstractButton *okButton;
    QMessageBox *questionBox;
    QAbstractButton *yesButton;
    QAbstractButton *noButton;
    ManageUserDialogUI ui;
    SqliteDb *userDb;
    QString selectedUserId;
    QString selectedLevelId;
};
