/*
 * Builds, copies and keys command descriptors. Both constructors store their arguments as given
 * and leave currentValue, auxValue0, enabled and readOnFullUpdate at the defaults the class sets.
 * The copy constructor and assignment both go through copyFrom, which copies every descriptor
 * member but never the widget's parent. ZELK21Command reuses all of this and adds only
 * commandType.
 */
#include "command.h"

#include <utility>

Command::Command(quint8 code, quint8 param, bool inRecipe, double auxValue1, double auxValue2,
                 double auxValue3, Command_Types::DataType dataType, quint8 auxByte,
                 QString description, QWidget *parent)
    : QWidget(parent),
      code(code),
      param(param),
      dataType(dataType),
      auxByte(auxByte),
      description(std::move(description)),
      auxValue1(auxValue1),
      auxValue2(auxValue2),
      auxValue3(auxValue3),
      inRecipe(inRecipe)
{
}

// QWidget itself cannot be copied: the copy is a new, parentless widget that takes
// the descriptor's members.
Command::Command(const Command &other)
    : QWidget(nullptr)
{
    copyFrom(other);
}

Command &Command::operator=(const Command &other)
{
    // Returning early on self-assignment matters here, because the setParent call below would
    // otherwise pull a widget out of its own form.
    if (this == &other)
        return *this;
    copyFrom(other);
    // The target loses its place in its widget tree, and the source's parent is not passed on, so
    // the widget's owner must now delete it.
    setParent(nullptr);
    return *this;
}

void Command::copyFrom(const Command &other)
{
    code = other.code;
    param = other.param;
    dataType = other.dataType;
    auxByte = other.auxByte;
    description = other.description;
    currentValue = other.currentValue;
    auxValue0 = other.auxValue0;
    auxValue1 = other.auxValue1;
    auxValue2 = other.auxValue2;
    auxValue3 = other.auxValue3;
    inRecipe = other.inRecipe;
    enabled = other.enabled;
    readOnFullUpdate = other.readOnFullUpdate;
}

int Command::getCommandKey() const
{
    // For example, code 0x40 and param 3 give 64 * 256 + 3 = 16387. A param is below 256, so each
    // pair has its own key in 0 to 65535.
    return code * 256 + param;
}

ZELK21Command::ZELK21Command(quint8 code, quint8 param, bool inRecipe, double auxValue1,
                             double auxValue2, double auxValue3, Command_Types::DataType dataType,
                             ZELK21Command::CommandType commandType, quint8 auxByte,
                             QString description, QWidget *parent)
    : Command(code, param, inRecipe, auxValue1, auxValue2, auxValue3, dataType, auxByte,
              std::move(description), parent),
      commandType(commandType)
{
}

ZELK21Command::ZELK21Command(const ZELK21Command &other)
    : Command(other), commandType(other.commandType)
{
}

ZELK21Command &ZELK21Command::operator=(const ZELK21Command &other)
{
    // Command's assignment handles the self-check and the unparenting, so only commandType is
    // added here.
    Command::operator=(other);
    commandType = other.commandType;
    return *this;
}

int ZELK21Command::getCommandKey() const
{
    return code * 256 + param;
}
