#pragma once

#include "accesslevel.h"

#include <QDialog>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class SqliteDb;

// The level list form: the table of levels over the edit and close buttons.
class ManageUserSimpleUI
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QTableWidget *userTable = nullptr;
    QPushButton *editButton = nullptr;
    QPushButton *closeButton = nullptr;
};

// The list of the levels whose password may change (every stored level but the
// operator's); the edit button asks for the password dialog of the level touched
// last. GUI thread only.
class ManageUserSimple : public QDialog
{
    Q_OBJECT
public:
    ManageUserSimple(SqliteDb *userDb, QWidget *parent);

    void UpdateData();

signals:
    void manageUserDialogClosed();
    void editUserButtonClicked(AccessLevelTypes level);

private slots:
    void EditUser();
    void UserTableClicked(QTableWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    ManageUserSimpleUI ui;
    SqliteDb *userDb;
    AccessLevelTypes selectedLevel;
};
