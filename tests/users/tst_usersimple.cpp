/*
 * Drives the access-level button and its login, level-list and password dialogs against a real
 * user.db in a fresh test prefix, acting through mouse clicks and the on-screen keyboard as an
 * operator would. init resets the static switches of UserSimple. start() opens a SqliteDb,
 * optionally prepares the table, and initialises a new button on it. The dialogs are then found by
 * class with topLevel and answered through ModalAnswer. rows() and fileBytes() read the file on
 * their own connection to check what was stored: hashed rows for levels 1 and 2, an empty one for
 * level 3, and no plain password anywhere in the file bytes.
 */
#include "editusersimple.h"
#include "keyboard.h"
#include "lineeditembedded.h"
#include "loginusersimple.h"
#include "manageusersimple.h"
#include "modalanswer.h"
#include "passwordsettings.h"
#include "settings.h"
#include "sqlitedb.h"
#include "storedpassword.h"
#include "testprefix.h"
#include "userdialogtools.h"
#include "usersimple.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The access level button with its login, level list and password dialogs on a real
// "user.db" in a fresh data prefix, driven through the on-screen keyboard's keys.
class UserSimpleTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after every test function and every data row.
    void init();
    void cleanup();
    void newDatabaseGetsStoredRows_data();
    void newDatabaseGetsStoredRows();
    void existingTableKeepsItsRows();
    void failedSetupLeavesTheFileAsItWas();
    void deniedUserChangeOpensNothing();
    void loginAtEachLevel_data();
    void loginAtEachLevel();
    void masterPassword_data();
    void masterPassword();
    void passwordChangedThroughTheDialogs();
    void differentPasswordsAreNotStored();
    void emptyPasswordMakesTheStartLevel();
    void savingStoresNothingWithoutRowOrRight_data();
    void savingStoresNothingWithoutRowOrRight();
    void lostTableLeavesNoDialogOpen();
    void levelListLeavesOutTheOperator_data();
    void levelListLeavesOutTheOperator();
    void challengeLogin_data();
    void challengeLogin();
    void threeWrongChallengeAnswersCloseTheDialog();

private:
    // Opens user.db in the prefix and initialises a new button on it; `setup` runs first.
    void start(const QStringList &setup = {});
    // Destroys the button before the database whose raw pointer it was given in InitDB.
    void stop();
    QStringList rows(); // "level:password" in table order
    // Raw bytes of user.db, empty when the file cannot be opened; used to prove no typed password
    // appears in plain text.
    QByteArray fileBytes();
    void openLogin();
    // Chooses `level` in the login dialog, types `password` and presses enter; returns
    // the warning text, empty when none was shown.
    QString login(int level, const QString &password);
    // Turns the challenge login on and opens the login dialog at level 1, which shows a
    // challenge number kept in `challengeFile()` until it is answered.
    LoginUserSimple *openChallengeLogin();
    QString challengeFile() const;

    // A new prefix per test, so user.db and the settings start empty each time.
    std::unique_ptr<TestPrefix> prefix;
    QString dbPath;
    std::unique_ptr<SqliteDb> db;
    std::unique_ptr<UserSimple> button;
};

namespace {

using namespace userDialogTools;

// The password stored for levels 1 and 2 when no default-password setting exists, as
// newDatabaseGetsStoredRows checks.
const QString DefaultPassword = QStringLiteral("70814");

} // namespace

// The three static switches are reset here because single tests change them: masterPassword may
// disable the master password, openChallengeLogin sets root login mode 0 and
// deniedUserChangeOpensNothing denies user change.
void UserSimpleTest::init()
{
    prefix = std::make_unique<TestPrefix>();
    QVERIFY(prefix->isValid());
    dbPath = prefix->dataHome() + QStringLiteral("/user.db");
    UserSimple::SetMasterPasswordEnabled(true);
    UserSimple::SetRootLoginMode(1);
    UserSimple::AllowUserChange();
}

// The button and database are closed before the prefix holding user.db is released.
void UserSimpleTest::cleanup()
{
    stop();
    prefix.reset();
}

// stop() runs first, so a second start in one test reopens the file with a new button and a new
// InitDB. The setup statements run before InitDB, so it meets a table that is already prepared.
void UserSimpleTest::start(const QStringList &setup)
{
    stop();
    db = std::make_unique<SqliteDb>(dbPath.toStdString());
    QVERIFY(db->isOpen);
    // Each setup statement must return 0; a failed one fails the test before the button exists.
    for (const QString &sql : setup)
        QCOMPARE(db->exec(sql.toStdString()), 0);
    button = std::make_unique<UserSimple>(nullptr);
    button->InitDB(db.get());
}

void UserSimpleTest::stop()
{
    button.reset();
    db.reset();
}

// Uses its own connection, so it sees what the button's connection left in the file. A failed
// SELECT yields the single entry "error", so any list comparison fails visibly.
QStringList UserSimpleTest::rows()
{
    SqliteDb reader(dbPath.toStdString());
    if (reader.exec("SELECT access_level_id, password FROM usersimple") != 0)
        return {QStringLiteral("error")};
    QStringList result;
    // The cells are flat and row-major with two columns: row r has its level at 2r and its
    // password at 2r+1, e.g. r = 1 reads cells[2] and cells[3].
    for (int r = 0; r < reader.nRow; ++r)
        result << QString::fromStdString(reader.cells[size_t(2 * r)]) + u':'
                      + QString::fromStdString(reader.cells[size_t(2 * r + 1)]);
    return result;
}

QByteArray UserSimpleTest::fileBytes()
{
    QFile file(dbPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A click on the button opens the login dialog while user change is allowed.
void UserSimpleTest::openLogin()
{
    QTest::mouseClick(button.get(), Qt::LeftButton);
    auto *dialog = topLevel<LoginUserSimple>();
    QVERIFY(dialog && dialog->isVisible());
}

// The root login mode is switched only after start(), and the dialog is opened afterwards. Level 1
// is then chosen by its item data "1", which is what shows the challenge number.
LoginUserSimple *UserSimpleTest::openChallengeLogin()
{
    start();
    UserSimple::SetRootLoginMode(0);
    openLogin();
    auto *dialog = topLevel<LoginUserSimple>();
    auto *levels = part<QComboBox>(dialog, "usersList");
    levels->setCurrentIndex(levels->findData(QStringLiteral("1")));
    return dialog;
}

QString UserSimpleTest::challengeFile() const
{
    return prefix->dataHome() + QStringLiteral("/line-panel/dosdevices/c:/windows/system.dat");
}

// With an empty password nothing is typed, so the field keeps any text typed earlier;
// loginAtEachLevel relies on this.
QString UserSimpleTest::login(int level, const QString &password)
{
    openLogin();
    auto *dialog = topLevel<LoginUserSimple>();
    auto *levels = part<QComboBox>(dialog, "usersList");
    levels->setCurrentIndex(levels->findData(QString::number(level)));
    if (!password.isEmpty())
        typeOnKeyboard(part<LineEditEmbedded>(dialog, "password"), password);
    // Created before the click, so its zero-delay timer fires inside the warning box's own event
    // loop. boxText stays empty when no box appears.
    ModalAnswer warning(QStringLiteral("OK"));
    click(dialog, "enterButton");
    return warning.boxText;
}

void UserSimpleTest::newDatabaseGetsStoredRows_data()
{
    QTest::addColumn<QString>("setting"); // empty: not set
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << QString() << DefaultPassword;
    QTest::newRow("set by the site") << QStringLiteral("5555") << QStringLiteral("5555");
}

// The setting is written before start() so that InitDB can read it.
void UserSimpleTest::newDatabaseGetsStoredRows()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    if (!setting.isEmpty())
        QVERIFY(platform::setSettingText(passwordSettings::DefaultPasswordKey, setting));
    start();
    QVERIFY(UserSimple::IsInitialized());
    // Expected rows in table order: "1:" and "2:" followed by a pbkdf2-sha256 stored form, and
    // "3:" with nothing after it. mid(2) strips the "n:" prefix to leave the stored form.
    const QStringList stored = rows();
    QCOMPARE(stored.size(), 3);
    QVERIFY(stored.at(0).startsWith(QLatin1String("1:pbkdf2-sha256$")));
    QVERIFY(stored.at(1).startsWith(QLatin1String("2:pbkdf2-sha256$")));
    QCOMPARE(stored.at(2), QStringLiteral("3:"));
    QVERIFY(stored.at(0).mid(2) != stored.at(1).mid(2)); // each row has its own salt
    for (int i : {0, 1}) {
        QVERIFY(storedPassword::matches(expected, stored.at(i).mid(2)));
        // A password one digit off must not match, so the check is not trivially true.
        QVERIFY(!storedPassword::matches(QStringLiteral("70815"), stored.at(i).mid(2)));
    }
    QCOMPARE(UserSimple::GetAccessLevel(), AccessLevel::ACCESS_OPERATOR);
    QCOMPARE(button->text(), QStringLiteral("оператор"));
    // The plain password text must not occur anywhere in the database file.
    QVERIFY(!fileBytes().contains(expected.toUtf8()));
}

// The rows are inserted in the odd order 2, 3, 1 to show that InitDB adds none and keeps their
// order.
void UserSimpleTest::existingTableKeepsItsRows()
{
    start({QStringLiteral("CREATE TABLE usersimple (access_level_id TEXT, password TEXT);"
                          "INSERT INTO usersimple VALUES ('2', 'x'), ('3', 'op'), ('1', 'y');")});
    // No new rows; the operator's password is emptied at every start.
    QCOMPARE(rows(), (QStringList{QStringLiteral("2:x"), QStringLiteral("3:"), QStringLiteral("1:y")}));
    // The operator level is the start level here because only row 3 is empty.
    QCOMPARE(UserSimple::GetAccessLevel(), AccessLevel::ACCESS_OPERATOR);
    // A second InitDB of the class returns at once.
    QVERIFY(db->exec("UPDATE usersimple SET password = 'z' WHERE access_level_id = '3'") == 0);
    button->InitDB(db.get());
    QCOMPARE(rows().at(1), QStringLiteral("3:z"));
}

// Setup runs in one transaction: an insert that fails takes the ones before it back.
void UserSimpleTest::failedSetupLeavesTheFileAsItWas()
{
    // The trigger aborts only the insert of level 2, after level 1 has been inserted in the same
    // transaction.
    const QString trigger = QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON usersimple WHEN NEW.access_level_id = '2' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    start({QStringLiteral("CREATE TABLE usersimple (access_level_id TEXT, password TEXT);"), trigger});
    // A failed setup leaves the button uninitialised, opens no login dialog and leaves the table
    // without rows.
    QVERIFY(!UserSimple::IsInitialized());
    QVERIFY(!topLevel<LoginUserSimple>());
    QCOMPARE(rows(), QStringList());
    QCOMPARE(db->exec("SELECT 1"), 0); // no transaction left open

    QCOMPARE(db->exec("DROP TRIGGER refuse"), 0);
    // With the trigger gone, a new InitDB runs the whole setup and stores all three rows.
    button->InitDB(db.get()); // a later call starts again
    QVERIFY(UserSimple::IsInitialized());
    QCOMPARE(rows().size(), 3);
}

// With user change denied, a click leaves the login dialog hidden and emits errorMessages exactly
// once with the refusal text.
void UserSimpleTest::deniedUserChangeOpensNothing()
{
    start();
    QSignalSpy errors(button.get(), &UserSimple::errorMessages);
    UserSimple::DenyUserChange();
    QTest::mouseClick(button.get(), Qt::LeftButton);
    // topLevel still finds the dialog, so it exists but is not shown.
    QVERIFY(topLevel<LoginUserSimple>()->isHidden());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("смена пользователя запрещена"));
}

// The "<stored>" row types a level's hashed text itself, which must not open the level. In the
// "text typed before" row, "1" stays in the field when the operator level is chosen, and the
// operator level accepts only an empty entry.
void UserSimpleTest::loginAtEachLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("typed");     // typed before the level is chosen
    QTest::addColumn<QString>("password"); // "<stored>": the level's stored text
    QTest::addColumn<bool>("accepted");
    QTest::newRow("adjuster, right") << 1 << QString() << DefaultPassword << true;
    QTest::newRow("adjuster, wrong") << 1 << QString() << QStringLiteral("70841") << false;
    QTest::newRow("adjuster, its stored text typed in") << 1 << QString() << QStringLiteral("<stored>") << false;
    QTest::newRow("technologist, right") << 2 << QString() << DefaultPassword << true;
    QTest::newRow("technologist, wrong") << 2 << QString() << QStringLiteral("йцук") << false;
    QTest::newRow("operator, no password") << 3 << QString() << QString() << true;
    QTest::newRow("operator, text typed before") << 3 << QStringLiteral("1") << QString() << false;
}

void UserSimpleTest::loginAtEachLevel()
{
    QFETCH(int, level);
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    start();
    if (password == QLatin1String("<stored>"))
        password = rows().at(level - 1).mid(2);
    QSignalSpy loggedIn(button.get(), &UserSimple::userLoggedIn);
    // The field is typed into in a first opening of the dialog. login() then clicks the button
    // again, and the text is still there.
    if (!typed.isEmpty()) {
        openLogin();
        typeOnKeyboard(part<LineEditEmbedded>(topLevel<LoginUserSimple>(), "password"), typed);
    }
    const QString warning = login(level, password);
    auto *dialog = topLevel<LoginUserSimple>();
    if (accepted) {
        QCOMPARE(warning, QString());
        QCOMPARE(int(UserSimple::GetAccessLevel()), level);
        QCOMPARE(button->text(), UserSimple::AccessLevelName(level));
        QCOMPARE(loggedIn.count(), 1);
        // The signal carries the level as AccessLevelTypes, compared here as an int.
        QCOMPARE(int(loggedIn.first().first().value<AccessLevelTypes>()), level);
        QVERIFY(dialog->isHidden());
    } else {
        QCOMPARE(warning, QStringLiteral("ошибка ввода пароля"));
        QCOMPARE(UserSimple::GetAccessLevel(), AccessLevel::ACCESS_OPERATOR);
        QCOMPARE(loggedIn.count(), 0);
        QVERIFY(dialog->isVisible());
        // A refused entry clears the password field but leaves the dialog open.
        QVERIFY(part<LineEditEmbedded>(dialog, "password")->text().isEmpty());
    }
    // The password field shows only for the protected levels.
    QCOMPARE(part<LineEditEmbedded>(dialog, "password")->isVisibleTo(dialog), level != 3);
}

// "3958" is the master password these tests expect when no setting is written. An empty setting
// turns the master password off, and a setting of its own replaces the built-in one. The setting
// may also hold the form made by storedPassword::make, in which case typing that form itself must
// fail.
void UserSimpleTest::masterPassword_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("setting"); // "<default>": not set; "<stored>": stored form of 4242
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    const QString def = QStringLiteral("<default>");
    QTest::newRow("built-in default") << true << def << QStringLiteral("3958") << true;
    QTest::newRow("switched off by the window") << false << def << QStringLiteral("3958") << false;
    QTest::newRow("empty setting") << true << QString() << QStringLiteral("3958") << false;
    QTest::newRow("empty setting, empty entry") << true << QString() << QString() << false;
    QTest::newRow("site's own") << true << QStringLiteral("1111") << QStringLiteral("1111") << true;
    QTest::newRow("old one after a change") << true << QStringLiteral("1111") << QStringLiteral("3958") << false;
    QTest::newRow("kept in stored form") << true << QStringLiteral("<stored>") << QStringLiteral("4242") << true;
    QTest::newRow("stored form typed in") << true << QStringLiteral("<stored>") << QStringLiteral("<stored>") << false;
}

void UserSimpleTest::masterPassword()
{
    QFETCH(bool, enabled);
    QFETCH(QString, setting);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    if (setting == QLatin1String("<stored>")) {
        // The stored form of 4242 becomes the setting; in the last row the same text is also what
        // gets typed.
        setting = storedPassword::make(QStringLiteral("4242"));
        if (password == QLatin1String("<stored>"))
            password = setting;
    }
    // The "<default>" rows write nothing, so the built-in master password applies.
    if (setting != QLatin1String("<default>"))
        QVERIFY(platform::setSettingText(passwordSettings::MasterPasswordKey, setting));
    start();
    // Switched after start(), so the current window-level switch decides, whatever InitDB saw.
    UserSimple::SetMasterPasswordEnabled(enabled);
    // Both protected levels are tried. On refusal the dialog is closed, so the next login() opens
    // it afresh. On success the level is 1, then 2, and refusal leaves level 3.
    for (int level : {1, 2}) {
        const QString warning = login(level, password);
        QCOMPARE(warning.isEmpty(), opens);
        QCOMPARE(int(UserSimple::GetAccessLevel()), opens ? level : 3);
        if (!opens)
            click(topLevel<LoginUserSimple>(), "closeButton");
    }
    // A level without a row opens with nothing, not even the master password.
    QCOMPARE(db->exec("DELETE FROM usersimple WHERE access_level_id = '2'"), 0);
    QSignalSpy loggedIn(button.get(), &UserSimple::userLoggedIn);
    openLogin();
    auto *levels = part<QComboBox>(topLevel<LoginUserSimple>(), "usersList");
    // The list is built from the table, so level 2 is no longer offered after its row is deleted.
    // It is added to the combo by hand to reach the enter path for a level with no row.
    levels->addItem(QStringLiteral("технолог"), QStringLiteral("2"));
    levels->setCurrentIndex(levels->count() - 1);
    ModalAnswer none(QStringLiteral("OK"));
    click(topLevel<LoginUserSimple>(), "enterButton");
    QCOMPARE(loggedIn.count(), 0);
    // Neither a warning box nor a userLoggedIn signal appears.
    QVERIFY(!none.answered);
}

void UserSimpleTest::passwordChangedThroughTheDialogs()
{
    start();
    QCOMPARE(login(1, DefaultPassword), QString());
    // Kept to prove later that saving the technologist's password leaves the adjuster's row byte
    // for byte as it was.
    const QString adjusterRow = rows().at(0);

    openLogin();
    auto *loginDialog = topLevel<LoginUserSimple>();
    QVERIFY(part<QPushButton>(loginDialog, "manageButton")->isEnabled());
    click(loginDialog, "manageButton");
    QVERIFY(loginDialog->isHidden());
    auto *list = topLevel<ManageUserSimple>();
    QVERIFY(list->isVisible());
    auto *table = part<QTableWidget>(list, "userTable");
    // Only levels 1 and 2 are listed; the operator row is left out.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("уровень доступа"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("наладчик"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("технолог"));
    // Clicking the centre of the second row's cell selects the technologist, whom the edit dialog
    // then shows.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(1, 0)).center());
    click(list, "editButton");
    QVERIFY(list->isHidden());
    auto *edit = topLevel<EditUserSimple>();
    QVERIFY(edit->isVisible());
    QCOMPARE(part<QComboBox>(edit, "usersList")->currentText(), QStringLiteral("технолог"));

    // Quotes and a semicolon are stored whole and change nothing else.
    const QString newPassword = QStringLiteral("жд'\";7");
    typeOnKeyboard(part<LineEditEmbedded>(edit, "passwordFirst"), newPassword);
    typeOnKeyboard(part<LineEditEmbedded>(edit, "passwordSecond"), newPassword);
    QCOMPARE(part<LineEditEmbedded>(edit, "passwordFirst")->text(), newPassword);
    click(edit, "saveButton");
    QVERIFY(edit->isHidden());
    QVERIFY(list->isVisible());
    click(list, "closeButton");
    QVERIFY(loginDialog->isVisible());
    click(loginDialog, "closeButton");

    const QStringList stored = rows();
    QCOMPARE(stored.size(), 3);
    // The adjuster's row is unchanged, and the technologist's row matches the new password while
    // containing neither password in plain text.
    QCOMPARE(stored.at(0), adjusterRow);
    QVERIFY(storedPassword::matches(newPassword, stored.at(1).mid(2)));
    QVERIFY(!fileBytes().contains(newPassword.toUtf8()));
    QVERIFY(!fileBytes().contains(DefaultPassword.toUtf8()));

    // After the change, the old default password is refused for level 2 and only the new one opens
    // it.
    QCOMPARE(login(2, DefaultPassword), QStringLiteral("ошибка ввода пароля"));
    click(topLevel<LoginUserSimple>(), "closeButton");
    QCOMPARE(login(2, newPassword), QString());
    QCOMPARE(UserSimple::GetAccessLevel(), AccessLevel::ACCESS_TECHNOLOGIST);
    // Below the adjuster the level list is out of reach.
    openLogin();
    QVERIFY(!part<QPushButton>(topLevel<LoginUserSimple>(), "manageButton")->isEnabled());
}

void UserSimpleTest::differentPasswordsAreNotStored()
{
    start();
    QCOMPARE(login(1, DefaultPassword), QString());
    const QStringList before = rows();
    // The edit dialog is reached through topLevel and opened directly for level 1, without going
    // through the list.
    auto *edit = topLevel<EditUserSimple>();
    edit->ShowEditUserDialog(AccessLevel::ACCESS_ADJUSTER);
    typeOnKeyboard(part<LineEditEmbedded>(edit, "passwordFirst"), QStringLiteral("1234"));
    typeOnKeyboard(part<LineEditEmbedded>(edit, "passwordSecond"), QStringLiteral("1235"));
    ModalAnswer warning(QStringLiteral("OK"));
    click(edit, "saveButton");
    // The mismatch warning leaves the dialog open with its fields as typed, and no row changes.
    QCOMPARE(warning.boxText, QStringLiteral("пароли не совподают"));
    QVERIFY(edit->isVisible());
    QCOMPARE(part<LineEditEmbedded>(edit, "passwordSecond")->text(), QStringLiteral("1235"));
    QCOMPARE(rows(), before);
}

// A level whose password is empty opens with an empty entry only, and the first such
// row in table order is the start level.
void UserSimpleTest::emptyPasswordMakesTheStartLevel()
{
    start();
    QCOMPARE(login(1, DefaultPassword), QString());
    auto *edit = topLevel<EditUserSimple>();
    edit->ShowEditUserDialog(AccessLevel::ACCESS_TECHNOLOGIST);
    click(edit, "saveButton"); // two empty fields
    QVERIFY(edit->isHidden());
    // Saving two empty fields stores an empty password for level 2.
    QCOMPARE(rows().at(1), QStringLiteral("2:"));

    // A new button reads the rows "1:<hash>", "2:" and "3:". Row 2 is the first empty one in table
    // order, so the start level becomes the technologist instead of the operator.
    start();
    QCOMPARE(UserSimple::GetAccessLevel(), AccessLevel::ACCESS_TECHNOLOGIST);
    QCOMPARE(button->text(), QStringLiteral("технолог"));
    // At an empty-password level, any typed text is refused and only an empty entry opens it.
    QCOMPARE(login(2, QStringLiteral("1")), QStringLiteral("ошибка ввода пароля"));
    click(topLevel<LoginUserSimple>(), "closeButton");
    QCOMPARE(login(2, QString()), QString());
}

void UserSimpleTest::savingStoresNothingWithoutRowOrRight_data()
{
    QTest::addColumn<QString>("loginPassword"); // empty: stay at the operator level
    QTest::addColumn<bool>("deleteRow");
    QTest::newRow("no row of the level") << DefaultPassword << true;
    QTest::newRow("operator has no right") << QString() << false;
}

// One row logs in as the adjuster and deletes level 2's row; the other stays at the operator level
// with the row present.
void UserSimpleTest::savingStoresNothingWithoutRowOrRight()
{
    QFETCH(QString, loginPassword);
    QFETCH(bool, deleteRow);
    start();
    if (!loginPassword.isEmpty())
        QCOMPARE(login(1, loginPassword), QString());
    if (deleteRow)
        QCOMPARE(db->exec("DELETE FROM usersimple WHERE access_level_id = '2'"), 0);
    const QStringList before = rows();
    auto *edit = topLevel<EditUserSimple>();
    // editUserDialogClosed must not fire, since nothing was saved.
    QSignalSpy closed(edit, &EditUserSimple::editUserDialogClosed);
    edit->ShowEditUserDialog(AccessLevel::ACCESS_TECHNOLOGIST);
    typeOnKeyboard(part<LineEditEmbedded>(edit, "passwordFirst"), QStringLiteral("99"));
    typeOnKeyboard(part<LineEditEmbedded>(edit, "passwordSecond"), QStringLiteral("99"));
    click(edit, "saveButton");
    // Not reported as saved: the dialog stays with its fields.
    QVERIFY(edit->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(part<LineEditEmbedded>(edit, "passwordFirst")->text(), QStringLiteral("99"));
    QCOMPARE(rows(), before);
}

// A statement that fails shows the operator nothing: the list keeps its header only,
// the password dialog does not open and no login happens.
void UserSimpleTest::lostTableLeavesNoDialogOpen()
{
    start();
    QCOMPARE(login(1, DefaultPassword), QString());
    // With the table gone, every later statement on it fails.
    QCOMPARE(db->exec("DROP TABLE usersimple"), 0);
    auto *list = topLevel<ManageUserSimple>();
    // Shown directly, so the list is filled from the failing query: it has no rows but keeps its
    // header.
    list->show();
    auto *table = part<QTableWidget>(list, "userTable");
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("уровень доступа"));
    // Edit with no row selected hides the list and opens no password dialog.
    click(list, "editButton");
    QVERIFY(list->isHidden());
    QVERIFY(topLevel<EditUserSimple>()->isHidden());

    QSignalSpy loggedIn(button.get(), &UserSimple::userLoggedIn);
    openLogin();
    auto *dialog = topLevel<LoginUserSimple>();
    // The login dialog offers no level, and enter then shows no box and logs nobody in.
    QCOMPARE(part<QComboBox>(dialog, "usersList")->count(), 0);
    ModalAnswer none(QStringLiteral("OK"));
    click(dialog, "enterButton");
    QVERIFY(!none.answered);
    QCOMPARE(loggedIn.count(), 0);
}

// "3,1,2" shows the adjuster and technologist in table order, without the operator. In "3,0,x,3,2"
// both operator rows are dropped, ids 0 and x each show the same fallback text, and 2 shows the
// technologist.
void UserSimpleTest::levelListLeavesOutTheOperator_data()
{
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("another order") << QStringLiteral("3,1,2")
                                   << QStringList{QStringLiteral("наладчик"), QStringLiteral("технолог")};
    QTest::newRow("two operator rows, odd levels")
        << QStringLiteral("3,0,x,3,2")
        << QStringList{QStringLiteral("ошибка авторизации"), QStringLiteral("ошибка авторизации"),
                       QStringLiteral("технолог")};
}

void UserSimpleTest::levelListLeavesOutTheOperator()
{
    QFETCH(QString, ids);
    QFETCH(QStringList, names);
    QStringList setup{QStringLiteral("CREATE TABLE usersimple (access_level_id TEXT, password TEXT);")};
    // Each id becomes one row with the password 'p', inserted in the listed order.
    for (const QString &id : ids.split(u','))
        setup << QStringLiteral("INSERT INTO usersimple VALUES ('%1', 'p');").arg(id);
    start(setup);
    auto *list = topLevel<ManageUserSimple>();
    list->show();
    auto *table = part<QTableWidget>(list, "userTable");
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row)
        shown << table->item(row, 0)->text();
    QCOMPARE(shown, names);
}

void UserSimpleTest::challengeLogin_data()
{
    QTest::addColumn<QString>("answer"); // "<derived>": the right answer
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right answer") << QStringLiteral("<derived>") << true;
    // The leading zero makes the text differ from the derived answer, and it is refused, so the
    // answer is compared as text.
    QTest::newRow("leading zero") << QStringLiteral("0<derived>") << false;
    // In challenge mode the level's stored password is not accepted, while the master password
    // still opens it.
    QTest::newRow("stored password is not the answer") << DefaultPassword << false;
    QTest::newRow("master password") << QStringLiteral("3958") << true;
}

void UserSimpleTest::challengeLogin()
{
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    const QString challengePath = challengeFile();
    auto *dialog = openChallengeLogin();
    auto *levels = part<QComboBox>(dialog, "usersList");
    auto *generator = part<LineEditEmbedded>(dialog, "generator");
    // The generator field shows the challenge number only while level 1 is chosen, and the
    // challenge file exists while the number is pending.
    QVERIFY(generator->isVisible());
    QVERIFY(QFile::exists(challengePath));
    const QString number = generator->text();
    // The number stays until it is used.
    levels->setCurrentIndex(levels->findData(QStringLiteral("2")));
    QVERIFY(generator->isHidden());
    levels->setCurrentIndex(levels->findData(QStringLiteral("1")));
    QCOMPARE(generator->text(), number);

    // Replaces the token with the answer derived from the shown number; the leading-zero row
    // becomes "0" followed by that answer.
    answer.replace(QLatin1String("<derived>"), LoginUserSimple::DeriveRootPassword(number));
    typeOnKeyboard(part<LineEditEmbedded>(dialog, "password"), answer);
    ModalAnswer warning(QStringLiteral("OK"));
    click(dialog, "enterButton");
    // A warning appears only on refusal. A correct answer logs in at the adjuster level and
    // removes the challenge file, so the number is used once.
    QCOMPARE(warning.answered, !accepted);
    QCOMPARE(UserSimple::GetAccessLevel(), accepted ? AccessLevel::ACCESS_ADJUSTER : AccessLevel::ACCESS_OPERATOR);
    QCOMPARE(QFile::exists(challengePath), !accepted);
}

void UserSimpleTest::threeWrongChallengeAnswersCloseTheDialog()
{
    const QString challengePath = challengeFile();
    auto *dialog = openChallengeLogin();
    // Enter is pressed with an empty field three times, each giving a warning. After the third,
    // the dialog hides, the challenge file is gone and the level stays at operator.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QVERIFY(dialog->isVisible());
        QVERIFY(QFile::exists(challengePath));
        ModalAnswer warning(QStringLiteral("OK"));
        click(dialog, "enterButton");
        QVERIFY(warning.answered);
    }
    QVERIFY(dialog->isHidden());
    QVERIFY(!QFile::exists(challengePath));
    QCOMPARE(UserSimple::GetAccessLevel(), AccessLevel::ACCESS_OPERATOR);
}

// Creates the QApplication that the widgets need and runs every private slot as a test.
QTEST_MAIN(UserSimpleTest)
#include "tst_usersimple.moc"
