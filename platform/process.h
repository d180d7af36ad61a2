#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts a Windows program ("C:\WINDOWS\system32\osk.exe") as the executable at its
// mapped path with the given arguments, detached and without a shell, and returns at
// once. False when the mapped executable does not exist (as on a machine without that
// tool) or cannot be started. A site may place a script there that starts a tool of
// its own.
bool startProgram(const QString &windowsProgram, const QStringList &arguments);

} // namespace platform
