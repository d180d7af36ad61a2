/*
 * Runs a Windows-named program through its mapped host path, detached, failing when the mapped
 * file is absent.
 */
#include "process.h"

#include "drivemap.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool startProgram(const QString &windowsProgram, const QStringList &arguments)
{
    const QString program = mapPath(windowsProgram);
    if (program.isEmpty() || !QFileInfo(program).isFile())
        return false;
    return QProcess::startDetached(program, arguments);
}

} // namespace platform
