/*
 * Reads the user module's passwords from settings, each under its fixed key with a built-in
 * fallback when the key is unset.
 */
#include "passwordsettings.h"

#include "settings.h"
#include "storedpassword.h"

namespace passwordSettings {

const QLatin1String MasterPasswordKey("users/masterPassword");
const QLatin1String DefaultPasswordKey("users/defaultPassword");
const QLatin1String NamedMasterPasswordKey("users/namedMasterPassword");

QString masterPassword()
{
    return platform::settingText(MasterPasswordKey, QStringLiteral("3958"));
}

QString namedMasterPassword()
{
    return platform::settingText(NamedMasterPasswordKey, QStringLiteral("qplo47aqx63ikbl56n"));
}

QString defaultPasswordStored()
{
    const QString value = platform::settingText(DefaultPasswordKey, QStringLiteral("70814"));
    // A plain, non-empty setting is turned into the stored form here, with a new salt at each
    // call; an empty setting stays empty.
    return storedPassword::isTagged(value) ? value : storedPassword::make(value);
}

} // namespace passwordSettings
