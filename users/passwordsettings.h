#pragma once

#include <QString>

// The two passwords of the user module that the site sets in settings.ini (group
// "users"). Either may hold a plain password or a stored form made by
// storedPassword::make, so that the file need not hold a password in the clear.
namespace passwordSettings {

extern const QLatin1String MasterPasswordKey;
extern const QLatin1String DefaultPasswordKey;

// The master password that opens every level while the login allows it; the empty
// text switches it off. Default "3958".
QString masterPassword();

// The password that new user tables give their protected levels, in the stored form.
// Default "70814".
QString defaultPasswordStored();

} // namespace passwordSettings
