/*
 * Exercises the password-storage helpers with Qt Test: the PBKDF2-SHA256 routine against fixed
 * vectors, the salted stored form that storedPassword makes and checks, the settings file read and
 * written through passwordSettings and platform, and the challenge file together with the
 * seven-digit answer LoginUserSimple derives from its number. Each data function feeds its paired
 * test row by row through QFETCH. Tests that touch files construct a TestPrefix first, and every
 * path they check is built from its dataHome(), so the prefix must exist before the first settings
 * or challenge call.
 */
#include "challengefile.h"
#include "drivemap.h"
#include "loginusersimple.h"
#include "passwordsettings.h"
#include "settings.h"
#include "storedpassword.h"
#include "testprefix.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

// The stored password form, the settings file that holds the master and default
// passwords, and the challenge file.
class StoredPasswordTest : public QObject
{
    Q_OBJECT

private slots:
    void pbkdf2MatchesIndependentVectors_data();
    void pbkdf2MatchesIndependentVectors();
    void storedFormMatching_data();
    void storedFormMatching();
    void storedFormIsSaltedAndPrintable();
    void settingsFileIsPrivate();
    void challengeFileKeepsItsNumber();
    void challengeAnswerIsSevenDigits();
};

void StoredPasswordTest::pbkdf2MatchesIndependentVectors_data()
{
    // Computed with Python's hashlib.pbkdf2_hmac("sha256", ...).
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("key");
    // One iteration checks the single-block case without the iteration loop, and 4096 iterations
    // check the loop itself.
    QTest::newRow("one iteration") << QByteArray("password") << QByteArray("salt") << 1
        << QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096
        << QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // The expected key is 40 bytes, longer than one 32-byte SHA-256 output, so this row forces a
    // second block to be derived and appended.
    QTest::newRow("two blocks") << QByteArray("passwordPASSWORDpassword")
        << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
        << QByteArray::fromHex("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
    // The password goes in as UTF-8 bytes, so this row checks that non-ASCII bytes are hashed as
    // given.
    QTest::newRow("UTF-8 password") << QStringLiteral("пароль").toUtf8() << QByteArray("salt") << 1000
        << QByteArray::fromHex("223285127a21306d553fc9afe3d025edf1cc042ca32337166829f4b6cbacf061");
}

void StoredPasswordTest::pbkdf2MatchesIndependentVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, key);
    // The requested length is key.size(), so each row also picks how many blocks are produced, and
    // comparing hex gives readable output on failure.
    QCOMPARE(storedPassword::pbkdf2Sha256(password, salt, iterations, key.size()).toHex(), key.toHex());
}

void StoredPasswordTest::storedFormMatching_data()
{
    QTest::addColumn<QString>("stored"); // "<make>x": the stored form made from x
    QTest::addColumn<QString>("entry");   // "<stored>": the stored text itself
    QTest::addColumn<bool>("matches");

    // The salt changes on every call, so no fixed expected text can be written, and the "<make>"
    // rows build their stored form at run time instead.
    const QString made = QStringLiteral("<make>70814");
    QTest::newRow("salted, right") << made << QStringLiteral("70814") << true;
    QTest::newRow("salted, wrong") << made << QStringLiteral("70815") << false;
    QTest::newRow("salted, empty entry") << made << QString() << false;
    // Typing the stored text itself must fail, so the stored form never works as a password.
    QTest::newRow("salted, its own text typed in") << made << QStringLiteral("<stored>") << false;
    QTest::newRow("salted, Cyrillic and quotes") << QStringLiteral("<make>пароль'\";") << QStringLiteral("пароль'\";") << true;
    // An empty stored value matches only an empty entry, as this row and the next show.
    QTest::newRow("empty, empty entry") << QString() << QString() << true;
    QTest::newRow("empty, any entry") << QString() << QStringLiteral("1") << false;
    // A stored value without the tag is compared as plain text, so equal strings match and
    // anything else fails, letter case included.
    QTest::newRow("plain of an older file, identical") << QStringLiteral("1234") << QStringLiteral("1234") << true;
    QTest::newRow("plain of an older file, other") << QStringLiteral("1234") << QStringLiteral("12345") << false;
    QTest::newRow("plain is case-sensitive") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
    // A tagged value too short to parse must fail even against its own text, so it is not treated
    // as plain text.
    QTest::newRow("damaged tagged value") << QStringLiteral("pbkdf2-sha256$x") << QStringLiteral("pbkdf2-sha256$x") << false;
    // A tagged value with an out-of-range iteration count must not match any entry.
    QTest::newRow("absurd iteration count") << QStringLiteral("pbkdf2-sha256$2000000000$c2FsdA==$AAAA")
                                            << QStringLiteral("x") << false;
}

void StoredPasswordTest::storedFormMatching()
{
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    QFETCH(bool, matches);
    if (stored.startsWith(QLatin1String("<make>")))
        stored = storedPassword::make(stored.mid(6));
    if (entry == QLatin1String("<stored>"))
        entry = stored;
    QCOMPARE(storedPassword::matches(entry, stored), matches);
}

void StoredPasswordTest::storedFormIsSaltedAndPrintable()
{
    const QString first = storedPassword::make(QStringLiteral("70814"));
    const QString second = storedPassword::make(QStringLiteral("70814"));
    QVERIFY(storedPassword::isTagged(first));
    QVERIFY(first != second); // a fresh salt each time
    QVERIFY(!first.contains(QLatin1String("70814")));
    // Every character must lie between 0x21 and 0x7e, which is printable ASCII with no space or
    // control characters.
    for (QChar c : first)
        QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7f, qPrintable(first));
    // An empty password gives an empty stored form, which by the rows above matches only an empty
    // entry.
    QVERIFY(storedPassword::make(QString()).isEmpty());
}

void StoredPasswordTest::settingsFileIsPrivate()
{
    TestPrefix prefix;
    // With no settings file, the readers fall back to built-in values: the master password as
    // clear text, and the default only as a stored form that matches 70814.
    QCOMPARE(passwordSettings::masterPassword(), QStringLiteral("3958"));
    QVERIFY(storedPassword::matches(QStringLiteral("70814"), passwordSettings::defaultPasswordStored()));
    QVERIFY(!QFile::exists(platform::settingsFilePath())); // reading writes nothing

    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser;
    // The first write creates the file, and writing an empty master password tests a key that is
    // present but empty rather than absent.
    QVERIFY(platform::setSettingText(passwordSettings::MasterPasswordKey, QString()));
    const QString path = prefix.dataHome() + QStringLiteral("/line-panel/settings.ini");
    QCOMPARE(platform::settingsFilePath(), path);
    // QFileInfo reports the User flags for the current user, who owns the file, so they are set
    // alongside the Owner flags in the expected mask.
    QCOMPARE(QFileInfo(path).permissions(), ownerOnly);
    QCOMPARE(passwordSettings::masterPassword(), QString()); // present and empty: off

    // The default may be kept in the stored form, so that the file holds no clear text.
    const QString stored = storedPassword::make(QStringLiteral("5555"));
    QVERIFY(platform::setSettingText(passwordSettings::DefaultPasswordKey, stored));
    QCOMPARE(passwordSettings::defaultPasswordStored(), stored);
    // A plain value under the default key is still accepted, through the plain-text comparison.
    QVERIFY(platform::setSettingText(passwordSettings::DefaultPasswordKey, QStringLiteral("6666")));
    QVERIFY(storedPassword::matches(QStringLiteral("6666"), passwordSettings::defaultPasswordStored()));
    // Rewriting the file must keep its owner-only mode.
    QCOMPARE(QFileInfo(path).permissions(), ownerOnly);
}

void StoredPasswordTest::challengeFileKeepsItsNumber()
{
    TestPrefix prefix;
    const QString path = prefix.dataHome() + QStringLiteral("/line-panel/dosdevices/c:/windows/system.dat");
    // current() creates the file when it is absent, so the read below finds it.
    const quint32 number = challengeFile::current();
    QVERIFY(number >= challengeFile::Lowest && number <= challengeFile::Highest);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QCOMPARE(bytes.size(), 4);
    // The file holds the number itself as four little-endian bytes, and the second call returns
    // the same number, so it reads the file back rather than drawing again.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData()), number);
    QCOMPARE(challengeFile::current(), number);

    // A short file is replaced by a new number.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("ab");
    file.close();
    // A file of the wrong size is treated as missing, so an in-range number is drawn and written
    // back as four bytes.
    const quint32 replaced = challengeFile::current();
    QVERIFY(replaced >= challengeFile::Lowest && replaced <= challengeFile::Highest);
    QCOMPARE(QFileInfo(path).size(), qint64(4));

    // remove() deletes the challenge file from the prefix.
    challengeFile::remove();
    QVERIFY(!QFile::exists(path));
}

void StoredPasswordTest::challengeAnswerIsSevenDigits()
{
    QSet<QString> answers;
    // The list covers both bounds and two values between them, and the final size check needs all
    // four answers to differ.
    for (quint32 number : {challengeFile::Lowest, 123456u, 654321u, challengeFile::Highest}) {
        const QString answer = LoginUserSimple::DeriveRootPassword(QString::number(number));
        QCOMPARE(answer.size(), 7);
        // With no leading zero, the answer is a true seven-digit number.
        QVERIFY(answer.at(0) != u'0');
        // The same number must give the same answer on every call, so the derivation is
        // deterministic.
        QCOMPARE(LoginUserSimple::DeriveRootPassword(QString::number(number)), answer);
        answers.insert(answer);
    }
    QCOMPARE(answers.size(), 4);
}

QTEST_MAIN(StoredPasswordTest)
#include "tst_storedpassword.moc"
