#include "challengefile.h"

#include "drivemap.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

namespace challengeFile {

namespace {

const QLatin1String Folder("C:\\windows");
const QLatin1String FilePath("C:\\windows\\system.dat");

bool readNumber(const QString &path, quint32 &number)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(4);
    if (bytes.size() != 4)
        return false;
    number = qFromLittleEndian<quint32>(bytes.constData());
    return true;
}

} // namespace

quint32 current()
{
    quint32 number = 0;
    if (readNumber(platform::mapPath(FilePath), number))
        return number;
    number = QRandomGenerator::system()->bounded(Lowest, Highest + 1);
    // Every Windows machine has a C: drive and its windows folder.
    platform::ensureSystemDrive();
    platform::makePath(Folder);
    QFile file(platform::mapPath(FilePath));
    // When the file cannot be written the number still serves this one challenge.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        char bytes[4];
        qToLittleEndian(number, bytes);
        file.write(bytes, 4);
    }
    // The hidden attribute has no counterpart here: nothing to set.
    return number;
}

void remove()
{
    const QString path = platform::mapPath(FilePath);
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace challengeFile
