/*
 * Tests the numeric and full-size on-screen keyboards by clicking their real key buttons, located
 * by object name or by the Latin character each key gives, and then checking the keyboard's edit
 * line, its mode and its toggle buttons. Each keyboard is made by Keyboard::createKeyboard without
 * a parent, owned by a unique_ptr, and opened through showFor with an optional target that
 * receives the accepted text. Further cases check how the line edits and the text edits share
 * keyboards, and how TextEditEmbedded asks before it changes a recipe description. The last case
 * saves screenshots for a person to inspect.
 */
#include "keyboard.h"
#include "lineeditembedded.h"
#include "modalanswer.h"
#include "texteditembedded.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

// The on-screen keyboards, driven through their real keys, and the text edit that
// opens the text edits' keyboard.
class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void fullsizeModesGiveTheirCharacters_data();
    void fullsizeModesGiveTheirCharacters();
    void numericKeysEditTheSelectedText_data();
    void numericKeysEditTheSelectedText();
    void physicalKeysAcceptOrEscape_data();
    void physicalKeysAcceptOrEscape();
    void typedTextDoesNotStayAfterClosing_data();
    void typedTextDoesNotStayAfterClosing();
    void geometryAndKeyTables();
    void threeSharedKeyboards();
    void textEditDescriptionChanges_data();
    void textEditDescriptionChanges();
    void renderKeyboards();
};

namespace {

// Records what a keyboard hands over.
class Target : public QWidget, public EmbeddedEditInterface
{
public:
    // Keeps every delivery in order, so a test can tell a single delivery from none and see the
    // exact string handed over.
    void enterText(QString text) override { received << text; }
    QStringList received;
};

// Returns null when the keyboard has no QLineEdit named "lineEdit"; the callers dereference the
// result without checking it.
QLineEdit *editLine(Keyboard *keyboard)
{
    return keyboard->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
}

// The name is a Latin-1 object name such as "shiftButton"; a missing button yields null, which
// QTest::mouseClick would then be given.
QPushButton *control(Keyboard *keyboard, const char *name)
{
    return keyboard->findChild<QPushButton *>(QLatin1String(name));
}

// The character key whose Latin base character is `character` (the space bar for a
// blank); on the numeric keyboard every mode gives the same character.
KeyboardButton *key(Keyboard *keyboard, QChar character)
{
    // The space bar has its own object name, so it is fetched by that name instead of by the
    // characters it gives.
    if (character == QLatin1Char(' '))
        return keyboard->findChild<KeyboardButton *>(QStringLiteral("spaceKey"));
    // Only the character keys have no object name, which keeps the named keys out of the match;
    // comparing in EN mode lets one Latin letter reach the same key whatever layout is active.
    for (KeyboardButton *key : keyboard->findChildren<KeyboardButton *>())
        if (key->objectName().isEmpty() && key->character(Keyboard::EN) == character)
            return key;
    // A null result is reported by press through QVERIFY2, with the failing step as the message.
    return nullptr;
}

// Steps: "Shift", "Caps", "Alt", "Lang", "BS" (backspace), "Left", "Right", or characters whose keys are
// pressed in turn.
void press(Keyboard *keyboard, const QStringList &steps)
{
    // Maps each step word to the object name of its button; any other step is taken as characters
    // to type.
    const std::pair<const char *, const char *> controls[] = {
        {"Shift", "shiftButton"}, {"Caps", "capsButton"}, {"Alt", "altButton"},
        {"Lang", "languageButton"}, {"BS", "backspaceButton"}, {"Left", "leftListButton"},
        {"Right", "rightListButton"}};
    for (const QString &step : steps) {
        bool isControl = false;
        // There is no break, but the step words differ from one another, so at most one entry
        // matches.
        for (const auto &[stepName, controlName] : controls)
            if (step == QLatin1String(stepName)) {
                QTest::mouseClick(control(keyboard, controlName), Qt::LeftButton);
                isControl = true;
            }
        // A control word is never typed as letters, so a step of "Shift" presses the shift button
        // and not the keys S, h, i, f, t.
        if (isControl)
            continue;
        // Each character is its own click, so "qm/" presses three keys in turn.
        for (QChar character : step) {
            KeyboardButton *button = key(keyboard, character);
            // On failure QVERIFY2 returns from press alone; the test has already been marked
            // failed and goes on without the remaining steps.
            QVERIFY2(button, qPrintable(step));
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
}

using KeyboardPtr = std::unique_ptr<Keyboard>;

// The target may be null, in which case only the keyboard's own edit line shows the result; the
// same description caption is used for every keyboard opened here.
KeyboardPtr openKeyboard(Keyboard::Type type, EmbeddedEditInterface *target, const QString &text)
{
    KeyboardPtr keyboard(Keyboard::createKeyboard(type, nullptr));
    keyboard->showFor(target, QStringLiteral("Масса дозы, кг"), text);
    return keyboard;
}

} // namespace

void KeyboardTest::fullsizeModesGiveTheirCharacters_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode"); // the mode left behind

    // The full-size keyboard opens in the Cyrillic layout (see the first row), so the Latin cases
    // press "Lang" first.
    const auto en = [](QStringList steps) { return QStringList{QStringLiteral("Lang")} + steps; };
    QTest::newRow("opens Cyrillic, small") << QStringList{QStringLiteral("qm/")}
                                           << QStringLiteral("йь.") << int(Keyboard::LC);
    QTest::newRow("shift holds for one letter")
        << en({QStringLiteral("Shift"), QStringLiteral("qq")}) << QStringLiteral("Qq")
        << int(Keyboard::EN);
    QTest::newRow("caps stays") << en({QStringLiteral("Caps"), QStringLiteral("qq")})
                                << QStringLiteral("QQ") << int(Keyboard::EN_CAPS);
    QTest::newRow("caps and shift give a small letter")
        << en({QStringLiteral("Caps"), QStringLiteral("Shift"), QStringLiteral("qq")})
        << QStringLiteral("qQ") << int(Keyboard::EN_CAPS);
    // The space bar uses up the shift, so the next q gives a small й and the mode drops back to
    // LC.
    QTest::newRow("shift and space bar") << QStringList{QStringLiteral("Shift"), QStringLiteral(" q")}
                                         << QStringLiteral(" й") << int(Keyboard::LC);
    QTest::newRow("alt releases caps, gives base characters")
        << en({QStringLiteral("Caps"), QStringLiteral("Alt"), QStringLiteral("qq")})
        << QStringLiteral("qq") << int(Keyboard::EN);
    QTest::newRow("shift releases alt") << en({QStringLiteral("Alt"), QStringLiteral("Shift"), QStringLiteral("q")})
                                        << QStringLiteral("Q") << int(Keyboard::EN);
    // Caps is pressed in the Cyrillic layout; after "Lang" the mode is EN_CAPS, so the layout
    // switch keeps the caps bit.
    QTest::newRow("layout switch keeps caps") << QStringList{QStringLiteral("Caps"), QStringLiteral("Lang"), QStringLiteral("q")}
                                              << QStringLiteral("Q") << int(Keyboard::EN_CAPS);
    QTest::newRow("latin 7 with shift") << en({QStringLiteral("Shift"), QStringLiteral("7")})
                                        << QStringLiteral("7") << int(Keyboard::EN);
    // Shift holds for one key only, so it is pressed again before the 4.
    QTest::newRow("cyrillic shifted digits") << QStringList{QStringLiteral("Shift"), QStringLiteral("7"), QStringLiteral("Shift"), QStringLiteral("4")}
                                             << QStringLiteral("?;") << int(Keyboard::LC);
    QTest::newRow("soft sign") << QStringList{QStringLiteral("Shift"), QStringLiteral("m"), QStringLiteral("Caps"), QStringLiteral("m")}
                               << QStringLiteral("ьЬ") << int(Keyboard::LC_CAPS);
    QTest::newRow("cyrillic full stop and comma") << QStringList{QStringLiteral("/"), QStringLiteral("Shift"), QStringLiteral("/")}
                                                  << QStringLiteral(".,") << int(Keyboard::LC);
    QTest::newRow("latin punctuation") << en({QStringLiteral("Shift"), QStringLiteral("2"), QStringLiteral("\\"), QStringLiteral("Shift"), QStringLiteral("\\")})
                                       << QStringLiteral("@\\|") << int(Keyboard::EN);
    QTest::newRow("points are not limited") << QStringList{QStringLiteral("//")}
                                            << QStringLiteral("..") << int(Keyboard::LC);
    // Trace: "qw" gives "йц", Left puts the cursor between the two, e inserts "у", Right moves to
    // the end, r appends "к", giving "йуцк" with no text selected.
    QTest::newRow("cursor keys move without selecting")
        << QStringList{QStringLiteral("qw"), QStringLiteral("Left"), QStringLiteral("e"), QStringLiteral("Right"), QStringLiteral("r")}
        << QStringLiteral("йуцк") << int(Keyboard::LC);
}

void KeyboardTest::fullsizeModesGiveTheirCharacters()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(int, mode);
    // The expected texts leave out "старый", so typing replaces the text the keyboard opened with.
    KeyboardPtr keyboard = openKeyboard(Keyboard::FullsizeKeyboard, nullptr, QStringLiteral("старый"));
    press(keyboard.get(), steps);
    QCOMPARE(editLine(keyboard.get())->text(), text);
    // The mode is a set of bits; each of the three toggle buttons must be checked exactly when its
    // bit (SHIFT, CAPS or ALT) is set in the mode left behind.
    QCOMPARE(keyboard->keyboardMode(), mode);
    QCOMPARE(control(keyboard.get(), "shiftButton")->isChecked(), bool(mode & Keyboard::SHIFT));
    QCOMPARE(control(keyboard.get(), "capsButton")->isChecked(), bool(mode & Keyboard::CAPS));
    QCOMPARE(control(keyboard.get(), "altButton")->isChecked(), bool(mode & Keyboard::ALT));
}

void KeyboardTest::numericKeysEditTheSelectedText_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");

    // The opening text is selected, so the first key replaces all of "1.5".
    QTest::newRow("a key replaces the selection") << QStringLiteral("1.5") << QStringList{QStringLiteral("7")} << QStringLiteral("7");
    // A point is refused while the text already holds one, even though the whole text is selected
    // and would be replaced.
    QTest::newRow("a second point is refused") << QStringLiteral("1.5") << QStringList{QStringLiteral(".")} << QStringLiteral("1.5");
    QTest::newRow("one point on an empty line") << QString() << QStringList{QStringLiteral("..")} << QStringLiteral(".");
    QTest::newRow("all keys") << QString() << QStringList{QStringLiteral("1234567890.")} << QStringLiteral("1234567890.");
    // Trace: BS deletes the selected "12", "34" is typed, and the second BS removes the 4, leaving
    // "3".
    QTest::newRow("backspace removes the selection, then one character")
        << QStringLiteral("12") << QStringList{QStringLiteral("BS"), QStringLiteral("34"), QStringLiteral("BS")} << QStringLiteral("3");
}

void KeyboardTest::numericKeysEditTheSelectedText()
{
    QFETCH(QString, initial);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    KeyboardPtr keyboard = openKeyboard(Keyboard::NumericKeyboard, nullptr, initial);
    press(keyboard.get(), steps);
    QCOMPARE(editLine(keyboard.get())->text(), text);
}

void KeyboardTest::physicalKeysAcceptOrEscape_data()
{
    QTest::addColumn<int>("physicalKey");
    QTest::addColumn<QStringList>("received");
    QTest::newRow("Return") << int(Qt::Key_Return) << QStringList{QStringLiteral(" 12 ")};
    QTest::newRow("Enter") << int(Qt::Key_Enter) << QStringList{QStringLiteral(" 12 ")};
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QStringList();
}

void KeyboardTest::physicalKeysAcceptOrEscape()
{
    QFETCH(int, physicalKey);
    QFETCH(QStringList, received);
    Target target;
    // The spaces around 12 show whether the text is trimmed on delivery.
    KeyboardPtr keyboard = openKeyboard(Keyboard::NumericKeyboard, &target, QStringLiteral(" 12 "));
    QSignalSpy entered(keyboard.get(), &Keyboard::textEntered);
    // The key goes to the edit line itself, as a physical keyboard would send it, not to any
    // on-screen button.
    QTest::keyClick(editLine(keyboard.get()), Qt::Key(physicalKey));
    QVERIFY(keyboard->isHidden());
    // Delivered exactly as typed, untrimmed.
    QCOMPARE(target.received, received);
    // The signal fires once for each delivery: once for Return or Enter, never for Escape.
    QCOMPARE(entered.count(), received.size());
}

void KeyboardTest::typedTextDoesNotStayAfterClosing_data()
{
    QTest::addColumn<QByteArray>("closeWith");
    QTest::newRow("accept") << QByteArray("acceptButton");
    QTest::newRow("escape") << QByteArray("escButton");
}

// The keyboard is shared by all fields: a password typed for one field must not be
// left in it for the next.
void KeyboardTest::typedTextDoesNotStayAfterClosing()
{
    QFETCH(QByteArray, closeWith);
    Target target;
    KeyboardPtr keyboard = openKeyboard(Keyboard::NumericKeyboard, &target, QString());
    // Password echo mode matches the case the test guards: a secret typed for one field.
    keyboard->setEchoMode(QLineEdit::Password);
    press(keyboard.get(), {QStringLiteral("4711")});
    // closeWith holds a button's object name, so one test body covers both the accept and the
    // escape button.
    QTest::mouseClick(control(keyboard.get(), closeWith.constData()), Qt::LeftButton);
    QVERIFY(keyboard->isHidden());
    QVERIFY(editLine(keyboard.get())->text().isEmpty());
}

void KeyboardTest::geometryAndKeyTables()
{
    KeyboardPtr fullsize(Keyboard::createKeyboard(Keyboard::FullsizeKeyboard, nullptr));
    KeyboardPtr numeric(Keyboard::createKeyboard(Keyboard::NumericKeyboard, nullptr));
    // Both sizes are whole multiples of the 52-pixel key: 15 by 6 and 12 by 5 keys' worth.
    QCOMPARE(fullsize->size(), QSize(780, 312));
    QCOMPARE(numeric->size(), QSize(624, 260));
    QVERIFY(fullsize->isModal());

    // Every key of both tables got its characters: 47 + space bar, 11.
    const auto captions = [](Keyboard *keyboard) {
        QString all;
        // findChildren returns the keys in the order they were created, so the compared string
        // also fixes the order of the key tables.
        for (KeyboardButton *key : keyboard->findChildren<KeyboardButton *>())
            if (key->objectName().isEmpty())
                all += key->text();
        return all;
    };
    QCOMPARE(captions(fullsize.get()), QStringLiteral("ё1234567890-=\\йцукенгшщзхъфывапролджэячсмитьбю."));
    QCOMPARE(captions(numeric.get()), QStringLiteral("7894561230."));
    // The first row's digit 1 sits one key width in and one key height down.
    QCOMPARE(key(fullsize.get(), QLatin1Char('1'))->geometry(), QRect(52, 52, 52, 52));
    // Worked: 182 + 9 × 52 = 650, and 208 = 4 × 52, so the key giving "/" in EN mode stands in the
    // fifth row.
    QCOMPARE(key(fullsize.get(), QLatin1Char('/'))->geometry(), QRect(182 + 9 * 52, 208, 52, 52));
    // The numeric 0 key is 104 pixels wide, two key widths.
    QCOMPARE(key(numeric.get(), QLatin1Char('0'))->geometry(), QRect(416, 208, 104, 52));
    QCOMPARE(control(fullsize.get(), "languageButton")->text(), QStringLiteral("EN/RU"));
}

void KeyboardTest::threeSharedKeyboards()
{
    QWidget form;
    LineEditEmbedded numericField(&form);
    LineEditEmbedded first(&form);
    LineEditEmbedded second(&form);
    // The property is set after construction and before keyboard() is first called; a line edit
    // without it gets the numeric keyboard.
    first.setProperty("KeyboardType", int(Keyboard::FullsizeKeyboard));
    second.setProperty("KeyboardType", int(Keyboard::FullsizeKeyboard));
    TextEditEmbedded description(&form);
    TextEditEmbedded otherDescription(&form);

    QVERIFY(numericField.keyboard());
    QCOMPARE(numericField.keyboard()->keyboardType(), Keyboard::NumericKeyboard);
    // Line edits asking for the same type share a single keyboard, while the text edits share a
    // full-size one that is separate from it.
    QCOMPARE(first.keyboard(), second.keyboard());
    QCOMPARE(first.keyboard()->keyboardType(), Keyboard::FullsizeKeyboard);
    QCOMPARE(description.keyboard(), otherDescription.keyboard());
    QVERIFY(description.keyboard() != first.keyboard());
    QCOMPARE(description.keyboard()->keyboardType(), Keyboard::FullsizeKeyboard);
}

void KeyboardTest::textEditDescriptionChanges_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer"); // empty: no question expected
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("announced");

    // A box that shows the placeholder counts as having no description, so the first text typed is
    // taken without a question.
    const QString placeholder = TextEditEmbedded::placeholder();
    QTest::newRow("first description, no question") << placeholder << QStringLiteral("abc") << QString() << QStringLiteral("abc") << true;
    // A case-insensitive match counts as no change: no question is asked, the shown text stays and
    // nothing is announced.
    QTest::newRow("same text, case ignored") << QStringLiteral("abc") << QStringLiteral("ABC") << QString() << QStringLiteral("abc") << false;
    QTest::newRow("change refused") << QStringLiteral("abc") << QStringLiteral("abd") << QStringLiteral("Нет") << QStringLiteral("abc") << false;
    QTest::newRow("change confirmed") << QStringLiteral("abc") << QStringLiteral("abd") << QStringLiteral("Да") << QStringLiteral("abd") << true;
    // Clearing the description puts the placeholder back and announces the placeholder text
    // itself.
    QTest::newRow("cleared, placeholder announced") << QStringLiteral("abc") << QString() << QStringLiteral("Да") << placeholder << true;
    // The typed text is read back with toPlainText, so markup must come through as literal
    // characters.
    QTest::newRow("markup stays text") << placeholder << QStringLiteral("<b>x</b>") << QString() << QStringLiteral("<b>x</b>") << true;
}

void KeyboardTest::textEditDescriptionChanges()
{
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, result);
    QFETCH(bool, announced);

    QWidget form;
    auto *edit = new TextEditEmbedded(&form);
    edit->setDescription(QStringLiteral("Описание рецепта"));
    edit->setPlainText(shown);
    form.show();
    QSignalSpy changed(edit, &TextEditEmbedded::descriptionChanged);

    // Any mouse button opens the keyboard; a placeholder is not offered for editing.
    QTest::mouseClick(edit->viewport(), Qt::RightButton);
    Keyboard *keyboard = edit->keyboard();
    QVERIFY(keyboard->isVisible());
    QCOMPARE(editLine(keyboard)->text(), shown == TextEditEmbedded::placeholder() ? QString() : shown);

    editLine(keyboard)->setText(typed);
    // ModalAnswer stands ready to answer the next question box with the given button text; when no
    // question is expected it is still created, and answered must then stay false.
    ModalAnswer question(answer.isEmpty() ? QStringLiteral("Да") : answer);
    QTest::mouseClick(control(keyboard, "acceptButton"), Qt::LeftButton);
    QCOMPARE(question.answered, !answer.isEmpty());
    if (question.answered)
        QCOMPARE(question.boxText, QStringLiteral("Изменить описание рецепта"));
    QCOMPARE(edit->toPlainText(), result);
    // The signal must fire once with the resulting text when the description changes, and not at
    // all otherwise.
    QCOMPARE(changed.count(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(changed.first().first().toString(), result);
    QVERIFY(keyboard->isHidden());
}

// For a person to look at: the Russian texts must not be clipped.
void KeyboardTest::renderKeyboards()
{
    // The screenshots are written next to the test executable, so they can be found after the run.
    const QString folder = QCoreApplication::applicationDirPath();
    KeyboardPtr numeric = openKeyboard(Keyboard::NumericKeyboard, nullptr, QStringLiteral("12.5"));
    // The keyboard's QTextBrowser is filled with a long description to show how the help text
    // wraps.
    numeric->findChild<QTextBrowser *>()->setText(
        QStringLiteral("<b>Масса дозы</b><br>Масса одной дозы в килограммах, от 0 до 999.999. "
                       "Значение записывается в контроллер дозатора после нажатия клавиши ввода."));
    QVERIFY(numeric->grab().save(QDir(folder).filePath(QStringLiteral("keyboard-numeric.png"))));
    KeyboardPtr fullsize = openKeyboard(Keyboard::FullsizeKeyboard, nullptr, QStringLiteral("Описание рецепта"));
    QVERIFY(fullsize->grab().save(QDir(folder).filePath(QStringLiteral("keyboard-fullsize-ru.png"))));
    // Lang then Shift shows the Latin layout in its shifted state, which is the third screenshot.
    press(fullsize.get(), {QStringLiteral("Lang"), QStringLiteral("Shift")});
    QVERIFY(fullsize->grab().save(QDir(folder).filePath(QStringLiteral("keyboard-fullsize-en-shift.png"))));
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
