/*
 * Keeps a widget's command binding and its descriptor in step: the constructor builds the
 * descriptor through applyProtocol, and each setter writes its value both to its own field and
 * into the descriptor.
 */
#include "embeddedcommandinterface.h"

EmbeddedCommandInterface::EmbeddedCommandInterface()
{
    applyProtocol(Command_Types::ZELK_2_PROTOCOL);
}

EmbeddedCommandInterface::~EmbeddedCommandInterface() = default;

void EmbeddedCommandInterface::applyProtocol(Command_Types::ProtocolType protocol)
{
    protocolType = protocol;
    // Replaces the descriptor and destroys the old one, so a pointer taken from boundCommand
    // before this call no longer holds.
    command = std::make_unique<ZELK21Command>(code, param, false, 0.0, 0.0, 0.0,
                                              Command_Types::UNSET_DATA_TYPE,
                                              ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString(),
                                              nullptr);
    command->dataType = dataType;
}

void EmbeddedCommandInterface::applyDatatype(int type)
{
    dataType = Command_Types::DataType(type);
    command->dataType = dataType;
}

void EmbeddedCommandInterface::setCommandCode(uint value)
{
    // Example: 0x1A5 is stored as 0xA5.
    code = quint8(value);
    command->code = code;
}

void EmbeddedCommandInterface::setCommandCodeParam(uint value)
{
    param = quint8(value);
    command->param = param;
}
