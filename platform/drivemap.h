#pragma once

#include <QString>
#include <QStringList>

// Windows drives and COM ports as entries of one folder, `dosdevices/`, inside the
// data prefix ($XDG_DATA_HOME/line-panel). A drive "X:" exists exactly when the entry
// `dosdevices/x:` exists; a port "COMn" is the entry `dosdevices/comn` when present,
// else /dev/ttyS<n-1>. Callable from any thread.
namespace platform {

// The data prefix; created on first use.
QString dataPrefix();
// The folder holding the drive and port entries; created on first use.
QString dosDevicesDir();

// Makes sure drive C: exists, as it does on every Windows machine.
void ensureSystemDrive();

bool driveExists(QChar letter);

// The host path of a Windows path such as "D://settings//" or "C:\windows\system.dat":
// separators '\' and '/' alike, repeated ones collapsed, each component matched
// case-insensitively against what exists and kept as written where nothing matches.
// ".." never climbs above the drive. Empty when the path names no drive or the drive
// does not exist.
QString mapPath(const QString &windowsPath);

// Creates the folder a Windows path names, with its parents. Fails on a missing drive.
bool makePath(const QString &windowsPath);

// The device path behind a port name "COMn" (any case); empty for other names.
QString portDevicePath(const QString &portName);

} // namespace platform
