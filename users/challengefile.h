#pragma once

#include <QtGlobal>

// The challenge number of the highest level's login, kept in "C:\windows\system.dat"
// (through the drive map) as four little-endian bytes, so that it stays the same
// until a login uses it up.
namespace challengeFile {

// Lowest and highest challenge number: six decimal digits, within three bytes.
constexpr quint32 Lowest = 100000;
constexpr quint32 Highest = 999999;

// The number in the file. When the file is missing, unreadable or shorter than four
// bytes, a new number is drawn from the system's secure random source and written.
quint32 current();

// Deletes the file, so that the next challenge is a new number.
void remove();

} // namespace challengeFile
