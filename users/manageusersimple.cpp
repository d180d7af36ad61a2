/*
 * Builds and runs the level list dialog. setupUi lays out a one-column table over the edit and
 * close buttons, and every Show event refills the table from table usersimple. A click on a row
 * stores that row's level in selectedLevel. The edit button hides the dialog and emits that level,
 * so the editor opens for it. The close button both hides the dialog and emits
 * manageUserDialogClosed.
 */
#include "manageusersimple.h"

#include "sqlitedb.h"
#include "userdialogs.h"
#include "usersimple.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

void ManageUserSimpleUI::setupUi(QDialog *dialog)
{
    userDialogs::setUpForm(dialog, "ManageUserSimpleUI", 256, 246, ":/misc/jadri.png");
    dialog->setFocusPolicy(Qt::NoFocus);

    auto *gridLayout_2 = new QGridLayout(dialog);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);

    userTable = userDialogs::makeUserTable(dialog);
    gridLayout_2->addWidget(userTable, 0, 0);

    QFrame *frame = userDialogs::makeFrame(dialog, "frame", 54);
    auto *gridLayout = new QGridLayout(frame);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    editButton = userDialogs::makeIconButton(frame, "editButton", ":/misc/settings_1.png");
    closeButton = userDialogs::makeIconButton(frame, "closeButton", ":/misc/stop_3.png");
    gridLayout->addWidget(editButton, 0, 0);
    gridLayout->addWidget(closeButton, 0, 1);
    gridLayout_2->addWidget(frame, 1, 0);

    retranslateUi(dialog);
    // This hide is connected alongside the constructor's connection to manageUserDialogClosed, so
    // one click closes the list and signals the close.
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QWidget::hide);
}

void ManageUserSimpleUI::retranslateUi(QDialog *)
{
    editButton->setText(QString());
    closeButton->setText(QString());
}

ManageUserSimple::ManageUserSimple(SqliteDb *userDb, QWidget *parent)
    : QDialog(parent), userDb(userDb), selectedLevel(UserSimple::GetAccessLevel())
{
    AccessLevel::registerTypes();
    userDialogs::setUpWindow(this);
    ui.setupUi(this);
    installEventFilter(this);
    connect(ui.closeButton, &QPushButton::clicked, this, &ManageUserSimple::manageUserDialogClosed);
    connect(ui.editButton, &QPushButton::clicked, this, &ManageUserSimple::EditUser);
    connect(ui.userTable, &QTableWidget::itemClicked, this, &ManageUserSimple::UserTableClicked);
}

void ManageUserSimple::UpdateData()
{
    QTableWidget *table = ui.userTable;
    // clear also drops the header items, so the header label is set again after it.
    table->clear();
    table->setColumnCount(1);
    table->setHorizontalHeaderLabels({tr("уровень доступа")});
    table->setRowCount(0);
    table->verticalHeader()->hide();
    table->resizeColumnsToContents();
    if (!userDb)
        return;
    if (userDb->exec("SELECT access_level_id FROM usersimple", {}) != 0) {
        userDialogs::reportDbError("ManageUserSimple::UpdateData", userDb);
        return;
    }
    // Rows keep the query's order, and operator rows are left out, so the list holds only levels
    // with a password.
    for (int row = 0; row < userDb->nRow; ++row) {
        const QString id = userDialogs::cellText(userDb, row, 0);
        if (id.toInt() == AccessLevel::ACCESS_OPERATOR)
            continue;
        auto *item = new QTableWidgetItem(UserSimple::AccessLevelName(id.toInt()));
        // The shown text is the translated name, so the raw id is kept under Qt::UserRole for
        // UserTableClicked to read back.
        item->setData(Qt::UserRole, id);
        const int listRow = table->rowCount();
        table->insertRow(listRow);
        table->setItem(listRow, 0, item);
    }
    table->resizeColumnsToContents();
}

void ManageUserSimple::UserTableClicked(QTableWidgetItem *item)
{
    if (!item)
        return;
    if (QTableWidgetItem *levelItem = ui.userTable->item(item->row(), 0))
        selectedLevel = AccessLevelTypes(levelItem->data(Qt::UserRole).toString().toInt());
}

void ManageUserSimple::EditUser()
{
    // The dialog is hidden before the emit, so the editor opens over a closed list; the editor's
    // close signal shows the list again, which refills it.
    hide();
    emit editUserButtonClicked(selectedLevel);
}

bool ManageUserSimple::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Show) {
        UpdateData();
        // Returning true stops the Show event here, so it does not reach the dialog's own event
        // handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ManageUserSimple::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Both buttons show icons only, so only their texts are reset, to empty.
    if (event->type() == QEvent::LanguageChange)
        ui.retranslateUi(this);
}
