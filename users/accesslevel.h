#pragma once

#include <QMetaType>
#include <QObject>

// The access levels of the whole panel. The enumerations are listed in the class's
// meta-object, so their enumerator names can be read at run time; the named-user
// login button that also lives under this name builds on them.
class AccessLevel
{
    Q_GADGET
public:
    // A lower value has more rights: a gate admits the levels below a bound. The fixed
    // underlying type lets any number read from a database be held safely.
    enum AccessLevelTypes : int {
        ACCESS_ROOT = 0,
        ACCESS_ADJUSTER = 1,
        ACCESS_TECHNOLOGIST = 2,
        ACCESS_OPERATOR = 3,
        ACCESS_DENY = 4,
    };
    Q_ENUM(AccessLevelTypes)

    enum RootLoginModeTypes : int {
        SIMPLE_ROOT_LOGIN = 0,   // the highest level logs in with its stored password
        EXTENDED_ROOT_LOGIN = 1, // the highest level logs in by the challenge
    };
    Q_ENUM(RootLoginModeTypes)

    // Makes the plain type names usable in queued connections and signal spies.
    static void registerTypes()
    {
        qRegisterMetaType<AccessLevelTypes>("AccessLevelTypes");
        qRegisterMetaType<RootLoginModeTypes>("RootLoginModeTypes");
    }
};

// Every class uses the types by their plain names, also in signal signatures.
using AccessLevelTypes = AccessLevel::AccessLevelTypes;
using RootLoginModeTypes = AccessLevel::RootLoginModeTypes;
