#pragma once

#include <QString>

// The settings the panel keeps (password defaults, the master password): one INI file,
// settings.ini in the data prefix, readable and writable by its owner only. Each call
// reads the file afresh, so a change by the site takes effect without a restart.
// Callable from the GUI thread.
namespace platform {

QString settingsFilePath();

// The text stored under `key`, or `defaultValue` when the key is missing. A key that
// is present with an empty value gives the empty text.
QString settingText(const QString &key, const QString &defaultValue);

// Stores `value` under `key`, creating the file with mode 0600 when it is missing.
// False when the file could not be written.
bool setSettingText(const QString &key, const QString &value);

} // namespace platform
