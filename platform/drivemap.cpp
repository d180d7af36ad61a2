/*
 * Maps Windows drive letters, paths and COM port names onto host paths under a dosdevices folder
 * in the per-user data location. A drive is a lowercase entry such as "c:" in that folder, and
 * every call that builds that prefix creates the folders it names. mapPath splits a Windows path
 * on either separator, resolves "." and ".." without touching the disk, then matches each
 * component case-insensitively against entries already present. Port names resolve to a dosdevices
 * entry when one exists, else to a /dev/ttyS device.
 */
#include "drivemap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {

namespace {

QString ensureDir(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString driveEntry(QChar letter)
{
    return dosDevicesDir() + u'/' + letter.toLower() + u':';
}

// The entry of `dir` whose name equals `name` ignoring case; `name` itself when none does.
QString matchComponent(const QString &dir, const QString &name)
{
    // An exact match is checked first, so the folder is listed only when the name differs in case
    // or is absent.
    if (QFileInfo::exists(dir + u'/' + name))
        return name;
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

} // namespace

QString dataPrefix()
{
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + QStringLiteral("/line-panel"));
}

QString dosDevicesDir()
{
    return ensureDir(dataPrefix() + QStringLiteral("/dosdevices"));
}

void ensureSystemDrive()
{
    ensureDir(driveEntry(u'c'));
}

bool driveExists(QChar letter)
{
    return QFileInfo(driveEntry(letter)).isDir();
}

QString mapPath(const QString &windowsPath)
{
    // Needs a letter followed by a colon: "D:" alone maps to the drive root, while "1:\x" or "\x"
    // give an empty path.
    if (windowsPath.size() < 2 || windowsPath.at(1) != u':' || !windowsPath.at(0).isLetter())
        return QString();
    const QChar letter = windowsPath.at(0);
    if (!driveExists(letter))
        return QString();

    QStringList components;
    const QStringList parts = windowsPath.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]+")),
                                                       Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A ".." at the drive root is dropped: "C:\a\..\..\b" keeps only "b".
            if (!components.isEmpty())
                components.removeLast();
            continue;
        }
        components.append(part);
    }

    QString path = driveEntry(letter);
    // Each component is matched within the path built so far; once a component is missing, it and
    // every later one stay as written.
    for (const QString &component : components)
        path += u'/' + matchComponent(path, component);
    return path;
}

bool makePath(const QString &windowsPath)
{
    const QString path = mapPath(windowsPath);
    return !path.isEmpty() && QDir().mkpath(path);
}

QString portDevicePath(const QString &portName)
{
    static const QRegularExpression comPort(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comPort.match(portName);
    if (!match.hasMatch())
        return QString();
    const QString entry = dosDevicesDir() + QStringLiteral("/com") + match.captured(1);
    struct stat info;
    // A link to nothing still counts: it is how a site says "this port is missing".
    if (lstat(QFile::encodeName(entry).constData(), &info) == 0)
        return entry;
    // Without an entry COM3 maps to /dev/ttyS2; the pattern admits COM1 to COM999 and no leading
    // zero.
    return QStringLiteral("/dev/ttyS") + QString::number(match.captured(1).toInt() - 1);
}

} // namespace platform
