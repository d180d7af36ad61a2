#pragma once

// File-system faults a site meets, made on real files for the time an object lives.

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
