#include "settings.h"

#include "drivemap.h"

#include <QFile>
#include <QSettings>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

QString settingsFilePath()
{
    return dataPrefix() + QStringLiteral("/settings.ini");
}

QString settingText(const QString &key, const QString &defaultValue)
{
    const QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return settings.value(key, defaultValue).toString();
}

bool setSettingText(const QString &key, const QString &value)
{
    const QString path = settingsFilePath();
    // Created by hand first: QSettings keeps the mode of an existing file, so the
    // file never exists, even for a moment, with a mode that others can read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace platform
