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
    bool isOpen() const { return master >= 0; }
    int masterFd() const { return master; }
    QString slavePath() const { return slaveName; }

    // Makes the slave the port "COMn" of the current data prefix (dosdevices/comn).
    bool linkAsPort(const QString &portName);
    // The baud rate the panel set on the line, 0 when unknown.
    int baudRate() const;

private:
    int master = -1;
    int slaveKeeper = -1;
    QString slaveName;
    QString linkPath;
};
