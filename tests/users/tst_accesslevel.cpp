/*
 * Drives the named-user access button, its login dialog, user list and user editor against a real
 * user.db created in a fresh data prefix, pressing on-screen keys and buttons as a person would.
 * Each test calls start() to open the file and initialise a new button, works through the dialogs
 * with the helpers below, then checks the rows through a separate reader connection, the button's
 * text and the class-wide login state. init() restores every class-wide switch before each run,
 * because those switches outlive any one button. Modal boxes are answered by a ModalAnswer made
 * before the click that raises them, which also records their text.
 */
#include "accesslevel.h"
#include "edituserdialog.h"
#include "logindialog.h"
#include "manageuserdialog.h"
#include "modalanswer.h"
#include "passwordsettings.h"
#include "settings.h"
#include "sqlitedb.h"
#include "stderrcapture.h"
#include "storedpassword.h"
#include "testprefix.h"
#include "userdialogtools.h"

#include <QComboBox>
#include <QFile>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace userDialogTools;

// The named-user button with its login, user list and user editor on a real "user.db"
// in a fresh data prefix, driven through the on-screen keyboard's keys.
class AccessLevelTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() before and cleanup() after every test function, and once per data row for
    // data-driven functions, so each row starts from an empty prefix.
    void init();
    void cleanup();
    // Each *_data function declares columns and named rows that the matching test reads with
    // QFETCH, one run per row.
    void newDatabaseGetsTablesAndDefaultUsers_data();
    void newDatabaseGetsTablesAndDefaultUsers();
    void existingUsersStayAndLevelsAreRebuilt();
    void failedSetupLeavesTheFileAsItWas();
    void withoutConnectionNothingIsCreated();
    void levelNames_data();
    void levelNames();
    void rootLoginModeIsOneForAllButtons();
    void loginOfNamedUsers_data();
    void loginOfNamedUsers();
    void logout_data();
    void logout();
    void loginListAndButtons_data();
    void loginListAndButtons();
    void deniedUserChangeShowsWarning();
    void masterPassword_data();
    void masterPassword();
    void challengeLoginOfTheHighestLevel_data();
    void challengeLoginOfTheHighestLevel();
    void threeWrongChallengeAnswersCloseTheDialog();
    void userAddedThroughTheDialogs();
    void userEditedThroughTheDialogs();
    void userDeletedThroughTheDialogs_data();
    void userDeletedThroughTheDialogs();
    void listWarnings_data();
    void listWarnings();
    void editorWarnings_data();
    void editorWarnings();
    void highestUserKeepsItsLevelWhenEdited();
    void rights_data();
    void rights();
    void userListNeedsTheRight();
    void vanishedUserOpensNoEditor();
    void deletedUsersKeyIsNotTakenForAnotherUser();
    void passwordsNeverInClearText();

private:
    // Opens user.db in the prefix as the main window does and initialises a new button
    // on it, with nobody logged in; `setup` runs first.
    void start(const QStringList &setup = {});
    // Releases the button before the connection it was initialised on, so the button never
    // outlives that connection.
    void stop();
    // The rows of a table as "column|column|...", in table order.
    QStringList rows(const QString &sql);
    QStringList users() { return rows(QStringLiteral("SELECT p_key, first_name, access_level_id FROM user")); }
    // Returns the stored password column of one user, or "<no row>" when that key has no row.
    QString passwordOf(int key);
    // Raw bytes of user.db, used to prove that no clear password reached the file; empty when it
    // cannot be opened.
    QByteArray fileBytes();
    // Sets the class-wide logged-in user and level without the dialog, so a test can pose as any
    // level or as nobody.
    void setLogin(const QString &userId, AccessLevelTypes level);
    // Clicks the button and requires the login dialog to come up visible.
    void openLogin();
    // Chooses the user of `key` in the login dialog, types `password` and presses enter;
    // returns the warning text, empty when none was shown.
    QString login(int key, const QString &password);
    // Logs in as the first user (level 0) and opens the user list.
    ManageUserDialog *openList();
    // Selects the table row whose hidden key column holds `key`, by a real mouse click on its
    // first cell.
    void chooseRow(ManageUserDialog *list, int key);
    // Fills the editor and saves; returns the warning text, empty when none was shown.
    QString fillEditor(const QString &name, int level, const QString &password,
                       const QString &confirmation);
    // Path of the file that marks an open challenge of the extended root login: it exists while a
    // challenge number is shown and goes once the challenge is answered or given up.
    QString challengeFile() const;

    // A fresh data directory for each run, so user.db and the settings start absent.
    std::unique_ptr<TestPrefix> prefix;
    // user.db inside the prefix, opened by both the button's connection and each reader.
    QString dbPath;
    // The connection handed to the button; tests also plant tables, triggers and deletions through
    // it behind the dialogs' backs.
    std::unique_ptr<SqliteDb> db;
    // The access button under test, made anew by start() with no parent widget.
    std::unique_ptr<AccessLevel> button;
};

namespace {

// Password the default users must match when no site setting overrides it.
const QString DefaultPassword = QStringLiteral("70814");
// Button text when nobody is logged in: an empty name part followed by the level name in brackets.
const QString NotLoggedIn = QStringLiteral(" (вход не выполнен)");
// Warning shown whenever an operation is refused for lack of rights.
const QString CannotDoIt = QStringLiteral("невозможно выполнить операцию");

} // namespace

// Prepares a clean prefix and resets all class-wide switches, since they are static and would
// otherwise carry one test's choice into the next.
void AccessLevelTest::init()
{
    // A new prefix per run, so user.db does not exist until start() opens it.
    prefix = std::make_unique<TestPrefix>();
    QVERIFY(prefix->isValid());
    dbPath = prefix->dataHome() + QStringLiteral("/user.db");
    // The default users share one stored form made once, as a site may keep it in the
    // settings: each salted digest costs a noticeable moment, the more so under the
    // sanitizers. Only the test of the new tables makes them one by one.
    if (qstrcmp(QTest::currentTestFunction(), "newDatabaseGetsTablesAndDefaultUsers") != 0) {
        // Static, so the costly digest is computed once per process; it still has to be written
        // into each new prefix's settings, hence the write on every run.
        static const QString sharedDefault = storedPassword::make(DefaultPassword);
        QVERIFY(platform::setSettingText(passwordSettings::DefaultPasswordKey, sharedDefault));
    }
    // Master password off, simple root login, nobody's level on logout and user change allowed:
    // the baseline every test assumes unless it changes one itself.
    AccessLevel::SetMasterPasswordEnabled(false);
    AccessLevel::SetRootLoginMode(AccessLevel::SIMPLE_ROOT_LOGIN);
    AccessLevel::SetLogoutAccessLevel(AccessLevel::ACCESS_DENY);
    AccessLevel::AllowUserChange();
}

void AccessLevelTest::cleanup()
{
    // Closes the button and the connection before the prefix goes, so nothing holds user.db open
    // while the directory is torn down.
    stop();
    prefix.reset();
}

void AccessLevelTest::start(const QStringList &setup)
{
    // Drops any earlier button and connection so start() may be called again within one test.
    stop();
    // The setup statements run on this connection before the button exists, so InitDB meets the
    // planted tables and triggers as an older file would present them.
    db = std::make_unique<SqliteDb>(dbPath.toStdString(), SqliteDb::NewFile::OwnerOnly);
    QVERIFY(db->isOpen);
    for (const QString &sql : setup)
        QCOMPARE(db->exec(sql.toStdString()), 0);
    button = std::make_unique<AccessLevel>(nullptr);
    // Login state is class-wide, so a user left logged in by an earlier run would otherwise show
    // up on this new button.
    setLogin(QString(), AccessLevel::ACCESS_DENY);
    // Creates or rebuilds the tables; its boolean result is checked only by the tests of set-up
    // itself.
    button->InitDB(db.get());
}

void AccessLevelTest::stop()
{
    button.reset();
    db.reset();
}

QStringList AccessLevelTest::rows(const QString &sql)
{
    // A separate connection, so the checks see what was committed to the file rather than anything
    // pending on the button's connection; a failing query yields the single row "error".
    SqliteDb reader(dbPath.toStdString());
    if (reader.exec(sql.toStdString()) != 0)
        return {QStringLiteral("error")};
    QStringList result;
    for (int r = 0; r < reader.nRow; ++r) {
        QStringList cells;
        for (int c = 0; c < reader.nColumn; ++c)
            cells << QString::fromStdString(reader.cells[size_t(r * reader.nColumn + c)]);
        // For example the first default user reads "1|инженер|0": key, name, level.
        result << cells.join(u'|');
    }
    return result;
}

QString AccessLevelTest::passwordOf(int key)
{
    const QStringList stored = rows(QStringLiteral("SELECT password FROM user WHERE p_key = %1").arg(key));
    // value(0, ...) gives the first row or the marker when the query returned nothing.
    return stored.value(0, QStringLiteral("<no row>"));
}

QByteArray AccessLevelTest::fileBytes()
{
    QFile file(dbPath);
    // An unreadable file gives empty bytes, which the final clear-text check rejects explicitly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void AccessLevelTest::setLogin(const QString &userId, AccessLevelTypes level)
{
    // Goes through the meta-object, so SetLoginResult must be invokable and AccessLevelTypes a
    // registered meta-type; DirectConnection runs it before this returns. A failing QVERIFY leaves
    // only this helper, not the test.
    QVERIFY(QMetaObject::invokeMethod(button.get(), "SetLoginResult", Qt::DirectConnection,
                                      Q_ARG(QString, userId), Q_ARG(AccessLevelTypes, level)));
}

void AccessLevelTest::openLogin()
{
    // A plain left click on the button is what opens the login dialog.
    QTest::mouseClick(button.get(), Qt::LeftButton);
    auto *dialog = topLevel<LoginDialog>();
    QVERIFY(dialog && dialog->isVisible());
}

QString AccessLevelTest::login(int key, const QString &password)
{
    openLogin();
    auto *dialog = topLevel<LoginDialog>();
    auto *names = part<QComboBox>(dialog, "usersList");
    // Users are found by their key stored as item data; a key with no entry, such as 0, gives
    // index -1 and leaves no user chosen.
    names->setCurrentIndex(names->findData(QString::number(key)));
    // An empty password types nothing, so the field stays empty for the empty-entry case.
    if (!password.isEmpty())
        typeOnKeyboard(part<LineEditEmbedded>(dialog, "password"), password);
    // Made before the click because the warning box is modal and appears during it; it answers
    // with "Ok" and keeps the box's text.
    ModalAnswer warning(QStringLiteral("Ok"));
    click(dialog, "enterButton");
    return warning.boxText;
}

ManageUserDialog *AccessLevelTest::openList()
{
    // Logs in as key 1, the level-0 user; any warning means the list cannot be reached and the
    // caller gets null.
    if (login(1, DefaultPassword) != QString())
        return nullptr;
    // A successful login hides the dialog, so it is reopened to reach the manage button.
    openLogin();
    click(topLevel<LoginDialog>(), "manageButton");
    auto *list = topLevel<ManageUserDialog>();
    // Null unless the list is really showing, so callers' QVERIFY(list) stops at the first step
    // that went wrong.
    return list && list->isVisible() ? list : nullptr;
}

void AccessLevelTest::chooseRow(ManageUserDialog *list, int key)
{
    // Column 2 holds the key and is hidden; the click lands on the centre of column 0 of the
    // matching row.
    auto *table = part<QTableWidget>(list, "userTable");
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 2)->text() == QString::number(key)) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualItemRect(table->item(row, 0)).center());
            return;
        }
    // Marks the run failed and returns from this helper; the caller's next check then fails on its
    // own.
    QFAIL("no row of that key");
}

QString AccessLevelTest::fillEditor(const QString &name, int level, const QString &password,
                                    const QString &confirmation)
{
    auto *editor = topLevel<EditUserDialog>();
    // A null name leaves the field exactly as the editor filled it, which keeps the current name
    // on edit and an empty name on add.
    if (!name.isNull()) {
        // The field keeps the name it was given; the keyboard starts from it.
        part<LineEditEmbedded>(editor, "firstName")->clear();
        typeOnKeyboard(part<LineEditEmbedded>(editor, "firstName"), name);
    }
    auto *levels = part<QComboBox>(editor, "accessLevel");
    // A level below 0 leaves the combo box as the editor set it, including no choice at all.
    if (level >= 0)
        levels->setCurrentIndex(levels->findData(QString::number(level)));
    // Empty password or confirmation types nothing, so the field keeps whatever it holds.
    if (!password.isEmpty())
        typeOnKeyboard(part<LineEditEmbedded>(editor, "passwordFirst"), password);
    if (!confirmation.isEmpty())
        typeOnKeyboard(part<LineEditEmbedded>(editor, "passwordSecond"), confirmation);
    // Prepared before the save click for the same modal reason as in login().
    ModalAnswer warning(QStringLiteral("Ok"));
    click(editor, "saveButton");
    return warning.boxText;
}

QString AccessLevelTest::challengeFile() const
{
    // The path lies inside the prefix, so each run starts without the file.
    return prefix->dataHome() + QStringLiteral("/line-panel/dosdevices/c:/windows/system.dat");
}

void AccessLevelTest::newDatabaseGetsTablesAndDefaultUsers_data()
{
    // An empty setting leaves the default password unset, so the built-in default applies.
    QTest::addColumn<QString>("setting"); // empty: not set
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << QString() << DefaultPassword;
    QTest::newRow("set by the site") << QStringLiteral("5555") << QStringLiteral("5555");
}

void AccessLevelTest::newDatabaseGetsTablesAndDefaultUsers()
{
    // init() skipped the shared default for this test, so each default user's digest is made here
    // one by one, either from the site's value or from the built-in one.
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    if (!setting.isEmpty())
        QVERIFY(platform::setSettingText(passwordSettings::DefaultPasswordKey, setting));
    start();
    // The level table holds only the three lower levels with keys 1 to 3; level 0 has no row.
    QCOMPARE(rows(QStringLiteral("SELECT * FROM accesslevel")),
             (QStringList{QStringLiteral("1|1|наладчик"), QStringLiteral("2|2|технолог"),
                          QStringLiteral("3|3|оператор")}));
    // Four default users, one per level 0 to 3, keyed 1 to 4 in level order.
    QCOMPARE(users(), (QStringList{QStringLiteral("1|инженер|0"), QStringLiteral("2|наладчик 1|1"),
                                   QStringLiteral("3|технолог 1|2"), QStringLiteral("4|оператор 1|3")}));
    QStringList salted;
    // Every stored form is tagged, matches the expected password and differs from the others,
    // which shows a fresh salt per row.
    for (int key = 1; key <= 4; ++key) {
        const QString stored = passwordOf(key);
        QVERIFY(storedPassword::isTagged(stored));
        QVERIFY(storedPassword::matches(expected, stored));
        QVERIFY(!salted.contains(stored)); // each row has its own salt
        salted << stored;
    }
    // The expected password must not appear in the file in any form readable as UTF-8.
    QVERIFY(!fileBytes().contains(expected.toUtf8()));
    // A new button shows nobody logged in, at the denied level and with no user id.
    QCOMPARE(button->text(), NotLoggedIn);
    QCOMPARE(AccessLevel::GetAccessLevel(), AccessLevel::ACCESS_DENY);
    QVERIFY(AccessLevel::GetUserId().isEmpty());
    // A second set-up of the same button changes nothing.
    QVERIFY(!button->InitDB(db.get()));
}

void AccessLevelTest::existingUsersStayAndLevelsAreRebuilt()
{
    // Plants an older file: a stale level row and one user whose password is still plain text.
    start({QStringLiteral("CREATE TABLE accesslevel (p_key INTEGER PRIMARY KEY, access_level_id TEXT, "
                          "access_level_name TEXT);"
                          "INSERT INTO accesslevel VALUES (7, '0', 'old');"),
           QStringLiteral("CREATE TABLE user (p_key INTEGER PRIMARY KEY, first_name TEXT, "
                          "access_level_id TEXT, password TEXT);"
                          "INSERT INTO user VALUES (9, 'Пётр', '2', 'plain');")});
    // An existing user table is left as it is, so no default users are added and the plain
    // password is not rewritten.
    QCOMPARE(users(), QStringList{QStringLiteral("9|Пётр|2")});
    // The level table is dropped and filled again: exactly three rows, the first of them the
    // adjuster level, and the stale row is gone.
    QCOMPARE(rows(QStringLiteral("SELECT * FROM accesslevel")).size(), 3);
    QCOMPARE(rows(QStringLiteral("SELECT access_level_name FROM accesslevel")).first(), QStringLiteral("наладчик"));
}

// Set-up runs in one transaction: an insert that fails takes everything before it back,
// the dropped level table included.
void AccessLevelTest::failedSetupLeavesTheFileAsItWas()
{
    // The user table starts empty, so InitDB adds the default users; the trigger aborts the insert
    // of the level-3 user, after the earlier inserts already ran.
    const QStringList setup{
        QStringLiteral("CREATE TABLE accesslevel (p_key INTEGER PRIMARY KEY, access_level_id TEXT, "
                       "access_level_name TEXT); INSERT INTO accesslevel VALUES (7, '0', 'old');"),
        QStringLiteral("CREATE TABLE user (p_key INTEGER PRIMARY KEY, first_name TEXT, "
                       "access_level_id TEXT, password TEXT);"),
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON user WHEN NEW.access_level_id = '3' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;")};
    // Captured before start() so the diagnostic printed by InitDB is caught.
    StderrCapture err;
    start(setup);
    const QString diagnostics = err.text();
    QVERIFY(diagnostics.contains(QStringLiteral("\n AccessLevel::InitDB db error = refused")));
    // Not even the users inserted before the refused one remain.
    QCOMPARE(users(), QStringList());
    // The stale level row is back, so the drop of the level table was rolled back too.
    QCOMPARE(rows(QStringLiteral("SELECT * FROM accesslevel")), QStringList{QStringLiteral("7|0|old")});
    QCOMPARE(db->exec("SELECT 1"), 0); // no transaction left open
    // A failed set-up leaves the button showing nobody logged in.
    QCOMPARE(button->text(), NotLoggedIn);

    // With the trigger gone the same button can be set up again and InitDB reports success.
    QCOMPARE(db->exec("DROP TRIGGER refuse"), 0);
    QVERIFY(button->InitDB(db.get())); // a later call starts again
    // All four default users and three levels now exist, as after a clean start.
    QCOMPARE(users().size(), 4);
    QCOMPARE(rows(QStringLiteral("SELECT * FROM accesslevel")).size(), 3);
}

void AccessLevelTest::withoutConnectionNothingIsCreated()
{
    // No start(): the button is given no connection at all.
    button = std::make_unique<AccessLevel>(nullptr);
    StderrCapture err;
    // A missing connection makes InitDB return false without printing anything.
    QVERIFY(!button->InitDB(nullptr));
    QCOMPARE(err.text(), QString());
    // A click then opens no login dialog, since there is nothing to list.
    QTest::mouseClick(button.get(), Qt::LeftButton);
    QVERIFY(!topLevel<LoginDialog>());
}

void AccessLevelTest::levelNames_data()
{
    // Levels 0 to 3 have names, 4 is the value used for nobody logged in, and anything else gets
    // the undefined name.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QStringLiteral("инженер");
    QTest::newRow("1") << 1 << QStringLiteral("наладчик");
    QTest::newRow("2") << 2 << QStringLiteral("технолог");
    QTest::newRow("3") << 3 << QStringLiteral("оператор");
    QTest::newRow("4") << 4 << QStringLiteral("вход не выполнен");
    QTest::newRow("5") << 5 << QStringLiteral("уровень доступа не определен");
    QTest::newRow("-1") << -1 << QStringLiteral("уровень доступа не определен");
}

void AccessLevelTest::levelNames()
{
    QFETCH(int, level);
    QFETCH(QString, name);
    QCOMPARE(AccessLevel::AccessLevelName(level), name);
}

// The property writes the one mode of the class; a new button does not reset it.
void AccessLevelTest::rootLoginModeIsOneForAllButtons()
{
    AccessLevel first(nullptr);
    // setProperty returns true only for a declared property, so the mode is reachable through the
    // property system.
    QVERIFY(first.setProperty("rootLoginMode", QVariant::fromValue(AccessLevel::EXTENDED_ROOT_LOGIN)));
    QCOMPARE(AccessLevel::GetRootLoginMode(), AccessLevel::EXTENDED_ROOT_LOGIN);
    AccessLevel second(nullptr);
    // A second button reads the same mode, showing it is stored once for the class.
    QCOMPARE(second.property("rootLoginMode").value<RootLoginModeTypes>(), AccessLevel::EXTENDED_ROOT_LOGIN);
    AccessLevel::SetRootLoginMode(AccessLevel::SIMPLE_ROOT_LOGIN);
    // Setting it through the static call changes what the first button's property reports.
    QCOMPARE(first.property("rootLoginMode").value<RootLoginModeTypes>(), AccessLevel::SIMPLE_ROOT_LOGIN);
}

void AccessLevelTest::loginOfNamedUsers_data()
{
    QTest::addColumn<int>("key");
    // "<stored>" is replaced by the user's stored digest, to show that typing the digest itself is
    // refused.
    QTest::addColumn<QString>("password"); // "<stored>": the user's stored text
    // The expected text is the user's name followed by the level name in brackets.
    QTest::addColumn<QString>("buttonText"); // empty: refused
    QTest::newRow("engineer") << 1 << DefaultPassword << QStringLiteral("инженер (инженер)");
    QTest::newRow("adjuster") << 2 << DefaultPassword << QStringLiteral("наладчик 1 (наладчик)");
    QTest::newRow("technologist") << 3 << DefaultPassword << QStringLiteral("технолог 1 (технолог)");
    QTest::newRow("operator") << 4 << DefaultPassword << QStringLiteral("оператор 1 (оператор)");
    QTest::newRow("wrong") << 2 << QStringLiteral("70841") << QString();
    QTest::newRow("empty entry") << 2 << QString() << QString();
    QTest::newRow("its stored text typed in") << 2 << QStringLiteral("<stored>") << QString();
    // User 5 keeps a plain password as an older file would; the exact text logs in and any other
    // is refused.
    QTest::newRow("plain value of an older file") << 5 << QStringLiteral("старый") << QStringLiteral("Иван (технолог)");
    QTest::newRow("plain value, other text") << 5 << QStringLiteral("старый1") << QString();
    // Key 0 matches no entry, so no user is chosen and enter does nothing.
    QTest::newRow("no user chosen") << 0 << DefaultPassword << QString();
    // A planted level outside the table would pass every rights check that compares
    // numbers; the right password does not log such a user in.
    QTest::newRow("level not a number") << 6 << QStringLiteral("старый") << QString();
    QTest::newRow("level below root") << 7 << QStringLiteral("старый") << QString();
    QTest::newRow("level past operator") << 8 << QStringLiteral("старый") << QString();
}

void AccessLevelTest::loginOfNamedUsers()
{
    QFETCH(int, key);
    QFETCH(QString, password);
    QFETCH(QString, buttonText);
    start();
    // User 5 has a valid level and a plain password; users 6 to 8 share that password but carry
    // levels that are not a number, below 0 or above 3.
    QCOMPARE(db->exec("INSERT INTO user VALUES (5, 'Иван', '2', 'старый'), (6, 'Пётр', 'x', 'старый'), "
                      "(7, 'Олег', '-1', 'старый'), (8, 'Анна', '9', 'старый')"),
             0);
    if (password == QLatin1String("<stored>"))
        password = passwordOf(key);
    // The spy is attached before the login so exactly the signals of this login are counted.
    QSignalSpy loggedIn(button.get(), &AccessLevel::userLoggedIn);
    const QString warning = login(key, password);
    auto *dialog = topLevel<LoginDialog>();
    if (!buttonText.isEmpty()) {
        QCOMPARE(warning, QString());
        QCOMPARE(button->text(), buttonText);
        QCOMPARE(AccessLevel::GetUserId(), QString::number(key));
        QCOMPARE(loggedIn.count(), 1);
        // The signal's first argument is true for a login and false for a logout.
        QCOMPARE(loggedIn.first().first().toBool(), true);
        QVERIFY(dialog->isHidden());
        // The next refresh of the list shows the logged-in user as its choice.
        openLogin();
        // Reopening the dialog refreshes the list, which now preselects the logged-in user.
        QCOMPARE(part<QComboBox>(dialog, "usersList")->currentData().toString(), QString::number(key));
    } else {
        // Without a chosen user nothing happens; otherwise the entry is refused.
        QCOMPARE(warning, key == 0 ? QString() : QStringLiteral("ошибка ввода пароля"));
        QCOMPARE(button->text(), NotLoggedIn);
        QCOMPARE(AccessLevel::GetAccessLevel(), AccessLevel::ACCESS_DENY);
        QCOMPARE(loggedIn.count(), 0);
        QVERIFY(dialog->isVisible());
        // A refused password is wiped from the field; with no user chosen nothing was typed, so it
        // is not checked.
        QVERIFY(part<LineEditEmbedded>(dialog, "password")->text().isEmpty() || key == 0);
    }
}

void AccessLevelTest::logout_data()
{
    QTest::addColumn<int>("logoutLevel");
    QTest::addColumn<QString>("buttonText");
    // With the denied logout level the text goes back to nobody logged in; with the operator level
    // the empty name is followed by the operator level name.
    QTest::newRow("nobody") << int(AccessLevel::ACCESS_DENY) << NotLoggedIn;
    QTest::newRow("operator level") << int(AccessLevel::ACCESS_OPERATOR) << QStringLiteral(" (оператор)");
}

void AccessLevelTest::logout()
{
    QFETCH(int, logoutLevel);
    QFETCH(QString, buttonText);
    // Set before start() because it is class-wide and read when logging out.
    AccessLevel::SetLogoutAccessLevel(AccessLevelTypes(logoutLevel));
    start();
    // The technologist logs in first so that there is someone to log out.
    QCOMPARE(login(3, DefaultPassword), QString());
    QSignalSpy loggedIn(button.get(), &AccessLevel::userLoggedIn);
    openLogin();
    auto *dialog = topLevel<LoginDialog>();
    QVERIFY(part<QPushButton>(dialog, "logoutButton")->isEnabled());
    click(dialog, "logoutButton");
    QVERIFY(dialog->isHidden());
    QCOMPARE(button->text(), buttonText);
    // After logout the class-wide level equals the configured logout level and the user id is
    // empty.
    QCOMPARE(int(AccessLevel::GetAccessLevel()), logoutLevel);
    QVERIFY(AccessLevel::GetUserId().isEmpty());
    QCOMPARE(loggedIn.count(), 1);
    QCOMPARE(loggedIn.first().first().toBool(), false);
    openLogin();
    // The reopened list has no user chosen, since nobody is logged in.
    QCOMPARE(part<QComboBox>(dialog, "usersList")->currentIndex(), -1);
}

void AccessLevelTest::loginListAndButtons_data()
{
    // Manage is enabled for levels 0 to 2 and disabled for the operator and for nobody; logout
    // needs someone logged in.
    QTest::addColumn<int>("key"); // 0: nobody logged in
    QTest::addColumn<bool>("logout");
    QTest::addColumn<bool>("manage");
    QTest::newRow("nobody") << 0 << false << false;
    QTest::newRow("engineer") << 1 << true << true;
    QTest::newRow("adjuster") << 2 << true << true;
    QTest::newRow("technologist") << 3 << true << true;
    QTest::newRow("operator") << 4 << true << false;
}

void AccessLevelTest::loginListAndButtons()
{
    QFETCH(int, key);
    QFETCH(bool, logout);
    QFETCH(bool, manage);
    start();
    if (key != 0)
        QCOMPARE(login(key, DefaultPassword), QString());
    openLogin();
    auto *dialog = topLevel<LoginDialog>();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("пользователь"));
    auto *names = part<QComboBox>(dialog, "usersList");
    QStringList shown;
    for (int i = 0; i < names->count(); ++i)
        shown << names->itemText(i);
    QCOMPARE(shown, (QStringList{QStringLiteral("инженер (инженер)"), QStringLiteral("наладчик 1 (наладчик)"),
                                 QStringLiteral("технолог 1 (технолог)"),
                                 QStringLiteral("оператор 1 (оператор)")}));
    // The list is in key order, so user `key` sits at index key-1, and nobody gives -1.
    QCOMPARE(names->currentIndex(), key - 1);
    QCOMPARE(part<QPushButton>(dialog, "logoutButton")->isEnabled(), logout);
    QCOMPARE(part<QPushButton>(dialog, "manageButton")->isEnabled(), manage);
    // In the simple root login no challenge number is shown.
    QVERIFY(part<LineEditEmbedded>(dialog, "generator")->isHidden());
}

void AccessLevelTest::deniedUserChangeShowsWarning()
{
    start();
    // With user change denied, a click shows a warning instead of the dialog; allowed again at the
    // end, although init() would also reset it.
    AccessLevel::DenyUserChange();
    ModalAnswer warning(QStringLiteral("Ok"));
    QTest::mouseClick(button.get(), Qt::LeftButton);
    QCOMPARE(warning.boxText, QStringLiteral("смена пользователя запрещена"));
    QVERIFY(topLevel<LoginDialog>()->isHidden());
    AccessLevel::AllowUserChange();
}

void AccessLevelTest::masterPassword_data()
{
    QTest::addColumn<bool>("enabled");
    // "<default>" leaves the setting unwritten, an empty string writes an empty setting, and
    // "<stored>" writes the stored form of 4242.
    QTest::addColumn<QString>("setting"); // "<default>": not set; "<stored>": stored form of 4242
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    const QString def = QStringLiteral("<default>");
    const QString builtIn = QStringLiteral("qpzm71vbn28xcrt39h");
    // The built-in value opens nothing while the master password is switched off.
    QTest::newRow("off, as nothing switches it on") << false << def << builtIn << false;
    QTest::newRow("built-in default") << true << def << builtIn << true;
    // A value the named login does not take as its master password even when enabled.
    QTest::newRow("simple login's master") << true << def << QStringLiteral("3958") << false;
    // An empty setting turns the built-in value off as well, and an empty entry never passes.
    QTest::newRow("empty setting") << true << QString() << builtIn << false;
    QTest::newRow("empty setting, empty entry") << true << QString() << QString() << false;
    QTest::newRow("site's own") << true << QStringLiteral("1111") << QStringLiteral("1111") << true;
    // Once a site sets its own value, the built-in one no longer opens.
    QTest::newRow("old one after a change") << true << QStringLiteral("1111") << builtIn << false;
    // The setting may hold a stored form; the clear value typed in is checked against it.
    QTest::newRow("kept in stored form") << true << QStringLiteral("<stored>") << QStringLiteral("4242") << true;
}

void AccessLevelTest::masterPassword()
{
    QFETCH(bool, enabled);
    QFETCH(QString, setting);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    // The stored form is made here because it is salted and cannot be written into the data table
    // as a fixed string.
    if (setting == QLatin1String("<stored>"))
        setting = storedPassword::make(QStringLiteral("4242"));
    if (setting != QLatin1String("<default>"))
        QVERIFY(platform::setSettingText(passwordSettings::NamedMasterPasswordKey, setting));
    start();
    // Switched after start() since the switch is class-wide and read at login time.
    AccessLevel::SetMasterPasswordEnabled(enabled);
    // Tried for the engineer and the technologist; a refusal leaves the dialog open, so it is
    // closed before the next login clicks the button again.
    for (int key : {1, 3}) {
        const QString warning = login(key, password);
        QCOMPARE(warning.isEmpty(), opens);
        QCOMPARE(AccessLevel::GetUserId(), opens ? QString::number(key) : QString());
        if (!opens)
            click(topLevel<LoginDialog>(), "closeButton");
    }
    // No chosen user opens with nothing, not even the master password.
    QCOMPARE(db->exec("DELETE FROM user"), 0);
    // The user id before the attempt, which must not change.
    const QString before = AccessLevel::GetUserId();
    openLogin();
    // An empty row would type nothing, so a single character stands in to press enter with some
    // entry.
    typeOnKeyboard(part<LineEditEmbedded>(topLevel<LoginDialog>(), "password"), password.isEmpty() ? QStringLiteral("x") : password);
    ModalAnswer none(QStringLiteral("Ok"));
    click(topLevel<LoginDialog>(), "enterButton");
    // With no user chosen no box appears at all, not even a warning.
    QVERIFY(!none.answered);
    QCOMPARE(AccessLevel::GetUserId(), before);
}

void AccessLevelTest::challengeLoginOfTheHighestLevel_data()
{
    // Mode 0 is the simple root login, 1 the extended one with a challenge number.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("answer"); // "<derived>": the right answer
    QTest::addColumn<bool>("accepted");
    QTest::newRow("stored password without the challenge") << 0 << DefaultPassword << true;
    QTest::newRow("right answer") << 1 << QStringLiteral("<derived>") << true;
    QTest::newRow("stored password is not the answer") << 1 << DefaultPassword << false;
    // The answer is compared as text, so a leading zero makes it wrong.
    QTest::newRow("leading zero") << 1 << QStringLiteral("0<derived>") << false;
}

void AccessLevelTest::challengeLoginOfTheHighestLevel()
{
    QFETCH(int, mode);
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    start();
    // Applied after start() because the mode is class-wide and read when the dialog refreshes.
    AccessLevel::SetRootLoginMode(RootLoginModeTypes(mode));
    openLogin();
    auto *dialog = topLevel<LoginDialog>();
    auto *names = part<QComboBox>(dialog, "usersList");
    // Choosing the level-0 user shows the challenge number in extended mode and creates the
    // challenge file.
    names->setCurrentIndex(names->findData(QStringLiteral("1")));
    auto *generator = part<LineEditEmbedded>(dialog, "generator");
    QCOMPARE(generator->isVisible(), mode == 1);
    QCOMPARE(QFile::exists(challengeFile()), mode == 1);
    if (mode == 1) {
        const QString number = generator->text();
        // Switching to another user hides the number, and switching back shows the same number
        // rather than a new one.
        names->setCurrentIndex(names->findData(QStringLiteral("2"))); // the adjuster has none
        QVERIFY(generator->isHidden());
        names->setCurrentIndex(names->findData(QStringLiteral("1")));
        QCOMPARE(generator->text(), number); // the number stays until it is used
        // The right answer is derived from the shown number by the dialog's own function.
        answer.replace(QLatin1String("<derived>"), LoginDialog::DeriveRootPassword(number));
    }
    typeOnKeyboard(part<LineEditEmbedded>(dialog, "password"), answer);
    ModalAnswer warning(QStringLiteral("Ok"));
    click(dialog, "enterButton");
    // A box appears only on refusal.
    QCOMPARE(warning.answered, !accepted);
    QCOMPARE(AccessLevel::GetAccessLevel(), accepted ? AccessLevel::ACCESS_ROOT : AccessLevel::ACCESS_DENY);
    // An accepted answer removes the challenge file; a refused one keeps it for the next try.
    if (mode == 1)
        QCOMPARE(QFile::exists(challengeFile()), !accepted);
}

void AccessLevelTest::threeWrongChallengeAnswersCloseTheDialog()
{
    start();
    AccessLevel::SetRootLoginMode(AccessLevel::EXTENDED_ROOT_LOGIN);
    openLogin();
    auto *dialog = topLevel<LoginDialog>();
    auto *names = part<QComboBox>(dialog, "usersList");
    // The count of failures lives as long as the program: a right answer starts it anew.
    names->setCurrentIndex(names->findData(QStringLiteral("1")));
    // The first, correct answer resets the failure count carried over from any earlier run in this
    // process.
    const QString answer = LoginDialog::DeriveRootPassword(part<LineEditEmbedded>(dialog, "generator")->text());
    QCOMPARE(login(1, answer), QString());
    click(topLevel<LoginDialog>(), "closeButton");
    // Back to nobody so the level-0 user can be chosen again with a new challenge.
    setLogin(QString(), AccessLevel::ACCESS_DENY);
    openLogin();
    names->setCurrentIndex(names->findData(QStringLiteral("1")));
    // Enter with an empty password three times: each try warns while the file stays, and the third
    // closes the dialog.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QVERIFY(dialog->isVisible());
        QVERIFY(QFile::exists(challengeFile()));
        ModalAnswer warning(QStringLiteral("Ok"));
        click(dialog, "enterButton");
        QCOMPARE(warning.boxText, QStringLiteral("ошибка ввода пароля"));
    }
    QVERIFY(dialog->isHidden());
    // Giving up the challenge removes its file, and nobody is logged in.
    QVERIFY(!QFile::exists(challengeFile()));
    QCOMPARE(AccessLevel::GetAccessLevel(), AccessLevel::ACCESS_DENY);
}

void AccessLevelTest::userAddedThroughTheDialogs()
{
    start();
    auto *list = openList();
    QVERIFY(list);
    auto *table = part<QTableWidget>(list, "userTable");
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Логин"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Доступ"));
    // The key column is hidden; the level id rides along as user data on the level cell.
    QVERIFY(table->isColumnHidden(2));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("наладчик 1"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("наладчик"));
    QCOMPARE(table->item(1, 1)->data(Qt::UserRole).toString(), QStringLiteral("1"));

    // The list hides while the editor is open.
    click(list, "addButton");
    QVERIFY(list->isHidden());
    auto *editor = topLevel<EditUserDialog>();
    QVERIFY(editor->isVisible());
    auto *levels = part<QComboBox>(editor, "accessLevel");
    // Only the three table levels are offered for a new user, the level-0 user's level not among
    // them, and none is preselected.
    QCOMPARE(levels->count(), 3);
    QCOMPARE(levels->currentIndex(), -1);
    QCOMPARE(levels->itemText(0), QStringLiteral("наладчик"));

    // Quotes and a semicolon are stored whole and change nothing else.
    const QString name = QStringLiteral("Мастер 'смены\";");
    const QString password = QStringLiteral("жд'\";7");
    QCOMPARE(fillEditor(name, 2, password, password), QString());
    QVERIFY(editor->isHidden());
    QVERIFY(list->isVisible());
    QCOMPARE(table->rowCount(), 5);
    // The new user gets key 5, the next after the four defaults.
    QCOMPARE(users().at(4), QStringLiteral("5|") + name + QStringLiteral("|2"));
    // The password is stored in a form that matches it, not as typed.
    QVERIFY(storedPassword::matches(password, passwordOf(5)));
    QCOMPARE(users().size(), 5);

    // Closing the list brings back the login dialog it came from.
    click(list, "closeButton");
    QVERIFY(list->isHidden());
    QVERIFY(topLevel<LoginDialog>()->isVisible());
    click(topLevel<LoginDialog>(), "closeButton");
    // The new user can log in at once with the password given in the editor.
    QCOMPARE(login(5, password), QString());
    QCOMPARE(button->text(), name + QStringLiteral(" (технолог)"));
}

void AccessLevelTest::userEditedThroughTheDialogs()
{
    start();
    auto *list = openList();
    QVERIFY(list);
    // Every other row as text, to show the edit touched only row 4.
    const QString otherRows = rows(QStringLiteral("SELECT * FROM user WHERE p_key <> 4")).join(u'\n');
    chooseRow(list, 4);
    click(list, "editButton");
    QVERIFY(list->isHidden());
    auto *editor = topLevel<EditUserDialog>();
    QVERIFY(editor->isVisible());
    // The editor opens with the current name and level and an empty password field.
    QCOMPARE(part<LineEditEmbedded>(editor, "firstName")->text(), QStringLiteral("оператор 1"));
    QCOMPARE(part<QComboBox>(editor, "accessLevel")->currentText(), QStringLiteral("оператор"));
    QVERIFY(part<LineEditEmbedded>(editor, "passwordFirst")->text().isEmpty());

    const QString password = QStringLiteral("Новый1");
    QCOMPARE(fillEditor(QStringLiteral("Ольга"), 2, password, password), QString());
    QVERIFY(editor->isHidden());
    QVERIFY(list->isVisible());
    // Name and level changed together; the new password matches the stored form.
    QCOMPARE(users().at(3), QStringLiteral("4|Ольга|2"));
    QVERIFY(storedPassword::matches(password, passwordOf(4)));
    QCOMPARE(rows(QStringLiteral("SELECT * FROM user WHERE p_key <> 4")).join(u'\n'), otherRows);

    // Closing the editor stores nothing and brings the list back.
    chooseRow(list, 4);
    click(list, "editButton");
    // A typed but unsaved password must not reach the file.
    typeOnKeyboard(part<LineEditEmbedded>(editor, "passwordFirst"), QStringLiteral("1"));
    click(editor, "closeButton");
    QVERIFY(editor->isHidden());
    QVERIFY(list->isVisible());
    QVERIFY(storedPassword::matches(password, passwordOf(4)));
}

void AccessLevelTest::userDeletedThroughTheDialogs_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    // The answer given to the delete question; only the yes answer deletes.
    QTest::newRow("yes") << QStringLiteral("Да") << true;
    QTest::newRow("no") << QStringLiteral("Нет") << false;
}

void AccessLevelTest::userDeletedThroughTheDialogs()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    start();
    auto *list = openList();
    QVERIFY(list);
    chooseRow(list, 3);
    // Made before the click because the question is modal.
    ModalAnswer question(answer);
    click(list, "deleteButton");
    QCOMPARE(question.boxText, QStringLiteral("удалить запись"));
    QCOMPARE(users().size(), deleted ? 3 : 4);
    QCOMPARE(users().join(u',').contains(QStringLiteral("технолог 1")), !deleted);
    QCOMPARE(part<QTableWidget>(list, "userTable")->rowCount(), deleted ? 3 : 4);
    // Either way the list is refreshed and nothing is chosen.
    ModalAnswer warning(QStringLiteral("Ok"));
    click(list, "deleteButton");
    QCOMPARE(warning.boxText, QStringLiteral("выберите запись для удаления"));
}

void AccessLevelTest::listWarnings_data()
{
    // Key 0 leaves no row chosen; mode is set after the list is open, as the check runs on the
    // button click.
    QTest::addColumn<int>("key"); // 0: no row chosen
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("warning");
    QTest::newRow("edit, nothing chosen") << 0 << 0 << QStringLiteral("editButton")
                                          << QStringLiteral("выберите запись для редактирования");
    QTest::newRow("delete, nothing chosen") << 0 << 0 << QStringLiteral("deleteButton")
                                            << QStringLiteral("выберите запись для удаления");
    // The level-0 user cannot be deleted, and in the challenge mode it cannot be edited either.
    QTest::newRow("delete the highest level") << 1 << 0 << QStringLiteral("deleteButton") << CannotDoIt;
    QTest::newRow("edit the highest level, challenge") << 1 << 1 << QStringLiteral("editButton") << CannotDoIt;
}

void AccessLevelTest::listWarnings()
{
    QFETCH(int, key);
    QFETCH(int, mode);
    QFETCH(QString, buttonName);
    QFETCH(QString, warning);
    start();
    auto *list = openList();
    QVERIFY(list);
    AccessLevel::SetRootLoginMode(RootLoginModeTypes(mode));
    if (key != 0)
        chooseRow(list, key);
    const QStringList before = users();
    ModalAnswer box(QStringLiteral("Ok"));
    // The button name is passed to the click helper as a Latin-1 C string.
    click(list, buttonName.toLatin1().constData());
    QCOMPARE(box.boxText, warning);
    QVERIFY(list->isVisible());
    // No editor opens for a refused operation, and the rows stay as before.
    QVERIFY(topLevel<EditUserDialog>()->isHidden());
    QCOMPARE(users(), before);
}

void AccessLevelTest::editorWarnings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("warning");
    // Every field must be filled, and the two passwords must match.
    const QString fill = QStringLiteral("заполните все поля");
    QTest::newRow("no name") << QString() << 3 << QStringLiteral("12") << QStringLiteral("12") << fill;
    QTest::newRow("no level") << QStringLiteral("Анна") << -1 << QStringLiteral("12") << QStringLiteral("12") << fill;
    QTest::newRow("no password") << QStringLiteral("Анна") << 3 << QString() << QString() << fill;
    QTest::newRow("no confirmation") << QStringLiteral("Анна") << 3 << QStringLiteral("12") << QString() << fill;
    QTest::newRow("different") << QStringLiteral("Анна") << 3 << QStringLiteral("12") << QStringLiteral("13")
                               << QStringLiteral("пароли не совподают");
}

void AccessLevelTest::editorWarnings()
{
    QFETCH(QString, name);
    QFETCH(int, level);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, warning);
    start();
    auto *list = openList();
    QVERIFY(list);
    click(list, "addButton");
    auto *editor = topLevel<EditUserDialog>();
    // An empty name is passed as null so the editor's name field is left empty, not typed into.
    QCOMPARE(fillEditor(name.isEmpty() ? QString() : name, level, password, confirmation), warning);
    // The editor stays with its fields; nothing is stored.
    QVERIFY(editor->isVisible());
    // After a warning the editor keeps what was typed, so the user can correct it.
    QCOMPARE(part<LineEditEmbedded>(editor, "passwordSecond")->text(), confirmation);
    QCOMPARE(users().size(), 4);
}

// In the plain root login the highest user can be edited, and keeps its level: the
// editor offers only that level.
void AccessLevelTest::highestUserKeepsItsLevelWhenEdited()
{
    start();
    auto *list = openList();
    QVERIFY(list);
    chooseRow(list, 1);
    click(list, "editButton");
    auto *editor = topLevel<EditUserDialog>();
    QVERIFY(editor->isVisible());
    auto *levels = part<QComboBox>(editor, "accessLevel");
    // Only the user's own level is offered, so saving cannot move it.
    QCOMPARE(levels->count(), 1);
    QCOMPARE(levels->currentText(), QStringLiteral("инженер"));
    // Null name and level -1 keep the current name and level; only the password changes.
    QCOMPARE(fillEditor(QString(), -1, QStringLiteral("root2"), QStringLiteral("root2")), QString());
    // Name and level unchanged, and the new password matches the stored form.
    QCOMPARE(users().at(0), QStringLiteral("1|инженер|0"));
    QVERIFY(storedPassword::matches(QStringLiteral("root2"), passwordOf(1)));
}

// Who may do what to whom. The list is filled at the engineer's level; then the level
// of the one who acts is set, so that each check is seen where the operation runs.
// `via` says how the editor opens: through the list's button, or directly.
void AccessLevelTest::rights_data()
{
    // The rows expect levels 0 to 2 to act only on users at their own level or below it in rank
    // and to give no higher level, and the operator and nobody to do nothing.
    QTest::addColumn<int>("actor");
    QTest::addColumn<QString>("operation"); // add, edit, delete
    QTest::addColumn<QString>("via");       // list, editor
    QTest::addColumn<int>("target");        // key of the user edited or deleted
    QTest::addColumn<int>("newLevel");      // level given by add or edit
    QTest::addColumn<bool>("allowed");
    const QString list = QStringLiteral("list");
    const QString editor = QStringLiteral("editor");
    const QString add = QStringLiteral("add");
    const QString edit = QStringLiteral("edit");
    const QString del = QStringLiteral("delete");
    // Keys of the default users: 1 engineer (0), 2 adjuster (1), 3 technologist (2), 4 operator (3).
    QTest::newRow("engineer adds an adjuster") << 0 << add << list << 0 << 1 << true;
    QTest::newRow("adjuster adds an adjuster") << 1 << add << list << 0 << 1 << true;
    QTest::newRow("technologist adds an operator") << 2 << add << list << 0 << 3 << true;
    QTest::newRow("technologist adds a technologist") << 2 << add << list << 0 << 2 << true;
    QTest::newRow("technologist adds an adjuster") << 2 << add << list << 0 << 1 << false;
    QTest::newRow("operator adds an operator") << 3 << add << list << 0 << 3 << false;
    QTest::newRow("operator adds, editor opened directly") << 3 << add << editor << 0 << 3 << false;
    QTest::newRow("nobody adds, editor opened directly") << 4 << add << editor << 0 << 3 << false;
    QTest::newRow("adjuster edits a technologist") << 1 << edit << list << 3 << 2 << true;
    QTest::newRow("technologist edits itself") << 2 << edit << list << 3 << 2 << true;
    QTest::newRow("technologist edits an operator") << 2 << edit << list << 4 << 3 << true;
    QTest::newRow("technologist raises an operator to adjuster") << 2 << edit << list << 4 << 1 << false;
    QTest::newRow("technologist edits an adjuster") << 2 << edit << list << 2 << 2 << false;
    QTest::newRow("technologist edits an adjuster, editor opened directly")
        << 2 << edit << editor << 2 << 2 << false;
    QTest::newRow("operator edits an operator") << 3 << edit << list << 4 << 3 << false;
    QTest::newRow("operator edits itself, editor opened directly") << 3 << edit << editor << 4 << 3 << false;
    QTest::newRow("adjuster deletes a technologist") << 1 << del << list << 3 << 0 << true;
    QTest::newRow("technologist deletes an operator") << 2 << del << list << 4 << 0 << true;
    QTest::newRow("technologist deletes an adjuster") << 2 << del << list << 2 << 0 << false;
    QTest::newRow("operator deletes an operator") << 3 << del << list << 4 << 0 << false;
}

void AccessLevelTest::rights()
{
    QFETCH(int, actor);
    QFETCH(QString, operation);
    QFETCH(QString, via);
    QFETCH(int, target);
    QFETCH(int, newLevel);
    QFETCH(bool, allowed);
    start();
    auto *list = openList();
    QVERIFY(list);
    if (target != 0)
        chooseRow(list, target);
    // Default user keys are level plus one, so actor 2 poses as key "3"; actor 4, nobody, gets an
    // empty id.
    setLogin(actor < AccessLevel::ACCESS_DENY ? QString::number(actor + 1) : QString(), AccessLevelTypes(actor));
    const QStringList before = users();
    auto *editor = topLevel<EditUserDialog>();
    const QString password = QStringLiteral("pw9");

    QString warning;
    if (operation == QLatin1String("delete")) {
        ModalAnswer box(QStringLiteral("Да"));
        click(list, "deleteButton");
        // Reaching the delete question means the rights check passed; any other box text is taken
        // as the refusal.
        warning = box.boxText == QStringLiteral("удалить запись") ? QString() : box.boxText;
    } else {
        if (via == QLatin1String("editor")) {
            // Opens the editor as the list would, with the target's key and level from the
            // snapshot: the row "3|технолог 1|2" gives level "2"; target 0 opens it for a new
            // user.
            list->hide();
            editor->ShowEditUserDialog(target ? QString::number(target) : QString(),
                                       target ? before.at(target - 1).section(u'|', 2) : QString());
        } else {
            ModalAnswer box(QStringLiteral("Ok"));
            click(list, operation == QLatin1String("add") ? "addButton" : "editButton");
            warning = box.boxText;
        }
        // The editor is filled only when the list raised no warning; a refusal at save time comes
        // back from fillEditor.
        if (warning.isEmpty()) {
            QVERIFY(editor->isVisible());
            warning = fillEditor(QStringLiteral("Новый"), newLevel, password, password);
        }
    }

    if (allowed) {
        QCOMPARE(warning, QString());
        QVERIFY(editor->isHidden());
        QVERIFY(list->isVisible());
        QStringList expected = before;
        // Rows are in key order, so the target of key k is at index k-1; an added user gets key 5.
        if (operation == QLatin1String("add"))
            expected << QStringLiteral("5|Новый|%1").arg(newLevel);
        else if (operation == QLatin1String("edit"))
            expected[target - 1] = QStringLiteral("%1|Новый|%2").arg(target).arg(newLevel);
        else
            expected.removeAt(target - 1);
        QCOMPARE(users(), expected);
    } else {
        QCOMPARE(warning, CannotDoIt);
        QCOMPARE(users(), before);
        // A refused edit or delete leaves the target's default password in place.
        if (operation != QLatin1String("add"))
            QVERIFY(storedPassword::matches(DefaultPassword, passwordOf(target)));
    }
}

// The list shows no user to a level that may not manage them, and the login dialog
// does not lead there.
void AccessLevelTest::userListNeedsTheRight()
{
    start();
    QCOMPARE(login(4, DefaultPassword), QString());
    openLogin();
    auto *dialog = topLevel<LoginDialog>();
    QVERIFY(!part<QPushButton>(dialog, "manageButton")->isEnabled());
    // A disabled button ignores mouse clicks, so its clicked signal is raised directly to show the
    // list is still not reached.
    QMetaObject::invokeMethod(part<QPushButton>(dialog, "manageButton"), "clicked");
    auto *list = topLevel<ManageUserDialog>();
    QVERIFY(list->isHidden());
    QVERIFY(dialog->isVisible());
    // Shown by hand, the list holds no rows for the operator.
    list->show();
    QCOMPARE(part<QTableWidget>(list, "userTable")->rowCount(), 0);
}

// A user whose row went after the list was filled has nothing to edit: the editor
// stays closed, reads no missing cell, and the list comes back without the row.
void AccessLevelTest::vanishedUserOpensNoEditor()
{
    start();
    auto *list = openList();
    QVERIFY(list);
    chooseRow(list, 3);
    // Deleted behind the list, which still shows the row as chosen.
    QCOMPARE(db->exec("DELETE FROM user WHERE p_key = 3"), 0);
    StderrCapture err;
    click(list, "editButton");
    // The editor reports the missing key instead of opening.
    QVERIFY(err.text().contains(QStringLiteral("\n EditUserDialog::ShowEditUserDialog no user with key 3")));
    QVERIFY(topLevel<EditUserDialog>()->isHidden());
    QVERIFY(list->isVisible());
    // The list is refilled without the deleted row.
    QCOMPARE(part<QTableWidget>(list, "userTable")->rowCount(), 3);
}

// SQLite gives a new row the key of a deleted highest row. The logged-in user's key is
// forgotten when its row is deleted, so a user added next with that key does not
// appear as the logged-in one.
void AccessLevelTest::deletedUsersKeyIsNotTakenForAnotherUser()
{
    start();
    auto *list = openList();
    QVERIFY(list);
    click(list, "addButton");
    // The new user gets key 5 and then logs in.
    QCOMPARE(fillEditor(QStringLiteral("Мастер"), 2, QStringLiteral("m1"), QStringLiteral("m1")), QString());
    click(list, "closeButton");
    click(topLevel<LoginDialog>(), "closeButton");
    QCOMPARE(login(5, QStringLiteral("m1")), QString());
    QCOMPARE(button->text(), QStringLiteral("Мастер (технолог)"));

    openLogin();
    // Manage reopens the same list object that was closed earlier.
    click(topLevel<LoginDialog>(), "manageButton");
    QVERIFY(list->isVisible());
    chooseRow(list, 5);
    ModalAnswer question(QStringLiteral("Да"));
    click(list, "deleteButton");
    QCOMPARE(users().size(), 4);
    // The level stays; the name part is empty.
    QCOMPARE(button->text(), QStringLiteral(" (технолог)"));
    QVERIFY(AccessLevel::GetUserId().isEmpty());
    QCOMPARE(AccessLevel::GetAccessLevel(), AccessLevel::ACCESS_TECHNOLOGIST);

    click(list, "addButton");
    QCOMPARE(fillEditor(QStringLiteral("Другой"), 3, QStringLiteral("d1"), QStringLiteral("d1")), QString());
    QCOMPARE(users().last(), QStringLiteral("5|Другой|3"));
    // Refreshing must not pick up the new user of key 5 as the logged-in one.
    button->RefreshLoginResult();
    QCOMPARE(button->text(), QStringLiteral(" (технолог)"));
    click(list, "closeButton");
    // The login dialog's list has no chosen user either.
    QCOMPARE(part<QComboBox>(topLevel<LoginDialog>(), "usersList")->currentIndex(), -1);
}

// Passwords typed on the keyboard reach neither the file nor standard error in clear
// text, also when a statement fails.
void AccessLevelTest::passwordsNeverInClearText()
{
    // Non-ASCII letters, a semicolon and quotes, so any path that pasted values into SQL text or
    // printed them would show them.
    const QString added = QStringLiteral("Тайна42");
    const QString changed = QStringLiteral("Zx9;'\"q");
    // Started before start() so every diagnostic of the run is caught.
    StderrCapture err;
    start();
    auto *list = openList();
    QVERIFY(list);
    click(list, "addButton");
    QCOMPARE(fillEditor(QStringLiteral("Вера"), 3, added, added), QString());
    chooseRow(list, 5);
    click(list, "editButton");
    // A null name keeps the name given above; only the password changes.
    QCOMPARE(fillEditor(QString(), 3, changed, changed), QString());
    // A refused write reports its failure, without the values.
    QCOMPARE(db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON user BEGIN SELECT RAISE(ABORT, 'refused'); END;"), 0);
    chooseRow(list, 5);
    click(list, "editButton");
    // The refused save raises no box and leaves the editor open; the old password must stay in
    // force.
    QCOMPARE(fillEditor(QString(), 3, added, added), QString());
    QVERIFY(topLevel<EditUserDialog>()->isVisible());
    click(topLevel<EditUserDialog>(), "closeButton");
    click(list, "closeButton");
    click(topLevel<LoginDialog>(), "closeButton");
    // A wrong password warns and leaves the dialog open, hence the close.
    QCOMPARE(login(5, QStringLiteral("wrong")), QStringLiteral("ошибка ввода пароля"));
    click(topLevel<LoginDialog>(), "closeButton");
    // The password set before the trigger still logs in, so the refused save stored nothing.
    QCOMPARE(login(5, changed), QString());
    // Closes the button and connection before the file and diagnostics are examined.
    stop();

    const QString diagnostics = err.text();
    QVERIFY(diagnostics.contains(QStringLiteral("\n EditUserDialog::SaveUser db error = refused")));
    QByteArray bytes = fileBytes();
    // The settings file is included when it can be read, since the shared default password lives
    // there in stored form.
    QFile settings(platform::settingsFilePath());
    if (settings.open(QIODevice::ReadOnly))
        bytes += settings.readAll();
    // Guards against a vacuous pass when nothing could be read.
    QVERIFY(!bytes.isEmpty());
    // The built-in default is checked too, since every default user starts with it.
    for (const QString &password : {added, changed, DefaultPassword}) {
        QVERIFY2(!bytes.contains(password.toUtf8()), qPrintable(password));
        QVERIFY2(!diagnostics.contains(password), qPrintable(password));
    }
    // The stored form of user 5 is tagged like every stored password.
    QVERIFY(storedPassword::isTagged(passwordOf(5)));
}

// Creates the application and runs every private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AccessLevelTest)
#include "tst_accesslevel.moc"
