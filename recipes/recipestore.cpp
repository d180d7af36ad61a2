/*
 * Keeps recipes as single SQLite files in one folder. Names are screened by nameRefusal and turned
 * into paths only by filePath, which also holds the result inside the folder; every function that
 * opens a file takes such a path. Each database call opens its own SqliteQuery on the path and
 * lets it close at the end of its scope, so no connection outlives a call. The last-used recipe's
 * name lives in a separate small file, and it is read back only when it still names an existing,
 * listed recipe.
 */
#include "recipestore.h"

#include "drivemap.h"
#include "sqlitedb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace recipestore {

namespace {

// Created in the same transaction as the first description row, so a new file gets both or create
// removes it.
const QString DescriptionTable = QStringLiteral("CREATE TABLE IF NOT EXISTS receiptdescription (description TEXT);");
const QString Extension = QStringLiteral(".db");
// The engine keeps its roll-back journal beside the file under this suffix, so a name
// must leave room for it too.
const QString JournalSuffix = QStringLiteral("-journal");
// What one file name may hold on the panel's file systems.
constexpr int MaxFileNameBytes = 255;

// The database layer takes paths, SQL texts and bound values as UTF-8 byte strings.
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

QString factoryName()
{
    return QStringLiteral("заводские установки");
}

bool isFactoryName(const QString &name)
{
    // factoryName is all lower case, so a name that differs from it only in letter case also
    // counts as the factory recipe.
    return name.toLower() == factoryName();
}

QString placeholder()
{
    return QStringLiteral("Описание рецепта отсутствует. Для добавления описания нажмите на это поле.");
}

QString settleFolder()
{
    const QString preferred = QStringLiteral("D://programs//");
    if (platform::makePath(preferred))
        return preferred;
    // The fallback is returned even when makePath fails for it too.
    const QString fallback = QStringLiteral("C://programs//");
    platform::makePath(fallback);
    return fallback;
}

QString hostFolder(const QString &windowsFolder)
{
    return platform::mapPath(windowsFolder);
}

QString nameRefusal(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Название рецепта не должно быть пустым");
    for (const QChar c : name) {
        if (QStringLiteral("\\/:*?<>|\"").contains(c))
            return QStringLiteral("Символы \\ / : * ? \" > | в названии рецепта не допустимы");
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            return QStringLiteral("Управляющие символы в названии рецепта не допустимы");
    }
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("Названия \".\" и \"..\" не допустимы");
    // The journal's name is the longest name a recipe puts in the folder, so that is what must
    // fit. With single-byte characters, 255 − 3 − 8 leaves 244 for the name: a 244-character name
    // passes and a 245-character one is refused.
    if (QFile::encodeName(name + Extension + JournalSuffix).size() > MaxFileNameBytes)
        return QStringLiteral("Название рецепта слишком длинное");
    return QString();
}

QString filePath(const QString &folder, const QString &name)
{
    // An empty folder would resolve against the working directory, so it yields no path at all.
    if (folder.isEmpty() || !nameRefusal(name).isEmpty())
        return QString();
    const QString path = QDir(folder).filePath(name + Extension);
    // The name is one plain component; this holds whatever the checks above missed.
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath()))
        return QString();
    return path;
}

QStringList list(const QString &folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    // Links are left out, so a listed name is a real file in the folder.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.db")},
                                                           QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                           QDir::Name);
    for (const QFileInfo &file : files)
        names.append(file.fileName().chopped(Extension.size()));
    // Sorted again as plain strings, the order the callers get.
    names.sort();
    return names;
}

bool nameTaken(const QString &folder, const QString &name)
{
    const QString fileName = name + Extension;
    // Every kind of entry counts, directories and hidden or system files too, since any of them
    // blocks the file name. For example, an entry "MIX.db" makes the name "mix" taken.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool create(const QString &path, const QString &description)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return false;
    // Starts as a failure, so a file that cannot be opened counts as one.
    int rc = 1;
    {
        // The inner scope destroys this connection before the result is checked, so remove does
        // not meet the file still held by this call.
        SqliteQuery file(utf8(path));
        if (file.db) {
            // The description is the INSERT's one bound value. BEGIN and COMMIT make the table and
            // its row land together.
            rc = file.exec(utf8(QStringLiteral("BEGIN;") + DescriptionTable
                                + QStringLiteral("INSERT INTO receiptdescription (description) VALUES (?);COMMIT;")),
                           {utf8(description)});
        }
    }
    if (rc != 0) {
        // Also removes any journal that a failed transaction left beside the file.
        remove(path);
        return false;
    }
    return true;
}

QString readDescription(const QString &path)
{
    // Checked before opening, so a read never opens a missing path and so never creates it.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return placeholder();
    SqliteQuery file(utf8(path));
    if (file.exec("SELECT description FROM receiptdescription LIMIT 1;") != 0 || file.cells.empty())
        return placeholder();
    // Only the first cell of the first row is used.
    return QString::fromStdString(file.cells.front());
}

bool writeDescription(const QString &path, const QString &description)
{
    // A read-only recipe is refused before any connection is opened.
    if (!isWritable(path))
        return false;
    SqliteQuery file(utf8(path));
    if (!file.db || file.isReadOnly())
        return false;
    // The UPDATE rewrites every row; here that is the single row create made.
    if (file.exec("UPDATE receiptdescription SET description = ?;", {utf8(description)}) != 0)
        return false;
    // An UPDATE on an empty table succeeds yet writes nothing, so the rows are counted to tell
    // that case apart; zero rows gives false.
    file.exec("SELECT count(*) FROM receiptdescription;");
    return !file.cells.empty() && file.cells.front() != "0";
}

bool remove(const QString &path)
{
    if (path.isEmpty())
        return false;
    // The journal goes first. The result says only whether the recipe file itself is gone.
    QFile::remove(path + JournalSuffix);
    QFile::remove(path);
    return !QFileInfo::exists(path);
}

bool isWritable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QFile::Permissions rights = QFile::permissions(path);
    // The "User" rights say what this process may do, and root may always write; the
    // owner's write bit is what marks the file itself read-only.
    return rights.testFlag(QFile::ReadUser) && rights.testFlag(QFile::WriteUser)
           && rights.testFlag(QFile::WriteOwner);
}

bool writeLastName(const QString &path, const QString &name)
{
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    QFile file(path);
    // Truncate keeps a shorter name from leaving the tail of a longer earlier one in the file.
    if (!codec || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = codec->fromUnicode(name);
    // True only when every byte was written.
    return file.write(bytes) == bytes.size();
}

QString readLastName(const QString &path, const QString &folder)
{
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    QFile file(path);
    if (!codec || !file.open(QIODevice::ReadOnly))
        return QString();
    // At most 4096 bytes are read; a longer file is cut there.
    QByteArray bytes = file.read(4096);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString name = codec->toUnicode(bytes);
    const QString recipe = filePath(folder, name);
    // There are three checks: the name passes nameRefusal and stays in the folder, the file
    // exists, and list holds the name exactly. The last one catches letter case and links. For
    // example, with "Mix.db" on disk and "mix" in the file, a case-insensitive file system finds
    // the file, but list holds "Mix", so the result is empty.
    if (recipe.isEmpty() || !QFileInfo(recipe).isFile() || !list(folder).contains(name))
        return QString();
    return name;
}

} // namespace recipestore
