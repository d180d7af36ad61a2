#pragma once

#include <QtGlobal>

#include <cstddef>

// The K730 controller's vocabulary as data: its command table, and its error and state
// texts by number. Plain constant tables; the doser builds its descriptors from them.

// What a full update and the two polling lists do with a command.
enum K730CommandUse : quint8 {
    NoListUse = 0,
    PollUse = 0x01,   // read cyclically while the device works
    CheckUse = 0x02,  // read cyclically while the device needs checking
    ActionUse = 0x04, // only ever written: a full update never reads it
};

struct K730CommandRow
{
    quint8 code;
    quint8 param;
    bool inRecipe;
    int dataType; // 0 to 3 fixed point with that many decimals, 4 a raw 32-bit integer
    const char *description; // UTF-8, stored as it is
    const char *widget;      // panel widget whose entries write the command; null for none
    quint8 use;              // K730CommandUse flags
};

struct K730NumberedTexts
{
    const char *error; // translatable source texts, UTF-8
    const char *state;
};

extern const K730CommandRow k730CommandRows[];
extern const std::size_t k730CommandCount;
// Index = the error or state number that the controller reports in `ntxt`.
extern const K730NumberedTexts k730NumberedTexts[];
extern const std::size_t k730NumberedTextCount;
