/*
 * Opens and closes a pseudo-terminal pair and can publish its slave under a COM port name as a
 * symbolic link in the drive map's device directory. openEnds and closeEnds handle only the
 * descriptors, while open and close also drop the link. hangUp and reopen keep the link path, so
 * the entry can point at a name that does not exist and then at the new slave.
 */
#include "pseudoterminal.h"

#include "drivemap.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open()
{
    close();
    return openEnds();
}

bool PseudoTerminal::openEnds()
{
    // O_NOCTTY keeps the pair from becoming this process's controlling terminal.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        closeEnds();
        return false;
    }
    slaveName = QFile::decodeName(name);
    // The kept slave descriptor also sets raw mode below.
    slaveKeeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio;
    if (slaveKeeper < 0 || tcgetattr(slaveKeeper, &tio) != 0) {
        closeEnds();
        return false;
    }
    // Raw from the start: no echo or line editing before the panel sets the line up.
    cfmakeraw(&tio);
    tcsetattr(slaveKeeper, TCSANOW, &tio);
    return true;
}

void PseudoTerminal::close()
{
    // Unlike hangUp, close removes the entry and forgets its path.
    if (!linkPath.isEmpty()) {
        QFile::remove(linkPath);
        linkPath.clear();
    }
    closeEnds();
}

void PseudoTerminal::closeEnds()
{
    if (slaveKeeper >= 0)
        ::close(slaveKeeper);
    if (master >= 0)
        ::close(master);
    // Reset to -1 so isOpen reports false and a second call closes nothing.
    slaveKeeper = master = -1;
    slaveName.clear();
}

void PseudoTerminal::hangUp()
{
    // The entry goes first: once the line hangs up, a reopen must find no port, not
    // the old slave's name taken by someone else's pseudo-terminal.
    if (!linkPath.isEmpty())
        replaceLink(linkPath, linkPath + QStringLiteral(".gone"));
    closeEnds();
}

bool PseudoTerminal::reopen()
{
    closeEnds();
    if (!openEnds())
        return false;
    // Without a link, the reopen alone decides success.
    return linkPath.isEmpty() || replaceLink(linkPath, slaveName);
}

bool PseudoTerminal::linkAsPort(const QString &portName)
{
    if (!isOpen())
        return false;
    // The name is lowercased, so COM3 becomes the entry com3.
    const QString entry = platform::dosDevicesDir() + u'/' + portName.toLower();
    if (!replaceLink(entry, slaveName))
        return false;
    linkPath = entry;
    return true;
}

bool PseudoTerminal::replaceLink(const QString &entry, const QString &target)
{
    // The link is made under a ".new" name and renamed over the entry; rename swaps it in one
    // step. A leftover ".new" is removed first because QFile::link fails on an existing name.
    const QString fresh = entry + QStringLiteral(".new");
    QFile::remove(fresh);
    return QFile::link(target, fresh)
           && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(entry).constData()) == 0;
}

int PseudoTerminal::baudRate() const
{
    termios tio;
    if (!isOpen() || tcgetattr(master, &tio) != 0)
        return 0;
    static const struct
    {
        speed_t speed;
        int rate;
    } rates[] = {{B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
                 {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    // Only the listed speeds are recognised; any other returns 0, which the simulator's byteTimeNs
    // treats as 115200.
    for (const auto &entry : rates) {
        if (cfgetospeed(&tio) == entry.speed)
            return entry.rate;
    }
    return 0;
}
