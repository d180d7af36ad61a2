#pragma once

#include <QDialog>

#include <optional>

class LineEditEmbedded;
class QAbstractButton;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class SqliteDb;

// The user editor form: name, level, password and its confirmation beside their
// captions, over the save and close buttons.
class EditUserDialogUI
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QLabel *label = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;
    LineEditEmbedded *firstName = nullptr;
    QComboBox *accessLevel = nullptr;
    LineEditEmbedded *passwordFirst = nullptr;
    LineEditEmbedded *passwordSecond = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *closeButton = nullptr;
};

// Adds a named user or edits one: the name, the level and the password, typed twice on
// the full-size on-screen keyboard and stored in the salted form. The save checks the
// current level's right on the user as stored and on the level given. GUI thread only.
class EditUserDialog : public QDialog
{
    Q_OBJECT
public:
    EditUserDialog(SqliteDb *db, QWidget *parent);
    ~EditUserDialog() override;

signals:
    void editUserDialogClosed();

public slots:
    // Empty `user_id`: a new user.
    void ShowEditUserDialog(const QString &user_id, const QString &user_access_level_id);

private slots:
    void SaveUser();

private:
    void warn(const QString &text);
    // The stored level of the edited user; none when its row is gone or the read
    // failed (with a diagnostic line).
    std::optional<QString> storedLevel();
    bool store(int level);

    QMessageBox *warningBox;
    QAbstractButton *okButton;
    EditUserDialogUI ui;
    QString userId;
    QString levelId;
    SqliteDb *userDb;
};
