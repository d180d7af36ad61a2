// Drives, free space and whole-file writes on the drive map, checked on real folders,
// links and files in a fresh data prefix per test function.
#include "drivemap.h"
#include "storage.h"
#include "testprefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace platform;

// Runs the storage calls (drive list, free space, whole-file writes, net shares) against the drive
// map of a new prefix.
class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    // A new prefix for each test function. If it is not valid, the function is skipped before it
    // can touch the real data folder.
    void init() { prefix = std::make_unique<TestPrefix>(); QVERIFY(prefix->isValid()); }
    void cleanup() { prefix.reset(); }

    void driveRoots_listsDriveEntriesInLetterOrder();
    void freeSpace_ofAnExistingDriveOnly();
    void writeWholeFile_writesAndReplacesPlainFiles();
    void writeWholeFile_leavesOtherEntriesAlone();
    void netShares_areNotSupported();

private:
    std::unique_ptr<TestPrefix> prefix;
};

void TestStorage::driveRoots_listsDriveEntriesInLetterOrder()
{
    ensureSystemDrive();
    QTemporaryDir stick;
    const QString devices = dosDevicesDir();
    // g: is a real folder, made before e:, so the expected order below cannot come from the order
    // of creation.
    QVERIFY(QDir().mkpath(devices + QStringLiteral("/g:")));
    // e: is a link to an existing temporary folder and counts as a drive.
    QVERIFY(QFile::link(stick.path(), devices + QStringLiteral("/e:")));
    // Not drives: a port, a link to nothing, a file, a name that only looks like one.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), devices + QStringLiteral("/com1")));
    // f: looks like a drive but leads nowhere, so it must be left out.
    QVERIFY(QFile::link(QStringLiteral("/nowhere"), devices + QStringLiteral("/f:")));
    // h: is a plain file, not a folder, and must be left out.
    QFile file(devices + QStringLiteral("/h:"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "ab:" has two letters before the colon and is not a drive name.
    QVERIFY(QDir().mkpath(devices + QStringLiteral("/ab:")));
    // Only c:, e: and g: remain. They are given as upper-case roots with a backslash, in letter
    // order.
    QCOMPARE(driveRoots(), (QStringList{QStringLiteral("C:\\"), QStringLiteral("E:\\"), QStringLiteral("G:\\")}));
}

void TestStorage::freeSpace_ofAnExistingDriveOnly()
{
    ensureSystemDrive();
    QVERIFY(freeSpace(QStringLiteral("C:\\")).has_value());
    QVERIFY(*freeSpace(QStringLiteral("C:\\")) > 0);
    // No D: entry exists, so there is no value at all rather than zero.
    QVERIFY(!freeSpace(QStringLiteral("D:\\")).has_value());
}

void TestStorage::writeWholeFile_writesAndReplacesPlainFiles()
{
    QVERIFY(QDir().mkpath(dosDevicesDir() + QStringLiteral("/d:/share")));
    const QString path = dosDevicesDir() + QStringLiteral("/d:/share/a.csv");
    QCOMPARE(writeWholeFile(QStringLiteral("D:\\share\\a.csv"), "first"), FileWrite::Written);
    // The second write replaces the first, and the file ends up holding only "second".
    QCOMPARE(writeWholeFile(QStringLiteral("D:\\share\\a.csv"), "second"), FileWrite::Written);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second"));
    // Hidden files are counted too, so a temporary file left behind by the replacement would fail
    // this check.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A missing folder on an existing drive and a missing drive both give NoFolder. Nothing is
    // created on the way.
    QCOMPARE(writeWholeFile(QStringLiteral("D:\\missing\\a.csv"), "x"), FileWrite::NoFolder);
    QCOMPARE(writeWholeFile(QStringLiteral("E:\\a.csv"), "x"), FileWrite::NoFolder);
}

void TestStorage::writeWholeFile_leavesOtherEntriesAlone()
{
    // A folder whose name looks like a file, for the NotAFile case.
    QVERIFY(QDir().mkpath(dosDevicesDir() + QStringLiteral("/d:/share/folder.csv")));
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
    file.close();
    const QString link = dosDevicesDir() + QStringLiteral("/d:/share/link.csv");
    QVERIFY(QFile::link(victim, link));
    // A symlink at the target path is refused, not followed. The victim outside dosdevices/ keeps
    // "keep", and the link still points to it.
    QCOMPARE(writeWholeFile(QStringLiteral("D:\\share\\link.csv"), "new"), FileWrite::NotAFile);
    QCOMPARE(writeWholeFile(QStringLiteral("D:\\share\\folder.csv"), "new"), FileWrite::NotAFile);
    QCOMPARE(QFileInfo(link).symLinkTarget(), victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep"));
    // Only the link remains among the files, so neither refused write left a file behind.
    QCOMPARE(QDir(dosDevicesDir() + QStringLiteral("/d:/share")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("link.csv")});
}

void TestStorage::netShares_areNotSupported()
{
    // Both calls must fail, whatever arguments are given.
    QVERIFY(!addNetShare(QStringLiteral("share"), QStringLiteral("D:\\share"), QStringLiteral("Shared folder"), 127));
    QVERIFY(!deleteNetShare(QStringLiteral("share")));
}

QTEST_MAIN(TestStorage)
#include "tst_storage.moc"
