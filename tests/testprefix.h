#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// Points the data prefix ($XDG_DATA_HOME/line-panel, read through QStandardPaths on
// every call) at a fresh temporary folder while this object lives, so that each run,
// or each test function, starts without drives or port entries.
class TestPrefix
{
public:
    TestPrefix()
        : previous(qgetenv("XDG_DATA_HOME")), hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        if (dir.isValid())
            qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    }
    ~TestPrefix()
    {
        if (hadPrevious)
            qputenv("XDG_DATA_HOME", previous);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TestPrefix(const TestPrefix &) = delete;
    TestPrefix &operator=(const TestPrefix &) = delete;

    bool isValid() const { return dir.isValid(); }
    // The folder XDG_DATA_HOME names (the prefix is its subfolder "line-panel").
    QString dataHome() const { return dir.path(); }

private:
    const QByteArray previous;
    const bool hadPrevious;
    QTemporaryDir dir;
};
