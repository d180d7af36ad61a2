#include "storedpassword.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

namespace storedPassword {

namespace {

const QLatin1String Tag("pbkdf2-sha256$");
// Slow enough to make guessing from a copied file costly, quick enough for a login
// on the panel; a stored value names its own count, so it can be raised later.
constexpr int Iterations = 100000;
// A stored count above this is refused: a damaged or planted value must not hold
// the panel for minutes at a login.
constexpr int MaxIterations = 10 * Iterations;
constexpr int SaltBytes = 16;
constexpr int DigestBytes = 32;

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QString tagged(int iterations, const QByteArray &salt, const QByteArray &digest)
{
    return Tag + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
           + QString::fromLatin1(digest.toBase64());
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    for (quint32 block = 1; key.size() < length; ++block) {
        QByteArray blockIndex(4, '\0');
        qToBigEndian(block, blockIndex.data());
        mac.reset();
        mac.addData(salt);
        mac.addData(blockIndex);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t.at(j) ^ u.at(j));
        }
        key += t;
    }
    return key.left(length);
}

bool isTagged(const QString &stored)
{
    return stored.startsWith(Tag);
}

QString make(const QString &password)
{
    if (password.isEmpty())
        return QString();
    quint32 words[SaltBytes / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char *>(words), SaltBytes);
    return tagged(Iterations, salt,
                  pbkdf2Sha256(password.toUtf8(), salt, Iterations, DigestBytes));
}

bool matches(const QString &entry, const QString &stored)
{
    if (!isTagged(stored))
        return entry == stored;
    const QStringList fields = stored.mid(Tag.size()).split(u'$');
    if (fields.size() != 3)
        return false;
    bool ok = false;
    const int iterations = fields.at(0).toInt(&ok);
    const QByteArray salt = QByteArray::fromBase64(fields.at(1).toLatin1());
    const QByteArray digest = QByteArray::fromBase64(fields.at(2).toLatin1());
    if (!ok || iterations < 1 || iterations > MaxIterations || digest.isEmpty())
        return false;
    return sameBytes(pbkdf2Sha256(entry.toUtf8(), salt, iterations, digest.size()), digest);
}

} // namespace storedPassword
