#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Drives, free space, report files and network shares, as the reports need them, on the
// drive map of drivemap.h. Callable from any thread.
namespace platform {

// The drive roots present, as "X:\" in drive-letter order: one for each drive entry of
// the drive map that is a folder (or a link to one).
QStringList driveRoots();

// Bytes free to the panel's user on the drive of `root` ("D:\"); none when the drive
// does not exist or cannot be asked.
std::optional<quint64> freeSpace(const QString &root);

// How writing a whole file went.
enum class FileWrite {
    Written,   // the file holds exactly the bytes given
    NoFolder,  // the folder is missing (or the path names no drive)
    Failed,    // opening, writing, flushing, closing or renaming failed; nothing left behind
    NotAFile,  // something other than a plain file (a link, say) holds the name: left alone
};

// Writes `bytes` as the file at the Windows path `windowsPath`. The bytes go to a new
// file of a fresh name in the same folder, which is flushed and closed, and only then
// renamed to the name asked for: a reader never sees half a file, a failure leaves
// nothing behind, and no link planted at the name is ever followed or truncated. A
// plain file already at the name is replaced.
FileWrite writeWholeFile(const QString &windowsPath, const QByteArray &bytes);

// Publishing a folder as a network share and withdrawing it: not supported on this
// platform, so both report failure.
bool addNetShare(const QString &shareName, const QString &folder, const QString &remark, int maxUses);
bool deleteNetShare(const QString &shareName);

} // namespace platform
