#pragma once

#include <QByteArray>
#include <QString>

// The form in which passwords are kept in the user database:
// - the empty text: no password; only an empty entry matches it;
// - "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and digest in Base64): the
//   PBKDF2-HMAC-SHA256 digest of the UTF-8 password with a random salt;
// - any other text: a plain password written by an earlier build, which matches only
//   the identical entry.
// So the text of a stored value, typed in as a password, never matches it.
namespace storedPassword {

// The stored form of `password`, with a fresh salt; the empty text stays empty.
QString make(const QString &password);

// Whether `entry` is the password that `stored` keeps. A tagged value that cannot be
// read matches nothing.
bool matches(const QString &entry, const QString &stored);

// Whether `stored` carries the tag of the salted form.
bool isTagged(const QString &stored);

// PBKDF2 (RFC 8018) with HMAC-SHA256, `length` bytes of derived key.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length);

} // namespace storedPassword
