/*
 * Builds and runs the user management dialog. ManageUserDialogUI lays out a user table with add,
 * delete, edit and close buttons. ManageUserDialog refills the table from the user table on every
 * show, but only when AccessLevel::MayManageUsers allows it. Clicking any cell records that row's
 * key and level. Add and edit hide the dialog and pass the choice on through
 * editUserButtonClicked, while delete asks for confirmation, removes the row and announces the
 * removal through userDeleted. Each action checks the rights again before acting, and every refill
 * clears the remembered selection.
 */
#include "manageuserdialog.h"

#include "accesslevel.h"
#include "diagnostics.h"
#include "sqlitedb.h"
#include "userdialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Column order of both the query and the table; UserTableClicked relies on the key being last and
// the level just before it.
constexpr int NameColumn = 0;
constexpr int LevelColumn = 1;
constexpr int KeyColumn = 2;

} // namespace

void ManageUserDialogUI::setupUi(QDialog *dialog)
{
    userDialogs::setUpForm(dialog, "ManageUserDialogUI", 398, 260, ":/images/jadri.png");
    dialog->setFocusPolicy(Qt::NoFocus);

    auto *gridLayout_3 = new QGridLayout(dialog);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    auto *gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    userTable = userDialogs::makeUserTable(dialog);
    gridLayout_2->addWidget(userTable, 0, 0);

    auto *gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    const auto button = [dialog](const char *name, const char *iconPath) {
        return userDialogs::makeNamedUserButton(dialog, name, iconPath, QSizePolicy::Preferred);
    };
    addButton = button("addButton", ":/images/add_1.png");
    deleteButton = button("deleteButton", ":/images/delete_1.png");
    editButton = button("editButton", ":/images/settings.png");
    closeButton = button("closeButton", ":/images/shift_left.png");
    gridLayout->addWidget(addButton, 0, 0);
    gridLayout->addWidget(deleteButton, 0, 1);
    gridLayout->addWidget(editButton, 0, 2);
    gridLayout->addWidget(closeButton, 0, 3);
    gridLayout_2->addLayout(gridLayout, 1, 0);
    gridLayout_3->addLayout(gridLayout_2, 0, 0);

    retranslateUi(dialog);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QWidget::hide);
}

void ManageUserDialogUI::retranslateUi(QDialog *dialog)
{
    const auto text = [](const char *source) {
        return QCoreApplication::translate("ManageUserDialogUI", source);
    };
    dialog->setWindowTitle(text("пользователь"));
    addButton->setText(text("добавить"));
    deleteButton->setText(text("удалить"));
    editButton->setText(text("изменить"));
    closeButton->setText(text("закрыть"));
}

ManageUserDialog::ManageUserDialog(SqliteDb *db, QWidget *parent)
    : QDialog(parent), userDb(db)
{
    AccessLevel::registerTypes();
    userDialogs::setUpNamedUserWindow(this);
    warningBox = userDialogs::makeNamedUserBox(this, QMessageBox::Warning, tr("внимание"),
                                               {{QStringLiteral("Ok"), QMessageBox::YesRole}});
    // value() yields null rather than failing if the box has fewer buttons.
    okButton = warningBox->buttons().value(0);
    questionBox = userDialogs::makeNamedUserBox(this, QMessageBox::Question, tr("сообщение"),
                                                {{tr("Да"), QMessageBox::YesRole},
                                                 {tr("Нет"), QMessageBox::NoRole}});
    yesButton = questionBox->buttons().value(0);
    noButton = questionBox->buttons().value(1);
    ui.setupUi(this);
    installEventFilter(this);

    // setupUi has already connected the close button to hide, so the dialog is hidden before this
    // signal goes out.
    connect(ui.closeButton, &QPushButton::clicked, this, &ManageUserDialog::manageUserDialogClosed);
    connect(ui.userTable, &QTableWidget::itemClicked, this, &ManageUserDialog::UserTableClicked);
    connect(ui.deleteButton, &QPushButton::clicked, this, &ManageUserDialog::DeleteUser);
    connect(ui.addButton, &QPushButton::clicked, this, &ManageUserDialog::AddUser);
    connect(ui.editButton, &QPushButton::clicked, this, &ManageUserDialog::EditUser);
}

ManageUserDialog::~ManageUserDialog()
{
    delete questionBox;
    delete warningBox;
}

bool ManageUserDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Every Show refills the table; returning true marks the event as handled.
    if (watched == this && event->type() == QEvent::Show) {
        UpdateData();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ManageUserDialog::UpdateData()
{
    QTableWidget *table = ui.userTable;
    // clear() also drops the header labels, which is why they are set again below.
    table->clear();
    table->setColumnCount(3);
    table->setRowCount(0);
    table->verticalHeader()->hide();
    table->setHorizontalHeaderLabels({tr("Логин"), tr("Доступ"), tr("id")});
    table->resizeColumnsToContents();
    // The key column is hidden from view but is still read on each click.
    table->setColumnHidden(KeyColumn, true);
    // A refill invalidates the selection, so both ids are cleared before any early return.
    selectedUserId.clear();
    selectedLevelId.clear();
    // Whoever may not manage users does not see them either.
    if (!userDb || !AccessLevel::MayManageUsers())
        return;
    if (userDb->exec("SELECT first_name, access_level_id, p_key FROM user", {}) != 0) {
        userDialogs::reportDbError("ManageUserDialog::UpdateData", userDb);
        return;
    }
    if (userDb->nRow == 0)
        return;
    table->setRowCount(userDb->nRow);
    // The query returns three columns, so the count stays at 3.
    table->setColumnCount(userDb->nColumn);
    for (int row = 0; row < userDb->nRow; ++row) {
        const auto cell = [this, row](int column) { return userDialogs::cellText(userDb, row, column); };
        table->setItem(row, NameColumn, new QTableWidgetItem(cell(NameColumn)));
        auto *level = new QTableWidgetItem(AccessLevel::AccessLevelName(cell(LevelColumn).toInt()));
        // The cell shows the level's name, while UserRole keeps the raw id that UserTableClicked
        // reads.
        level->setData(Qt::UserRole, cell(LevelColumn));
        table->setItem(row, LevelColumn, level);
        table->setItem(row, KeyColumn, new QTableWidgetItem(cell(KeyColumn)));
    }
    table->resizeColumnsToContents();
}

void ManageUserDialog::UserTableClicked(QTableWidgetItem *item)
{
    if (!item)
        return;
    // Any cell of the row works: the key is read from the last column and the level from the one
    // before it.
    const int last = ui.userTable->columnCount() - 1;
    QTableWidgetItem *key = ui.userTable->item(item->row(), last);
    QTableWidgetItem *level = ui.userTable->item(item->row(), last - 1);
    // For rows without items the previous selection is kept.
    if (!key || !level)
        return;
    selectedUserId = key->text();
    selectedLevelId = level->data(Qt::UserRole).toString();
}

void ManageUserDialog::warn(const QString &text)
{
    warningBox->setText(text);
    // The box is modal: exec returns only after the user dismisses it.
    warningBox->exec();
}

void ManageUserDialog::AddUser()
{
    if (!AccessLevel::MayManageUsers()) {
        warn(tr("невозможно выполнить операцию"));
        return;
    }
    // The selection is cleared so the signal carries an empty id and level; EditUser emits only
    // with a chosen id.
    hide();
    selectedUserId.clear();
    selectedLevelId.clear();
    emit editUserButtonClicked(selectedUserId, selectedLevelId);
}

void ManageUserDialog::EditUser()
{
    // Users whose level logs in by challenge are refused here whatever the caller's rights, before
    // the selection is even checked.
    if (!selectedLevelId.isEmpty() && AccessLevel::LogsInByChallenge(selectedLevelId.toInt())) {
        warn(tr("невозможно выполнить операцию"));
    } else if (!selectedUserId.isEmpty()) {
        // The right is checked against the level of the chosen row.
        if (!AccessLevel::MayManageLevel(selectedLevelId.toInt())) {
            warn(tr("невозможно выполнить операцию"));
            return;
        }
        hide();
        emit editUserButtonClicked(selectedUserId, selectedLevelId);
    } else {
        warn(tr("выберите запись для редактирования"));
    }
}

void ManageUserDialog::DeleteUser()
{
    // A root row is refused before anything else, even when there is no database.
    if (!selectedLevelId.isEmpty() && selectedLevelId.toInt() == AccessLevel::ACCESS_ROOT) {
        warn(tr("невозможно выполнить операцию"));
        return;
    }
    if (!userDb)
        return;
    if (selectedUserId.isEmpty()) {
        warn(tr("выберите запись для удаления"));
        return;
    }
    if (!AccessLevel::MayManageLevel(selectedLevelId.toInt())) {
        warn(tr("невозможно выполнить операцию"));
        return;
    }
    questionBox->setText(tr("удалить запись"));
    questionBox->exec();
    // Any answer other than Yes, including closing the box, cancels; the refill also clears the
    // selection.
    if (questionBox->clickedButton() != yesButton) {
        UpdateData();
        return;
    }
    // The level the right was checked against is part of the condition: a row that
    // changed meanwhile is not deleted on the strength of an old look.
    const QString userId = selectedUserId;
    // The key passes through toInt, so "007" reaches the statement as "7". SELECT changes()
    // returns how many rows the DELETE removed.
    if (userDb->exec("DELETE FROM user WHERE p_key = ? AND access_level_id = ?; SELECT changes();",
                     {std::to_string(userId.toInt()), selectedLevelId.toStdString()})
        != 0) {
        userDialogs::reportDbError("ManageUserDialog::DeleteUser", userDb);
        return;
    }
    // If there is not exactly one result row, or the count is 0, the event is only logged; the
    // removal is announced only when the count is nonzero and ForgetDeletedUser returns true.
    if (userDb->nRow != 1 || userDb->cells.front() == "0")
        writeDiagnostic(QStringLiteral("\n ManageUserDialog::DeleteUser no user with key ") + userId
                        + QStringLiteral(" at level ") + selectedLevelId);
    else if (AccessLevel::ForgetDeletedUser(userId))
        emit userDeleted(userId);
    // Every path that gets this far refills the table, which also clears the selection.
    UpdateData();
}
