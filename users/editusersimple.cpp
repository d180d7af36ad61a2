/*
 * Builds the per-level password form and writes a new password for one level into the `usersimple`
 * table. ShowEditUserDialog records the edited level, lists its name only when the table has a row
 * of that level, and hides the password rows for the operator level. SaveUser requires the two
 * entries to match, then storePassword checks the current level's right, stores the salted form
 * and counts the updated rows. After a successful save, or on close, the dialog emits
 * editUserDialogClosed. A language change retranslates the captions.
 */
#include "editusersimple.h"

#include "diagnostics.h"
#include "lineeditembedded.h"
#include "sqlitedb.h"
#include "storedpassword.h"
#include "userdialogs.h"
#include "usersimple.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

// The upper frame holds the caption and field rows, an expanding spacer takes the free height, and
// the lower frame holds the two icon buttons.
void EditUserSimpleUI::setupUi(QDialog *dialog)
{
    userDialogs::setUpForm(dialog, "EditUserSimpleUI", 268, 280, ":/misc/jadri.png");
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *gridLayout_4 = new QGridLayout(dialog);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setContentsMargins(0, 0, 0, 0);

    QFrame *frame = userDialogs::makeFrame(dialog, "frame", 174);
    auto *gridLayout = new QGridLayout(frame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(2, 0, 2, 0);
    label_4 = userDialogs::makeLabel(frame, "label_4");
    usersList = new QComboBox(frame);
    usersList->setObjectName(QStringLiteral("usersList"));
    usersList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    usersList->setFixedHeight(51);
    usersList->setFocusPolicy(Qt::NoFocus);
    passwordFirstLabel = userDialogs::makeLabel(frame, "passwordFirstLabel");
    passwordFirst = userDialogs::makePasswordField(frame, "passwordFirst");
    passwordSecondLabel = userDialogs::makeLabel(frame, "passwordSecondLabel");
    passwordSecond = userDialogs::makePasswordField(frame, "passwordSecond");
    gridLayout->addWidget(label_4, 0, 0);
    gridLayout->addWidget(usersList, 0, 1);
    gridLayout->addWidget(passwordFirstLabel, 1, 0);
    gridLayout->addWidget(passwordFirst, 1, 1);
    gridLayout->addWidget(passwordSecondLabel, 2, 0);
    gridLayout->addWidget(passwordSecond, 2, 1);
    gridLayout_4->addWidget(frame, 0, 0);

    gridLayout_4->addItem(new QSpacerItem(265, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    QFrame *frame_2 = userDialogs::makeFrame(dialog, "frame_2", 54);
    auto *gridLayout_3 = new QGridLayout(frame_2);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    saveButton = userDialogs::makeIconButton(frame_2, "saveButton", ":/misc/checked_v.png");
    closeButton = userDialogs::makeIconButton(frame_2, "closeButton", ":/misc/stop_3.png");
    closeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    gridLayout_3->addWidget(saveButton, 0, 0);
    gridLayout_3->addWidget(closeButton, 0, 1);
    gridLayout_4->addWidget(frame_2, 2, 0);

    retranslateUi(dialog);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QWidget::hide);
}

// The dialog argument is not used. The buttons keep empty text, so only their icons show.
void EditUserSimpleUI::retranslateUi(QDialog *)
{
    const auto text = [](const char *source) {
        return QCoreApplication::translate("EditUserSimpleUI", source);
    };
    label_4->setText(text("уровень доступа:"));
    passwordFirstLabel->setText(text("пароль:"));
    passwordSecondLabel->setText(text("подтверждение пароля:"));
    passwordFirst->applyDescription(QString());
    passwordSecond->applyDescription(QString());
    saveButton->setText(QString());
    closeButton->setText(QString());
}

EditUserSimple::EditUserSimple(SqliteDb *userDb, QWidget *parent)
    : QDialog(parent), userDb(userDb)
{
    AccessLevel::registerTypes();
    userDialogs::setUpWindow(this);
    warningBox = userDialogs::makeWarningBox(this);
    ui.setupUi(this);
    connect(ui.saveButton, &QPushButton::clicked, this, &EditUserSimple::SaveUser);
    // Close both hides the form, through the connection made in setupUi, and emits the signal.
    connect(ui.closeButton, &QPushButton::clicked, this, &EditUserSimple::editUserDialogClosed);
}

EditUserSimple::~EditUserSimple()
{
    // The box goes before the dialog's own children.
    delete warningBox;
}

// editedLevel is set before the read, so a failed read leaves it changed but the form hidden. If
// no row has the level, the list stays empty and index 0 selects nothing, while the save still
// targets editedLevel.
void EditUserSimple::ShowEditUserDialog(AccessLevelTypes level)
{
    if (userDb) {
        editedLevel = level;
        ui.passwordFirst->clear();
        ui.passwordSecond->clear();
        ui.usersList->clear();
        if (userDb->exec("SELECT access_level_id FROM usersimple", {}) != 0) {
            userDialogs::reportDbError("EditUserSimple::ShowEditUserDialog", userDb);
            return;
        }
        for (int row = 0; row < userDb->nRow; ++row)
            if (userDialogs::cellText(userDb, row, 0).toInt() == level) {
                // The break keeps one entry even when several rows share the level.
                ui.usersList->addItem(UserSimple::AccessLevelName(level));
                break;
            }
        ui.usersList->setCurrentIndex(0);
        // For the operator level the password rows are hidden, and the fields just cleared stay
        // empty.
        setPasswordRowsVisible(level != AccessLevel::ACCESS_OPERATOR);
    }
    show();
}

// Unlike the named-user editor, only equality is checked here, so two empty entries pass.
void EditUserSimple::SaveUser()
{
    if (!userDb) {
        emit editUserDialogClosed();
        hide();
        return;
    }
    if (ui.passwordFirst->text() != ui.passwordSecond->text()) {
        warningBox->setText(tr("пароли не совподают"));
        warningBox->exec();
        return;
    }
    if (!storePassword())
        return;
    emit editUserDialogClosed();
    hide();
}

// Stores the new password of the edited level; false, with a diagnostic line, when
// nothing was stored.
bool EditUserSimple::storePassword()
{
    // The right is checked here, where the password changes, not only by the login
    // dialog's disabled manage button.
    if (UserSimple::GetAccessLevel() >= AccessLevel::ACCESS_TECHNOLOGIST) {
        writeDiagnostic(QStringLiteral("\n EditUserSimple::SaveUser access denied"));
        return false;
    }
    // The level is bound as its decimal text, so ACCESS_TECHNOLOGIST becomes "2".
    const std::string level = QString::number(editedLevel).toStdString();
    if (userDb->exec("UPDATE usersimple SET password = ? WHERE access_level_id = ?; SELECT changes();",
                     {storedPassword::make(ui.passwordFirst->text()).toStdString(), level})
        != 0) {
        userDialogs::reportDbError("EditUserSimple::SaveUser", userDb);
        return false;
    }
    // SELECT changes() returns one row with the count of updated rows. "0" means no row has this
    // level, so nothing was stored and the form stays open.
    if (userDb->nRow != 1 || userDb->cells.front() == "0") {
        writeDiagnostic(QStringLiteral("\n EditUserSimple::SaveUser db error = no row of level ")
                        + QString::fromStdString(level));
        return false;
    }
    return true;
}

// Each caption is shown or hidden together with its field.
void EditUserSimple::setPasswordRowsVisible(bool visible)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{ui.passwordFirstLabel, ui.passwordFirst,
                                                            ui.passwordSecondLabel, ui.passwordSecond})
        widget->setVisible(visible);
}

// The base handler runs first. On LanguageChange the captions are set again from the installed
// translator.
void EditUserSimple::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui.retranslateUi(this);
}
