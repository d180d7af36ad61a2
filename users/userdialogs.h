#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QSizePolicy>
#include <QString>

class LineEditEmbedded;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;
class SqliteDb;

// What the user dialogs share: their window setup, their warning box and the
// diagnostic line of a failed statement.
namespace userDialogs {

// A fixed-size application-modal window with a title bar but neither system menu nor
// close button, titled " ", without context menu, kept when closed.
void setUpWindow(QDialog *dialog);

// The named-user dialogs: a fixed-size application-modal window with a title bar,
// without context menu, kept when closed; the title comes from the form.
void setUpNamedUserWindow(QDialog *dialog);

// The start of every user form: the shared resources loaded, the dialog named `name`
// unless it already has a name, sized `width` x `height`, with the window icon at
// `iconPath`.
void setUpForm(QDialog *dialog, const char *name, int width, int height, const char *iconPath);

// A button of the named-user forms: no text yet, a 32 x 32 icon, widening with the form,
// no focus; `vertical` is the form's vertical size policy for it.
QPushButton *makeNamedUserButton(QWidget *parent, const char *name, const char *iconPath,
                                 QSizePolicy::Policy vertical);

// The table of the user managers, "userTable": 14-point font, no focus, no horizontal
// scroll bar, read-only, one whole row selected at a time.
QTableWidget *makeUserTable(QWidget *parent);

// A message box of the named-user variant: the application font, rich text, `icon`
// and `title`, and the buttons of `buttons` (text and role), in that order, each in
// the application font.
QMessageBox *makeNamedUserBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                              const QList<QPair<QString, QMessageBox::ButtonRole>> &buttons);

// The dialog's warning box: same window flags, the application font, rich text, the
// warning icon, the title " " and one "OK" button in the yes role.
QMessageBox *makeWarningBox(QDialog *dialog);

// A frame of the forms without frame shape, raised, of a fixed height.
QFrame *makeFrame(QWidget *parent, const char *name, int height);

// A label of the forms, fixed height 51.
QLabel *makeLabel(QWidget *parent, const char *name);

// A touch button of the forms: no text, a 32 x 32 icon, fixed height 51, widening
// with the form, no focus.
QPushButton *makeIconButton(QWidget *parent, const char *name, const char *iconPath);

// A masked password field of the forms, filled through the full-size on-screen
// keyboard; it shows the text that the keyboard accepted for it.
LineEditEmbedded *makePasswordField(QWidget *parent, const char *name);

// Whether `entry` is the master password stored as `master`; an empty master setting
// switches the master password off.
bool matchesMaster(const QString &entry, const QString &master);

// A challenge login ends (answered, or failed too often): its failure count restarts
// and its number is spent, so that the next challenge asks a new one.
void spendChallenge(int &failures);

// A wrong password: `password` is cleared and `message` shown in `warningBox`; a wrong
// answer to a challenge counts in `failures`, and the third one spends the challenge
// and hides `dialog`.
void refusePassword(QDialog *dialog, LineEditEmbedded *password, QMessageBox *warningBox,
                    const QString &message, bool challenge, int &failures);

// The cell of `row` and `column` in the last result of `db`, as text.
QString cellText(const SqliteDb *db, int row, int column);

// Writes "\n <where> db error = <the connection's last error>" to standard error.
void reportDbError(const char *where, const SqliteDb *db);

} // namespace userDialogs
