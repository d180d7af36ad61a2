#pragma once

#include <QString>

// A pseudo-terminal pair for the far end of a simulated serial line. The master side
// stays with this object; the slave is what the panel opens, directly or as a COM port
// entry of the drive map. The slave is kept open here as well, so that the line does
// not hang up while the panel closes and reopens it.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool open();
    void close();
    // The far end goes as an unplugged adapter does: both ends close, so whoever holds
    // the slave sees the line hang up, and a port entry made by `linkAsPort` stays but
    // links to nothing until `reopen`.
    void hangUp();
    // A new pair; a port entry made before now links to the new slave, as a replugged
    // adapter or a restarted simulator gives. At no moment is the entry missing, which
    // would make the port name fall back to a real serial port.
    bool reopen();
    bool isOpen() const { return master >= 0; }
    int masterFd() const { return master; }
    QString slavePath() const { return slaveName; }

    // Makes the slave the port "COMn" of the current data prefix (dosdevices/comn).
    bool linkAsPort(const QString &portName);
    // The baud rate the panel set on the line, 0 when unknown.
    int baudRate() const;

private:
    bool openEnds();
    void closeEnds();
    // Points the entry at `target` in one step.
    static bool replaceLink(const QString &entry, const QString &target);

    int master = -1;
    int slaveKeeper = -1;
    QString slaveName;
    QString linkPath;
};
