// The recipe files on real disk under a fresh data prefix: the folder on D: or else C:,
// the one name check, descriptions through bound values, and "lastreceipt.dat".
#include "drivemap.h"
#include "filefaults.h"
#include "recipestore.h"
#include "sqlitedb.h"
#include "testprefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QtTest>

#include <memory>

// Tests of recipestore against a real folder inside a TestPrefix that init makes anew before every
// test function and every data row, so no test sees another's files.
class TestRecipeStore : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and data row: it makes the prefix, calls
    // platform::ensureSystemDrive, then settles the recipe folder and keeps its host path in
    // `folder` for the tests to use.
    void init();
    void cleanup();

    void folder_onDriveDWhereItExistsElseC();
    void nameCheck_refusesWhatCannotNameARecipeFile_data();
    void nameCheck_refusesWhatCannotNameARecipeFile();
    void filePath_staysInTheFolder();
    void create_storesTheDescriptionUnchanged_data();
    void create_storesTheDescriptionUnchanged();
    void create_failureLeavesNoFile();
    void readDescription_missingFileOrTableShowsThePlaceholderAndCreatesNothing();
    void writeDescription_boundAndReportsFailure();
    void lastName_windows1251WithoutLineEnd();
    void lastName_onlyASafeNameOfAListedRecipe_data();
    void lastName_onlyASafeNameOfAListedRecipe();
    void list_dbFilesWithoutExtensionSorted();

private:
    // Owned through a pointer so that cleanup can drop it, and the data prefix with it, after each
    // test.
    std::unique_ptr<TestPrefix> prefix;
    // Host directory of the settled recipe folder, as returned by recipestore::hostFolder.
    QString folder;
};

void TestRecipeStore::init()
{
    prefix = std::make_unique<TestPrefix>();
    QVERIFY(prefix->isValid());
    platform::ensureSystemDrive();
    folder = recipestore::hostFolder(recipestore::settleFolder());
    QVERIFY(QFileInfo(folder).isDir());
}

void TestRecipeStore::cleanup()
{
    // Ending the prefix here means recipe files, drive D: and lastreceipt.dat never carry over
    // into the next test.
    prefix.reset();
}

// With only the system drive, settleFolder picks C:; once a "d:" entry exists under the dos
// devices folder it picks D: and makes its "programs" folder there.
void TestRecipeStore::folder_onDriveDWhereItExistsElseC()
{
    QCOMPARE(recipestore::settleFolder(), QStringLiteral("C://programs//"));
    // Making the "d:" directory is what makes drive D: exist for the store.
    QVERIFY(QDir().mkpath(platform::dosDevicesDir() + QStringLiteral("/d:")));
    QCOMPARE(recipestore::settleFolder(), QStringLiteral("D://programs//"));
    // settleFolder made the folder on D:, not just named it.
    QVERIFY(QFileInfo(platform::dosDevicesDir() + QStringLiteral("/d:/programs")).isDir());
    // A second run gives the same folder.
    QCOMPARE(recipestore::settleFolder(), QStringLiteral("D://programs//"));
}

// Each row pairs a name with whether it is refused: every forbidden character, blank and control
// characters, the two dot names, and the byte-length limit for two-byte and one-byte letters.
void TestRecipeStore::nameCheck_refusesWhatCannotNameARecipeFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    // Nine forbidden characters; each row puts one between two Cyrillic letters, so it is neither
    // first nor last in the name.
    const QString forbidden = QStringLiteral("\\/:*?<>|\"");
    for (const QChar c : forbidden)
        QTest::addRow("contains %s", qPrintable(QString(c))) << (QStringLiteral("а") + c + QStringLiteral("б")) << true;
    QTest::newRow("empty") << QString() << true;
    // A name made only of blanks is refused, while "leading blank" below shows that a blank beside
    // other text is kept.
    QTest::newRow("blanks") << QStringLiteral("   ") << true;
    QTest::newRow("tab") << QStringLiteral("\t") << true;
    QTest::newRow("line feed inside") << QStringLiteral("а\nб") << true;
    QTest::newRow("escape inside") << QStringLiteral("а\x1b б") << true;
    QTest::newRow("dot") << QStringLiteral(".") << true;
    QTest::newRow("dot dot") << QStringLiteral("..") << true;
    // 255 bytes less ".db-journal" is 244 bytes: 122 Cyrillic letters of two bytes.
    QTest::newRow("Cyrillic at the limit") << QString(122, QChar(0x0436)) << false;
    // One letter more makes 246 bytes, so the journal name would reach 257 bytes and the name is
    // refused.
    QTest::newRow("Cyrillic over the limit") << QString(123, QChar(0x0436)) << true;
    QTest::newRow("Latin at the limit") << QString(244, u'x') << false;
    // The Latin rows show that the limit counts bytes, not characters: 244 one-byte letters pass
    // and 245 do not.
    QTest::newRow("Latin over the limit") << QString(245, u'x') << true;
    QTest::newRow("plain") << QStringLiteral("рецепт 1") << false;
    QTest::newRow("the factory recipe") << QStringLiteral("заводские установки") << false;
    // Only the whole names "." and ".." are refused; dots inside a name are allowed.
    QTest::newRow("dots inside") << QStringLiteral("a..b") << false;
    QTest::newRow("leading blank") << QStringLiteral(" а") << false;
    // Characters that matter in SQL text are still allowed in a name.
    QTest::newRow("apostrophe and semicolon") << QStringLiteral("it's; ok") << false;
}

// nameRefusal and filePath must agree: a refused name gives a nonempty reason and an empty path,
// and an accepted name gives the reverse.
void TestRecipeStore::nameCheck_refusesWhatCannotNameARecipeFile()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    // nameRefusal returns a reason text, which is empty when the name is accepted.
    QCOMPARE(!recipestore::nameRefusal(name).isEmpty(), refused);
    QCOMPARE(recipestore::filePath(folder, name).isEmpty(), refused);
    if (!refused) {
        // A name that passes really makes a file, its journal included.
        const QString path = recipestore::filePath(folder, name);
        // create must succeed for every accepted name, the longest included, so the limit holds on
        // the real filesystem.
        QVERIFY(recipestore::create(path, QStringLiteral("описание")));
        // The file sits directly in the folder and not in any folder a name could reach.
        QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir(folder).absolutePath());
        // Removed again so that the next row starts clean, since create refuses a file that
        // already exists.
        QVERIFY(recipestore::remove(path));
    }
}

// filePath appends ".db" inside the folder, and returns empty for a name with a path part or for
// an empty folder.
void TestRecipeStore::filePath_staysInTheFolder()
{
    QCOMPARE(recipestore::filePath(folder, QStringLiteral("рецепт")), QDir(folder).filePath(QStringLiteral("рецепт.db")));
    QVERIFY(recipestore::filePath(folder, QStringLiteral("../рецепт")).isEmpty());
    QVERIFY(recipestore::filePath(QString(), QStringLiteral("рецепт")).isEmpty());
}

// Rows hold quotes, semicolons and SQL keywords, the placeholder text itself, an empty text and a
// line feed.
void TestRecipeStore::create_storesTheDescriptionUnchanged_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("quotes and semicolons") << QStringLiteral("a \"b\"; 'c'); DROP TABLE receiptdescription; --");
    // Storing the placeholder text itself must read back as that text.
    QTest::newRow("placeholder") << recipestore::placeholder();
    QTest::newRow("empty") << QString();
    QTest::newRow("two lines") << QStringLiteral("строка 1\nстрока 2");
}

void TestRecipeStore::create_storesTheDescriptionUnchanged()
{
    QFETCH(QString, description);
    // The same name in every row; the fresh prefix of each row means no such file exists yet.
    const QString path = recipestore::filePath(folder, QStringLiteral("рецепт"));
    QVERIFY(recipestore::create(path, description));
    QCOMPARE(recipestore::readDescription(path), description.isEmpty() ? description : description);
    // The file is opened directly to check that create wrote exactly one description row.
    SqliteQuery file(path.toUtf8().toStdString());
    // exec returns 0 on success and leaves the result in cells, so count(*) over one row gives
    // {"1"}.
    QCOMPARE(file.exec("SELECT count(*) FROM receiptdescription;"), 0);
    QCOMPARE(file.cells, std::vector<std::string>{"1"});
    // A file that exists already is not made again.
    QVERIFY(!recipestore::create(path, description));
    // A changed description goes in the same way.
    QVERIFY(recipestore::writeDescription(path, description + QStringLiteral("'; --")));
    QCOMPARE(recipestore::readDescription(path), description + QStringLiteral("'; --"));
}

// Checks that create removes the file it made when a later step fails.
void TestRecipeStore::create_failureLeavesNoFile()
{
    // A folder in place of the file's journal: the file opens, but no statement can
    // write, so the creation fails after the file was made.
    const QString path = recipestore::filePath(folder, QStringLiteral("сбой"));
    // mkpath makes a directory at the journal's name, with a subdirectory inside it.
    QVERIFY(QDir().mkpath(path + QStringLiteral("-journal/x")));
    QVERIFY(!recipestore::create(path, QStringLiteral("описание")));
    // After the failure the database file itself is gone too.
    QVERIFY(!QFileInfo::exists(path));
    // list does not show the failed recipe.
    QVERIFY(!recipestore::list(folder).contains(QStringLiteral("сбой")));
    // And where the folder is missing.
    QVERIFY(!recipestore::create(QDir(folder).filePath(QStringLiteral("нет/рецепт.db")), QString()));
}

// A missing file reads as the placeholder and is not made; a file without receiptdescription also
// reads as the placeholder, and writeDescription then fails rather than adding the table.
void TestRecipeStore::readDescription_missingFileOrTableShowsThePlaceholderAndCreatesNothing()
{
    const QString path = recipestore::filePath(folder, QStringLiteral("нет"));
    QCOMPARE(recipestore::readDescription(path), recipestore::placeholder());
    QVERIFY(!QFileInfo::exists(path));
    {
        // The scope closes this connection before readDescription opens the file.
        SqliteQuery file(path.toUtf8().toStdString());
        QCOMPARE(file.exec("CREATE TABLE other (x);"), 0);
    }
    QCOMPARE(recipestore::readDescription(path), recipestore::placeholder());
    // writeDescription does not create the missing table.
    QVERIFY(!recipestore::writeDescription(path, QStringLiteral("новое")));
}

// writeDescription fails both on a file that does not exist and on one the process may only read,
// and the failed write leaves the old text.
void TestRecipeStore::writeDescription_boundAndReportsFailure()
{
    const QString path = recipestore::filePath(folder, QStringLiteral("рецепт"));
    QVERIFY(recipestore::create(path, QStringLiteral("старое")));
    QVERIFY(!recipestore::writeDescription(recipestore::filePath(folder, QStringLiteral("нет")), QStringLiteral("x")));
    // Read bits only, so the file can no longer be written.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    FileModesBind modesBind;
    QVERIFY(!recipestore::writeDescription(path, QStringLiteral("новое")));
    // The failed write left the description that create stored.
    QCOMPARE(recipestore::readDescription(path), QStringLiteral("старое"));
}

// writeLastName stores Windows-1251 bytes with no line end; readLastName returns the name only
// once a recipe of that name is listed; and a shorter name replaces the whole content.
void TestRecipeStore::lastName_windows1251WithoutLineEnd()
{
    const QString last = QDir(folder).filePath(QStringLiteral("lastreceipt.dat"));
    const QString name = QStringLiteral("Рецепт №1 ёж");
    QVERIFY(recipestore::writeLastName(last, name));
    QFile file(last);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file equals the encoded name, so no line feed or terminator follows it.
    QCOMPARE(file.readAll(), QTextCodec::codecForName("Windows-1251")->fromUnicode(name));
    file.close();
    // Only a listed recipe counts.
    QCOMPARE(recipestore::readLastName(last, folder), QString());
    QVERIFY(recipestore::create(recipestore::filePath(folder, name), QString()));
    QCOMPARE(recipestore::readLastName(last, folder), name);
    // A shorter name truncates the file.
    QVERIFY(recipestore::writeLastName(last, QStringLiteral("а")));
    // "а" is one byte in Windows-1251, so a size of 1 shows that the longer old content was cut
    // off.
    QCOMPARE(QFileInfo(last).size(), 1);
}

// Rows of raw file contents and the name readLastName should give; only the name of the listed
// recipe "хороший" passes.
void TestRecipeStore::lastName_onlyASafeNameOfAListedRecipe_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    const QByteArray good = QTextCodec::codecForName("Windows-1251")->fromUnicode(QStringLiteral("хороший"));
    QTest::newRow("listed") << good << QStringLiteral("хороший");
    // Bytes after a zero byte are ignored, so the name before it still matches.
    QTest::newRow("zero byte ends it") << (good + QByteArray("\0tail", 5)) << QStringLiteral("хороший");
    // This and the next rows name paths; "../../outside" leads to a real recipe file made in the
    // test body, so only the name check can turn it away.
    QTest::newRow("outside the folder") << QByteArray("../../outside") << QString();
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << QString();
    QTest::newRow("dot dot") << QByteArray("..") << QString();
    // A plain name, but no recipe of that name is in the folder.
    QTest::newRow("not listed") << QByteArray("other") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestRecipeStore::lastName_onlyASafeNameOfAListedRecipe()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // Every row has the listed recipe "хороший" in the folder.
    QVERIFY(recipestore::create(recipestore::filePath(folder, QStringLiteral("хороший")), QString()));
    // A recipe file outside the folder that a planted name points at.
    QVERIFY(QDir().mkpath(QDir(folder).filePath(QStringLiteral("../.."))));
    SqliteQuery outside(QDir(folder).filePath(QStringLiteral("../../outside.db")).toUtf8().toStdString());
    // Gives outside.db the table a recipe file has, so it would pass as a recipe if the name
    // reached it.
    QCOMPARE(outside.exec("CREATE TABLE receiptdescription (description TEXT);"), 0);
    const QString last = QDir(folder).filePath(QStringLiteral("lastreceipt.dat"));
    QFile file(last);
    // Truncate leaves only this row's bytes in the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QCOMPARE(recipestore::readLastName(last, folder), expected);
}

// list gives the names of the .db files in the folder without the extension, sorted, names
// starting with a dot included, and leaves out other files and the symbolic link.
void TestRecipeStore::list_dbFilesWithoutExtensionSorted()
{
    for (const QString &name : {QStringLiteral("б"), QStringLiteral("а"), QStringLiteral(".скрытый")})
        QVERIFY(recipestore::create(recipestore::filePath(folder, name), QString()));
    QFile other(QDir(folder).filePath(QStringLiteral("lastreceipt.dat")));
    // Opening for writing creates an empty lastreceipt.dat, which must not be listed.
    QVERIFY(other.open(QIODevice::WriteOnly));
    // A link ending in ".db" that points at a real recipe file; list must not show it.
    QVERIFY(QFile::link(QDir(folder).filePath(QStringLiteral("а.db")), QDir(folder).filePath(QStringLiteral("ссылка.db"))));
    // ".скрытый" sorts first, ahead of the Cyrillic letters.
    QCOMPARE(recipestore::list(folder), (QStringList{QStringLiteral(".скрытый"), QStringLiteral("а"), QStringLiteral("б")}));
}

QTEST_MAIN(TestRecipeStore)
#include "tst_recipestore.moc"
