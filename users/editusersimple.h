#pragma once

#include "accesslevel.h"

#include <QDialog>

class LineEditEmbedded;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class SqliteDb;

// The password form: the level, the new password twice, the save and close buttons.
class EditUserSimpleUI
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QLabel *label_4 = nullptr;
    QComboBox *usersList = nullptr;
    QLabel *passwordFirstLabel = nullptr;
    LineEditEmbedded *passwordFirst = nullptr;
    QLabel *passwordSecondLabel = nullptr;
    LineEditEmbedded *passwordSecond = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *closeButton = nullptr;
};

// The password change of one level: the new password typed twice on the on-screen
// keyboard is stored in the salted form. GUI thread only.
class EditUserSimple : public QDialog
{
    Q_OBJECT
public:
    EditUserSimple(SqliteDb *userDb, QWidget *parent);
    ~EditUserSimple() override;

signals:
    void editUserDialogClosed();

public slots:
    void ShowEditUserDialog(AccessLevelTypes level);

private slots:
    void SaveUser();

protected:
    void changeEvent(QEvent *event) override;

private:
    bool storePassword();
    void setPasswordRowsVisible(bool visible);

    QMessageBox *warningBox;
    EditUserSimpleUI ui;
    AccessLevelTypes editedLevel = AccessLevel::ACCESS_OPERATOR;
    SqliteDb *userDb;
};
