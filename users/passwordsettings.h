#pragma once

#include <QString>

// The passwords of the user module that the site sets in settings.ini (group
// "users"). Each may hold a plain password or a stored form made by
// storedPassword::make, so that the file need not hold a password in the clear.
namespace passwordSettings {

extern const QLatin1String MasterPasswordKey;
extern const QLatin1String DefaultPasswordKey;
extern const QLatin1String NamedMasterPasswordKey;

// The master password that opens every level while the login allows it; the empty
// text switches it off. Default "3958".
QString masterPassword();

// The master password of the named-user login, which opens every user while that
// login allows it; the empty text switches it off. Default "qpzm71vbn28xcrt39h".
QString namedMasterPassword();

// The password that new user tables give their protected levels and their default
// users, in the stored form (a fresh salt at each call when the setting is plain).
// Default "70814".
QString defaultPasswordStored();

} // namespace passwordSettings
