/*
 * Implements the drive and file helpers on top of the drive map. Drive letters come from the
 * entries of the DOS devices folder, and Windows paths become host paths through mapPath, where an
 * empty result means there is no such drive. writeWholeFile writes into an exclusively created
 * temporary file in the same folder, flushes and closes it, then moves it onto the target. It
 * tries a no-replace rename first and falls back to an ordinary rename only when a plain file
 * holds the name. The network-share calls do nothing and report failure.
 */
#include "storage.h"

#include "drivemap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Loops because write may take fewer bytes than asked and returns what it took. An interrupted
// call is retried. A zero return or any other error ends the loop with false, leaving an unknown
// part written.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

QStringList driveRoots()
{
    QStringList roots;
    const QStringList entries = QDir(dosDevicesDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                                QDir::Name);
    for (const QString &entry : entries) {
        // Only two-character entries of a lower-case letter and a colon count: "d:" gives "D:\",
        // while "D:" or "com1" are skipped.
        if (entry.size() != 2 || entry.at(1) != u':' || !entry.at(0).isLetter() || !entry.at(0).isLower())
            continue;
        if (driveExists(entry.at(0)))
            roots << entry.at(0).toUpper() + QStringLiteral(":\\");
    }
    // Sorting the "X:\" strings puts the roots in drive-letter order.
    roots.sort();
    return roots;
}

std::optional<quint64> freeSpace(const QString &root)
{
    const QString path = mapPath(root);
    if (path.isEmpty())
        return std::nullopt;
    struct statvfs info;
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
    // 4096000. Both factors are widened to 64 bits first, so large drives do not overflow.
    return quint64(info.f_bavail) * quint64(info.f_frsize);
}

FileWrite writeWholeFile(const QString &windowsPath, const QByteArray &bytes)
{
    const QString path = mapPath(windowsPath);
    // The parent folder must already exist as a directory. A path that maps to no drive is
    // reported the same way.
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).path()).isDir())
        return FileWrite::NoFolder;
    const QByteArray target = QFile::encodeName(path);

    // A fresh name that nobody can have prepared: created exclusively, never through a link.
    QByteArray temporary;
    int fd = -1;
    // Up to 16 random names are tried. Only a name that already exists leads to another try; any
    // other open error fails at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return FileWrite::Failed;
    }
    if (fd < 0)
        return FileWrite::Failed;
    bool ok = writeAll(fd, bytes);
    // Each step runs even after an earlier one failed, so the descriptor is always closed. ok
    // stays true only when the write, fsync and close all succeeded.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.constData());
        return FileWrite::Failed;
    }
    // Only a plain file of that name is replaced; rename never follows a link, but a
    // link someone planted stays as it is.
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return FileWrite::Written;
    // Taken, or a file system without the no-replace rename: a plain file may be replaced.
    const bool mayReplace = errno == EEXIST || errno == EINVAL || errno == ENOSYS;
    struct stat existing;
    // lstat does not follow links, so a link or folder at the name gives NotAFile. If lstat fails,
    // for example because the name has vanished, the plain rename is tried.
    if (mayReplace && ::lstat(target.constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        ::unlink(temporary.constData());
        return FileWrite::NotAFile;
    }
    if (mayReplace && ::rename(temporary.constData(), target.constData()) == 0)
        return FileWrite::Written;
    ::unlink(temporary.constData());
    return FileWrite::Failed;
}

bool addNetShare(const QString &, const QString &, const QString &, int)
{
    // Always false; the arguments are not looked at.
    return false;
}

bool deleteNetShare(const QString &)
{
    return false;
}

} // namespace platform
