#pragma once

// File-system faults a site meets, made on real files for the time an object lives.

#include "sqlitedb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>
#include <string>

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, file modes bind the calling thread even when it runs as root: the
// capabilities that pass over them are left out of its effective set (and put back
// after), so that a read-only file or folder refuses a write as it does for the
// panel's own user. Does nothing where the thread has none of them.
class FileModesBind
{
public:
    FileModesBind()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0; // the calling thread
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~FileModesBind()
    {
        if (changed)
            syscall(SYS_capset, &header, saved);
    }
    FileModesBind(const FileModesBind &) = delete;
    FileModesBind &operator=(const FileModesBind &) = delete;

private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool changed = false;
};

// While it lives, the process may write no file beyond `bytes`, as on a full disk: a
// write past it fails with EFBIG (the signal that would end the process is ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &previous) != 0)
            return;
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (active)
            setrlimit(RLIMIT_FSIZE, &previous);
        signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return active; }

private:
    rlimit previous{};
    sighandler_t previousHandler = SIG_DFL;
    bool active = false;
};

// One fault of a database file, made on the real file and repaired again, as a
// history file meets them on a site. `table` is the table whose rows a trigger
// refuses. A read-only file has to exist before it is made read-only; the file
// modes bind a root test only under FileModesBind.
class DatabaseFault
{
public:
    enum Kind { Refused, Locked, ReadOnlyFile, ReadOnlyFolder, Directory, NotADatabase, FullFileSystem };

    DatabaseFault(Kind kind, const char *table) : kind(kind), table(table) {}
    DatabaseFault(const DatabaseFault &) = delete;
    DatabaseFault &operator=(const DatabaseFault &) = delete;

    // Breaks the file at `path` (or its folder, or the file system); false when the
    // fault could not be made.
    bool make(const QString &path)
    {
        file = path;
        const QString folder = QFileInfo(path).path();
        switch (kind) {
        case Refused:
            other = std::make_unique<SqliteDb>(file.toStdString());
            return other->exec("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                               " BEGIN SELECT RAISE(ABORT, 'refused'); END;") == 0;
        case Locked: // a reader's open transaction holds the shared lock
            other = std::make_unique<SqliteDb>(file.toStdString());
            return other->exec("BEGIN; SELECT count(*) FROM " + table + ";") == 0;
        case ReadOnlyFile: return QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        case ReadOnlyFolder: return QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        case Directory: return QDir().mkpath(file);
        case NotADatabase: {
            QFile garbage(file);
            return garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(4096, 'x')) == 4096;
        }
        case FullFileSystem:
            limit = std::make_unique<FileSizeLimit>(1024);
            return limit->isActive();
        }
        return false;
    }

    // Takes the fault away again; false when that failed.
    bool repair()
    {
        const QString folder = QFileInfo(file).path();
        switch (kind) {
        case Refused: return other->exec("DROP TRIGGER refuse;") == 0;
        case Locked: return other->exec("COMMIT;") == 0;
        case ReadOnlyFile: return QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        case ReadOnlyFolder: return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        case Directory: return QDir().rmdir(file);
        case NotADatabase: return QFile::remove(file);
        case FullFileSystem: limit.reset(); return true;
        }
        return false;
    }

private:
    const Kind kind;
    const std::string table;
    QString file;
    std::unique_ptr<SqliteDb> other;
    std::unique_ptr<FileSizeLimit> limit;
};
