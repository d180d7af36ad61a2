/*
 * Builds the user editor form and writes one named user into the `user` table. ShowEditUserDialog
 * fills the level list from `accesslevel` and, for an existing key, loads the stored name and
 * selects the stored level. SaveUser checks the fields and passes the chosen level to store, which
 * checks the rights and then inserts a new row or updates the existing row only while its stored
 * level is unchanged. The key and level given to ShowEditUserDialog are kept in members until the
 * save. Refusals show the modal warning box; failed statements are reported through the database
 * error or diagnostic helpers.
 */
#include "edituserdialog.h"

#include "accesslevel.h"
#include "diagnostics.h"
#include "lineeditembedded.h"
#include "sqlitedb.h"
#include "storedpassword.h"
#include "userdialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Creates an entry field that never takes keyboard focus and is filled from the full-size
// on-screen keyboard; the parent widget owns it.
LineEditEmbedded *makeField(QWidget *parent, const char *name)
{
    auto *field = new LineEditEmbedded(parent);
    field->setObjectName(QLatin1String(name));
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    field->setFocusPolicy(Qt::NoFocus);
    field->setAlignment(Qt::AlignCenter);
    field->applyKeyboardType(Keyboard::FullsizeKeyboard);
    field->applyProtocol(Command_Types::NONE_PROTOCOL);
    // The keyboard hands its accepted text out through textEdited.
    QObject::connect(field, &QLineEdit::textEdited, field, &QLineEdit::setText);
    return field;
}

QLabel *makeCaption(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

} // namespace

// Puts the captions in the left column and the fields in the right column of the outer grid, row
// by row (name, level, password, confirmation), with the save and close buttons spanning both
// columns below.
void EditUserDialogUI::setupUi(QDialog *dialog)
{
    userDialogs::setUpForm(dialog, "EditUserDialogUI", 625, 166, ":/images/jadri.png");
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *gridLayout_4 = new QGridLayout(dialog);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    auto *gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = makeCaption(dialog, "label");
    label_4 = makeCaption(dialog, "label_4");
    label_5 = makeCaption(dialog, "label_5");
    label_6 = makeCaption(dialog, "label_6");
    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(label_4, 1, 0);
    gridLayout->addWidget(label_5, 2, 0);
    gridLayout->addWidget(label_6, 3, 0);
    gridLayout_4->addLayout(gridLayout, 0, 0);

    auto *gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    firstName = makeField(dialog, "firstName");
    accessLevel = new QComboBox(dialog);
    accessLevel->setObjectName(QStringLiteral("accessLevel"));
    accessLevel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    accessLevel->setFocusPolicy(Qt::NoFocus);
    passwordFirst = makeField(dialog, "passwordFirst");
    passwordFirst->setEchoMode(QLineEdit::Password);
    passwordSecond = makeField(dialog, "passwordSecond");
    passwordSecond->setEchoMode(QLineEdit::Password);
    gridLayout_2->addWidget(firstName, 0, 0);
    gridLayout_2->addWidget(accessLevel, 1, 0);
    gridLayout_2->addWidget(passwordFirst, 2, 0);
    gridLayout_2->addWidget(passwordSecond, 3, 0);
    gridLayout_4->addLayout(gridLayout_2, 0, 1);

    auto *gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    // Every button of this form gets a fixed size policy.
    const auto button = [dialog](const char *name, const char *iconPath) {
        return userDialogs::makeNamedUserButton(dialog, name, iconPath, QSizePolicy::Fixed);
    };
    saveButton = button("saveButton", ":/images/check.png");
    closeButton = button("closeButton", ":/images/shift_left.png");
    gridLayout_3->addWidget(saveButton, 0, 0);
    gridLayout_3->addWidget(closeButton, 0, 1);
    gridLayout_4->addLayout(gridLayout_3, 1, 0, 1, 2);

    // The captions can only be set once every widget above exists. The close button's hide is
    // wired here, and the dialog also connects it to its signal.
    retranslateUi(dialog);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QWidget::hide);
}

// All texts pass through the translator under the context "EditUserDialogUI". The three fields get
// an empty description.
void EditUserDialogUI::retranslateUi(QDialog *dialog)
{
    const auto text = [](const char *source) {
        return QCoreApplication::translate("EditUserDialogUI", source);
    };
    dialog->setWindowTitle(text("пользователь"));
    label->setText(text("Логин"));
    label_4->setText(text("Доступ"));
    label_5->setText(text("Пароль"));
    label_6->setText(text("Подтверждение пароля"));
    for (LineEditEmbedded *field : {firstName, passwordFirst, passwordSecond})
        field->applyDescription(QString());
    saveButton->setText(text("сохранить"));
    closeButton->setText(text("закрыть"));
}

// The warning box has a single Ok button in the yes role. Save runs SaveUser, and close emits
// editUserDialogClosed as well as hiding the form.
EditUserDialog::EditUserDialog(SqliteDb *db, QWidget *parent)
    : QDialog(parent), userDb(db)
{
    AccessLevel::registerTypes();
    userDialogs::setUpNamedUserWindow(this);
    warningBox = userDialogs::makeNamedUserBox(this, QMessageBox::Warning, tr("внимание"),
                                               {{QStringLiteral("Ok"), QMessageBox::YesRole}});
    // value(0) gives a null pointer if the box has no buttons.
    okButton = warningBox->buttons().value(0);
    ui.setupUi(this);
    connect(ui.saveButton, &QPushButton::clicked, this, &EditUserDialog::SaveUser);
    connect(ui.closeButton, &QPushButton::clicked, this, &EditUserDialog::editUserDialogClosed);
}

EditUserDialog::~EditUserDialog()
{
    delete warningBox;
}

// exec is modal: the call returns only after the box is dismissed.
void EditUserDialog::warn(const QString &text)
{
    warningBox->setText(text);
    warningBox->exec();
}

// Without a database, the form is shown as it already is. A failed read returns without showing
// the form, after the error is reported.
void EditUserDialog::ShowEditUserDialog(const QString &user_id, const QString &user_access_level_id)
{
    if (!userDb) {
        show();
        return;
    }
    // Copied first: the arguments may be the list's own members.
    userId = QString(user_id);
    levelId = QString(user_access_level_id);
    ui.firstName->clear();
    ui.accessLevel->clear();
    ui.passwordFirst->clear();
    ui.passwordSecond->clear();
    if (userDb->exec("SELECT access_level_id, access_level_name FROM accesslevel", {}) != 0) {
        userDialogs::reportDbError("EditUserDialog::ShowEditUserDialog", userDb);
        return;
    }
    for (int row = 0; row < userDb->nRow; ++row) {
        const auto cell = [this, row](int column) { return userDialogs::cellText(userDb, row, column); };
        // The level name is the visible text and its id, as database text, is the item data that
        // SaveUser reads back.
        ui.accessLevel->addItem(cell(1), cell(0));
    }
    // Nothing is selected, so a new user must pick a level; SaveUser refuses an index below zero.
    ui.accessLevel->setCurrentIndex(-1);
    if (!userId.isEmpty()) {
        // The key is bound as the integer value of the text. For example, "12" is bound as "12",
        // and text that is not a number becomes "0".
        if (userDb->exec("SELECT first_name FROM user WHERE p_key = ?", {std::to_string(userId.toInt())})
            != 0) {
            userDialogs::reportDbError("EditUserDialog::ShowEditUserDialog", userDb);
            return;
        }
        // The row went after the list was filled: there is nothing to edit, and the
        // list comes back without it.
        if (userDb->nRow == 0) {
            writeDiagnostic(QStringLiteral("\n EditUserDialog::ShowEditUserDialog no user with key ") + userId);
            emit editUserDialogClosed();
            return;
        }
        // Only one column is selected, so the first cell is the name.
        ui.firstName->setText(QString::fromStdString(userDb->cells.front()));
        // Levels are compared as integers, so item data "2" matches a given level "2". The search
        // stops at the first match.
        int entry = -1;
        for (int i = 0; i < ui.accessLevel->count() && entry < 0; ++i)
            if (ui.accessLevel->itemData(i).toString().toInt() == levelId.toInt())
                entry = i;
        if (entry < 0) {
            // A level the editor does not give (the highest one) stays as it is.
            ui.accessLevel->clear();
            // This item holds the level as a number rather than text; SaveUser reads it through
            // toString().toInt(), so both forms give the same level.
            ui.accessLevel->addItem(AccessLevel::AccessLevelName(levelId.toInt()), levelId.toInt());
            entry = 0;
        }
        ui.accessLevel->setCurrentIndex(entry);
    }
    show();
}

// Without a database, the form just closes. Otherwise all four fields must be filled, a level must
// be selected and both passwords must match. The form closes and signals only after store
// succeeds; on any refusal it stays open with its input.
void EditUserDialog::SaveUser()
{
    if (!userDb) {
        emit editUserDialogClosed();
        hide();
        return;
    }
    if (ui.firstName->text().isEmpty() || ui.passwordFirst->text().isEmpty()
        || ui.passwordSecond->text().isEmpty() || ui.accessLevel->currentIndex() < 0) {
        warn(tr("заполните все поля"));
        return;
    }
    if (ui.passwordFirst->text() != ui.passwordSecond->text()) {
        warn(tr("пароли не совподают"));
        return;
    }
    if (!store(ui.accessLevel->currentData().toString().toInt()))
        return;
    emit editUserDialogClosed();
    hide();
}

// The first cell is the stored access_level_id as text. Its diagnostic names SaveUser, the only
// path that reaches it.
std::optional<QString> EditUserDialog::storedLevel()
{
    const std::string key = std::to_string(userId.toInt());
    if (userDb->exec("SELECT access_level_id FROM user WHERE p_key = ?", {key}) != 0) {
        userDialogs::reportDbError("EditUserDialog::SaveUser", userDb);
        return std::nullopt;
    }
    if (userDb->nRow == 0) {
        writeDiagnostic(QStringLiteral("\n EditUserDialog::SaveUser no user with key ") + userId);
        return std::nullopt;
    }
    return QString::fromStdString(userDb->cells.front());
}

// Writes the user with the given level; false when nothing was written (a refused
// right with a warning, a failed statement with a diagnostic line).
bool EditUserDialog::store(int level)
{
    // The rights are checked here, where the row changes, and not only by the buttons
    // that lead here: nobody gives a level above their own.
    if (!AccessLevel::MayManageLevel(level)) {
        warn(tr("невозможно выполнить операцию"));
        return false;
    }
    // Only the form made by storedPassword::make from the first field is written, never the typed
    // text itself.
    const std::string name = ui.firstName->text().toStdString();
    const std::string levelText = std::to_string(level);
    const std::string password = storedPassword::make(ui.passwordFirst->text()).toStdString();
    // An empty key means a new user: the row is inserted with a NULL key, so this path needs no
    // stored level and no row count.
    if (userId.isEmpty()) {
        if (userDb->exec("INSERT INTO user (p_key, first_name, access_level_id, password) VALUES (NULL, ?, ?, ?);",
                         {name, levelText, password})
            != 0) {
            userDialogs::reportDbError("EditUserDialog::SaveUser", userDb);
            return false;
        }
        return true;
    }
    // Nor does anyone edit a user above their own level, or the challenge-login users.
    const std::optional<QString> stored = storedLevel();
    if (!stored)
        return false;
    // For example, a technologist may not edit a user stored at the adjuster level, even to lower
    // that user's level.
    if (!AccessLevel::MayManageLevel(stored->toInt()) || AccessLevel::LogsInByChallenge(stored->toInt())) {
        warn(tr("невозможно выполнить операцию"));
        return false;
    }
    // The level just checked is part of the condition, so the row cannot change between
    // the check and the write.
    if (userDb->exec("UPDATE user SET first_name = ?, access_level_id = ?, password = ? "
                     "WHERE p_key = ? AND access_level_id = ?; SELECT changes();",
                     {name, levelText, password, std::to_string(userId.toInt()), stored->toStdString()})
        != 0) {
        userDialogs::reportDbError("EditUserDialog::SaveUser", userDb);
        return false;
    }
    // The appended SELECT changes() returns one row with the number of updated rows. "0" means the
    // key no longer matched, or its level changed after storedLevel read it; the form then stays
    // open.
    if (userDb->nRow != 1 || userDb->cells.front() == "0") {
        writeDiagnostic(QStringLiteral("\n EditUserDialog::SaveUser no user with key ") + userId);
        return false;
    }
    return true;
}
