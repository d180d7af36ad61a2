#pragma once

#include "command.h"

#include <QString>
#include <QtPlugin>

#include <memory>

// The command binding of a kit widget: one controller command named by its 8-bit code
// and parameter, and the descriptor of it that the widget passes with `commandEntered`.
// Invariant: the descriptor exists and its code, parameter and data type equal the
// binding's. A plain mix-in of the widget classes; GUI thread only.
class EmbeddedCommandInterface
{
public:
    EmbeddedCommandInterface(const EmbeddedCommandInterface &) = delete;
    EmbeddedCommandInterface &operator=(const EmbeddedCommandInterface &) = delete;

    Command_Types::ProtocolType protocol() const { return protocolType; }
    // Rebuilds the descriptor, whatever the protocol.
    void applyProtocol(Command_Types::ProtocolType protocol);

    // A number, because forms and the property system carry the data type as one.
    int datatype() const { return dataType; }
    void applyDatatype(int dataType);

    uint commandCode() const { return code; }
    void setCommandCode(uint code); // keeps the low 8 bits
    uint commandCodeParam() const { return param; }
    void setCommandCodeParam(uint param); // keeps the low 8 bits

    QString commandData() const { return data; }
    void setCommandData(const QString &data) { this->data = data; }

    const Command *boundCommand() const { return command.get(); }
    // Whether the binding names the command (code, param).
    bool isBoundTo(quint8 code, quint8 param) const { return this->code == code && this->param == param; }

protected:
    EmbeddedCommandInterface();
    ~EmbeddedCommandInterface();

    // Whether the command signals go out.
    bool sendsCommands() const { return protocolType != Command_Types::NONE_PROTOCOL; }

private:
    Command_Types::ProtocolType protocolType = Command_Types::ZELK_2_PROTOCOL;
    Command_Types::DataType dataType = Command_Types::RAW_INT32;
    std::unique_ptr<ZELK21Command> command;
    quint8 code = 0;
    quint8 param = 0;
    QString data = QStringLiteral("");
};

Q_DECLARE_INTERFACE(EmbeddedCommandInterface, "EmbeddedCommandInterface")
