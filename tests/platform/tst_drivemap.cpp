/*
 * Tests the platform drive map on real folders and symlinks: where the data prefix and its
 * dosdevices/ folder sit, the system drive c:, whether a drive letter has a usable entry, how a
 * Windows path becomes a path under dosdevices/, folder creation from a Windows path, and COM port
 * names turned into device paths. Each test function gets a new TestPrefix and a separate
 * QTemporaryDir from init(), and cleanup() drops both. A drive entry is either a folder or a link.
 * Where a case needs a drive backed by other storage, the test links an entry to the temporary
 * folder through makeLink().
 */
#include "drivemap.h"
#include "testprefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace platform;

// Windows drives and COM ports as entries of dosdevices/, checked on real folders
// and symlinks in a fresh data prefix per test function.
class TestDriveMap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void prefix_followsXdgDataHome();
    void ensureSystemDrive_createsDriveC();
    void driveExists_data();
    void driveExists();

    void mapPath_data();
    void mapPath();
    void makePath_createsFolderMatchingExistingComponents();
    void makePath_failsOnMissingDrive();

    void portDevicePath_data();
    void portDevicePath();

private:
    // Calls dosDevicesDir() on each use, so the path always belongs to the prefix made by the
    // current init().
    QString devices() const { return dosDevicesDir(); }
    // Makes a symlink named entry inside dosdevices/ that points to target; a failed link shows as
    // false, so callers wrap it in QVERIFY.
    bool makeLink(const QString &target, const QString &entry) const
    {
        return QFile::link(target, devices() + u'/' + entry);
    }

    // A new XDG data prefix for each test function, so entries made by one test never reach the
    // next.
    std::unique_ptr<TestPrefix> prefix;
    // Stands for a mounted stick that a drive entry links to.
    std::unique_ptr<QTemporaryDir> elsewhere;
};

void TestDriveMap::init()
{
    // The prefix is made first, so dosDevicesDir() and dataPrefix() resolve inside it for the
    // whole test function.
    prefix = std::make_unique<TestPrefix>();
    elsewhere = std::make_unique<QTemporaryDir>();
    // A failed QVERIFY in init() skips the test function, so no test runs against a prefix that
    // was not set up.
    QVERIFY(prefix->isValid());
    QVERIFY(elsewhere->isValid());
}

void TestDriveMap::cleanup()
{
    // Releasing the objects removes the temporary folders. Links in dosdevices/ that point into
    // elsewhere are left dangling until the prefix goes too.
    elsewhere.reset();
    prefix.reset();
}

void TestDriveMap::prefix_followsXdgDataHome()
{
    // The application's data folder is expected to be the data home of the test prefix plus
    // "/line-panel".
    QCOMPARE(dataPrefix(), prefix->dataHome() + QStringLiteral("/line-panel"));
    QCOMPARE(dosDevicesDir(), dataPrefix() + QStringLiteral("/dosdevices"));
    // dosdevices/ must already be a folder here, before any drive is made.
    QVERIFY(QFileInfo(dosDevicesDir()).isDir());
}

void TestDriveMap::ensureSystemDrive_createsDriveC()
{
    // A new prefix starts with no c: entry, so the later checks prove that ensureSystemDrive()
    // made it.
    QVERIFY(!platform::driveExists(u'c'));
    ensureSystemDrive();
    QVERIFY(QFileInfo(devices() + QStringLiteral("/c:")).isDir());
    QVERIFY(platform::driveExists(u'c'));
    // Drive letters are looked up without regard to case: 'C' finds the "c:" entry.
    QVERIFY(platform::driveExists(u'C'));
    // Running it again keeps what the drive holds.
    QVERIFY(QDir().mkdir(devices() + QStringLiteral("/c:/kept")));
    ensureSystemDrive();
    QVERIFY(QFileInfo(devices() + QStringLiteral("/c:/kept")).isDir());
}

void TestDriveMap::driveExists_data()
{
    QTest::addColumn<QString>("entryKind");
    QTest::addColumn<bool>("exists");

    QTest::newRow("no entry") << QStringLiteral("none") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << true;
    QTest::newRow("link to a folder") << QStringLiteral("link") << true;
    // The entry exists as a link but its target does not. It must count as no drive, so
    // driveExists() goes by what the link reaches, not by the link itself.
    QTest::newRow("link to nothing") << QStringLiteral("dangling") << false;
}

void TestDriveMap::driveExists()
{
    QFETCH(QString, entryKind);
    QFETCH(bool, exists);

    // Entries are named with a lower-case letter and a colon, as in "d:".
    const QString entry = devices() + QStringLiteral("/d:");
    if (entryKind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(entry));
    else if (entryKind == QLatin1String("link"))
        QVERIFY(makeLink(elsewhere->path(), QStringLiteral("d:")));
    else if (entryKind == QLatin1String("dangling"))
        QVERIFY(makeLink(elsewhere->path() + QStringLiteral("/unmounted"), QStringLiteral("d:")));

    QCOMPARE(platform::driveExists(u'd'), exists);
    QCOMPARE(platform::driveExists(u'D'), exists);
    // No 'e' entry is ever made, so this checks that setting up d: affects no other letter.
    QVERIFY(!platform::driveExists(u'e'));
}

void TestDriveMap::mapPath_data()
{
    QTest::addColumn<QString>("windowsPath");
    // Relative to dosdevices/; empty when the path maps to nothing.
    QTest::addColumn<QString>("expected");

    // Turns each row's UTF-8 literals into the two QString columns.
    const auto row = [](const char *name, const char *windowsPath, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(windowsPath) << QString::fromUtf8(expected);
    };
    row("drive only", "C:", "c:");
    row("drive root", "C:\\", "c:");
    row("lower-case drive", "c:\\Windows", "c:/Windows");
    row("backslashes", "C:\\windows\\system.dat", "c:/Windows/system.dat");
    // The d: link leads to elsewhere, which holds "Settings". "settings" takes the case stored on
    // disk, and doubled and trailing slashes fold away.
    row("slashes, doubled", "D://settings//", "d:/Settings");
    row("mixed and repeated separators", "C:\\\\/Windows/\\\\System32\\", "c:/Windows/System32");
    // Each component that exists is matched without regard to case and replaced by its spelling on
    // disk; for example OSK.EXE becomes osk.exe.
    row("existing components in any case", "c:/WINDOWS/SYSTEM32/OSK.EXE", "c:/Windows/System32/osk.exe");
    // "Windows" takes its stored case, while "NewDir" and "Sub.Txt" do not exist and keep the case
    // they were written in.
    row("missing components kept as written", "C:\\Windows\\NewDir\\Sub.Txt", "c:/Windows/NewDir/Sub.Txt");
    row("through a linked drive", "D:\\SETTINGS\\panel.ini", "d:/Settings/panel.ini");
    row("dot components", "C:\\.\\windows\\.\\system32", "c:/Windows/System32");
    row("dot-dot inside the drive", "C:\\Windows\\System32\\..\\MiscDB", "c:/Windows/MiscDB");
    // ".." at the drive root stays at the root, so the path can never climb out of c:.
    row("dot-dot stops at the drive", "C:\\..\\..\\etc\\passwd", "c:/etc/passwd");
    // Three ".." after one descent still end at c:, and "x" is then appended.
    row("dot-dot after descending", "C:\\Windows\\..\\..\\..\\x", "c:/x");
    // E: has no entry, so the path maps to nothing, even though the syntax is valid.
    row("missing drive", "E:\\settings", "");
    // A path without a drive letter, whether rooted or relative, is refused.
    row("no drive", "\\windows\\system.dat", "");
    row("relative", "windows", "");
    // Only a letter counts as a drive; "1:" is refused.
    row("digit for a drive", "1:\\x", "");
    row("empty", "", "");
}

void TestDriveMap::mapPath()
{
    QFETCH(QString, windowsPath);
    QFETCH(QString, expected);

    // Builds the tree that the rows expect: c:/Windows/System32 with osk.exe in it, and d: linked
    // to a folder that holds Settings.
    ensureSystemDrive();
    QVERIFY(QDir().mkpath(devices() + QStringLiteral("/c:/Windows/System32")));
    QFile osk(devices() + QStringLiteral("/c:/Windows/System32/osk.exe"));
    QVERIFY(osk.open(QIODevice::WriteOnly));
    osk.close();
    QVERIFY(QDir().mkpath(elsewhere->path() + QStringLiteral("/Settings")));
    QVERIFY(makeLink(elsewhere->path(), QStringLiteral("d:")));

    const QString mapped = platform::mapPath(windowsPath);
    // When a mapping is wrongly produced, QVERIFY2 prints the unexpected path so the failure shows
    // what was returned.
    if (expected.isEmpty())
        QVERIFY2(mapped.isEmpty(), qPrintable(mapped));
    else
        QCOMPARE(mapped, devices() + u'/' + expected);
}

void TestDriveMap::makePath_createsFolderMatchingExistingComponents()
{
    ensureSystemDrive();
    // The existing folder is spelled MiscDB, so the upper-case request below must reuse it.
    QVERIFY(QDir().mkdir(devices() + QStringLiteral("/c:/MiscDB")));

    // The trailing backslash is accepted. MISCDB matches MiscDB, and Reports/2024 are created as
    // written.
    QVERIFY(platform::makePath(QStringLiteral("C:\\MISCDB\\Reports\\2024\\")));
    QVERIFY(QFileInfo(devices() + QStringLiteral("/c:/MiscDB/Reports/2024")).isDir());
    // The existing folder was reused, not doubled in another case.
    QCOMPARE(QDir(devices() + QStringLiteral("/c:")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("MiscDB")});
    // An existing folder is a success.
    QVERIFY(platform::makePath(QStringLiteral("c:/miscdb/reports")));
}

void TestDriveMap::makePath_failsOnMissingDrive()
{
    ensureSystemDrive();
    // Only c: exists, so a path on D: fails instead of creating the drive.
    QVERIFY(!platform::makePath(QStringLiteral("D:\\settings\\")));
    // A relative path, without a drive, fails too.
    QVERIFY(!platform::makePath(QStringLiteral("settings")));
    // Nothing was created for the missing drive.
    QVERIFY(!QFileInfo::exists(devices() + QStringLiteral("/d:")));
    QVERIFY(!platform::driveExists(u'd'));
}

void TestDriveMap::portDevicePath_data()
{
    QTest::addColumn<QString>("portName");
    // True: `expected` is an entry of dosdevices/; false: an absolute path or empty.
    QTest::addColumn<bool>("inDosDevices");
    QTest::addColumn<QString>("expected");

    QTest::newRow("linked port") << QStringLiteral("COM1") << true << QStringLiteral("com1");
    QTest::newRow("linked port, lower case") << QStringLiteral("com1") << true << QStringLiteral("com1");
    // Unlike a drive, a port entry counts even when its link leads nowhere, and the dosdevices/
    // entry is returned.
    QTest::newRow("link to nothing still counts") << QStringLiteral("COM7") << true << QStringLiteral("com7");
    // With no com2 entry the name falls back to a serial device whose number is one less: COM2
    // gives ttyS1.
    QTest::newRow("no entry, first port") << QStringLiteral("COM2") << false << QStringLiteral("/dev/ttyS1");
    // Two digits are read whole: COM12 gives ttyS11.
    QTest::newRow("no entry, two digits") << QStringLiteral("COM12") << false << QStringLiteral("/dev/ttyS11");
    QTest::newRow("printer port") << QStringLiteral("LPT1") << false << QString();
    QTest::newRow("no number") << QStringLiteral("COM") << false << QString();
    // COM0 gives no path, so port numbers start at 1.
    QTest::newRow("port zero") << QStringLiteral("COM0") << false << QString();
    QTest::newRow("trailing text") << QStringLiteral("COM1x") << false << QString();
    // The "\\.\" device prefix is not stripped, and the name is refused.
    QTest::newRow("device prefix") << QStringLiteral("\\\\.\\COM1") << false << QString();
    QTest::newRow("empty") << QString() << false << QString();
}

void TestDriveMap::portDevicePath()
{
    QFETCH(QString, portName);
    QFETCH(bool, inDosDevices);
    QFETCH(QString, expected);

    // A real file for com1 to link to, and a missing "gone" for com7, so both a working link and a
    // dangling one are present in every row.
    QFile tty(elsewhere->path() + QStringLiteral("/tty"));
    QVERIFY(tty.open(QIODevice::WriteOnly));
    tty.close();
    QVERIFY(makeLink(tty.fileName(), QStringLiteral("com1")));
    QVERIFY(makeLink(elsewhere->path() + QStringLiteral("/gone"), QStringLiteral("com7")));

    const QString path = platform::portDevicePath(portName);
    // Rows flagged inDosDevices expect the entry's full path under dosdevices/. The others expect
    // the absolute path as given, or an empty string.
    QCOMPARE(path, inDosDevices ? devices() + u'/' + expected : expected);
}

QTEST_GUILESS_MAIN(TestDriveMap)
#include "tst_drivemap.moc"
