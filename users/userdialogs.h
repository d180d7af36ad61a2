#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

class LineEditEmbedded;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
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

// Writes "\n <where> db error = <the connection's last error>" to standard error.
void reportDbError(const char *where, const SqliteDb *db);

} // namespace userDialogs
