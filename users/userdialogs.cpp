/*
 * Holds the window setup and widget builders shared by the user dialogs, plus their common login
 * steps: master matching, challenge failure counting and database error reporting. Each builder
 * creates its widget as a child of the given parent, which then owns it. refusePassword and
 * spendChallenge work on a failure count that the calling dialog owns and passes by reference.
 */
#include "userdialogs.h"

#include "challengefile.h"
#include "diagnostics.h"
#include "lineeditembedded.h"
#include "resources.h"
#include "sqlitedb.h"
#include "storedpassword.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace userDialogs {

void setUpWindow(QDialog *dialog)
{
    // CustomizeWindowHint with WindowTitleHint keeps the title bar without system menu or close
    // button; setUpNamedUserWindow leaves CustomizeWindowHint out.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::CustomizeWindowHint);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setContextMenuPolicy(Qt::NoContextMenu);
    // Closing only hides the dialog, which stays alive for reuse and is deleted by its owner.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(QStringLiteral(" "));
}

void setUpNamedUserWindow(QDialog *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setContextMenuPolicy(Qt::NoContextMenu);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
}

void setUpForm(QDialog *dialog, const char *name, int width, int height, const char *iconPath)
{
    lineResources::init();
    // A name that was set before setupUi is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QLatin1String(name));
    dialog->resize(width, height);
    dialog->setWindowIcon(QIcon(QLatin1String(iconPath)));
}

QPushButton *makeNamedUserButton(QWidget *parent, const char *name, const char *iconPath,
                                 QSizePolicy::Policy vertical)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Expanding, vertical);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(QLatin1String(iconPath)));
    button->setIconSize(QSize(32, 32));
    return button;
}

QTableWidget *makeUserTable(QWidget *parent)
{
    auto *table = new QTableWidget(parent);
    table->setObjectName(QStringLiteral("userTable"));
    QFont font = table->font();
    font.setPointSize(14);
    table->setFont(font);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

QMessageBox *makeNamedUserBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                              const QList<QPair<QString, QMessageBox::ButtonRole>> &buttons)
{
    auto *box = new QMessageBox(parent);
    // The box and each of its buttons are given the application font explicitly rather than taking
    // the parent's font.
    box->setFont(QApplication::font());
    box->setTextFormat(Qt::RichText);
    box->setIcon(icon);
    box->setWindowTitle(title);
    for (const auto &button : buttons)
        box->addButton(button.first, button.second)->setFont(QApplication::font());
    return box;
}

QMessageBox *makeWarningBox(QDialog *dialog)
{
    auto *box = new QMessageBox(dialog);
    // The box takes the dialog's window flags, so it has the same title bar decoration as the
    // dialog.
    box->setWindowFlags(dialog->windowFlags());
    box->setFont(QApplication::font());
    box->setTextFormat(Qt::RichText);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral(" "));
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QMessageBox::YesRole);
    ok->setFont(QApplication::font());
    return box;
}

QFrame *makeFrame(QWidget *parent, const char *name, int height)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFixedHeight(height);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(51);
    return label;
}

QPushButton *makeIconButton(QWidget *parent, const char *name, const char *iconPath)
{
    lineResources::init();
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setFixedHeight(51);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(QLatin1String(iconPath)));
    button->setIconSize(QSize(32, 32));
    return button;
}

LineEditEmbedded *makePasswordField(QWidget *parent, const char *name)
{
    auto *field = new LineEditEmbedded(parent);
    field->setObjectName(QLatin1String(name));
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    field->setFixedHeight(51);
    field->setEchoMode(QLineEdit::Password);
    field->applyKeyboardType(Keyboard::FullsizeKeyboard);
    field->applyProtocol(Command_Types::NONE_PROTOCOL);
    QObject::connect(field, &QLineEdit::textEdited, field, &QLineEdit::setText);
    return field;
}

bool matchesMaster(const QString &entry, const QString &master)
{
    // An empty master never matches, even an empty entry, although storedPassword::matches alone
    // would accept it; master "" with entry "" gives false.
    return !master.isEmpty() && storedPassword::matches(entry, master);
}

void spendChallenge(int &failures)
{
    // The count is reset together with removing the challenge file, so the next challenge starts
    // from zero failures.
    failures = 0;
    challengeFile::remove();
}

void refusePassword(QDialog *dialog, LineEditEmbedded *password, QMessageBox *warningBox,
                    const QString &message, bool challenge, int &failures)
{
    // The field is cleared before the modal warning, so it is empty once the box is closed.
    password->clear();
    warningBox->setText(message);
    warningBox->exec();
    // Only challenge logins count. With failures at 2, the third wrong answer brings the count to
    // 3, which spends the challenge (count back to 0, file removed) and hides the dialog after the
    // warning has been closed.
    if (challenge && ++failures >= 3) {
        spendChallenge(failures);
        dialog->hide();
    }
}

QString cellText(const SqliteDb *db, int row, int column)
{
    // Cells are stored row by row in one flat array of nColumn per row; row 2, column 1 of a
    // two-column result is index 2*2+1 = 5. Row and column must lie within the last result.
    return QString::fromStdString(db->cells[size_t(row * db->nColumn + column)]);
}

void reportDbError(const char *where, const SqliteDb *db)
{
    writeDiagnostic(QStringLiteral("\n ") + QLatin1String(where) + QStringLiteral(" db error = ")
                    + QString::fromStdString(db->lastError));
}

} // namespace userDialogs
