/*
 * Checks what the command-bound embedded widgets emit when an operator uses them, and in which
 * order: a line edit through its on-screen keyboard, a combo box, a check box and a push button.
 * The record helpers connect each signal overload to one shared string log, one line per emission,
 * so a test compares the exact sequence. Form builds a field like one in the main window, with a
 * role, a doser, an address and a command code. The keyboard is opened by clicking the field and
 * closed with its acceptButton, and ModalAnswer answers confirmation boxes or shows that none
 * appeared.
 */
#include "checkboxembedded.h"
#include "comboboxembedded.h"
#include "keyboard.h"
#include "lineeditembedded.h"
#include "modalanswer.h"
#include "pushbuttonembedded.h"

#include <QtTest>

// The command-bound widgets: what a touch on them delivers, in which order.
class BoundWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void numericEntryGivesCommandAndText();
    void entryWithoutProtocolGivesTextOnly();
    void acceptedTextReachesItsReceivers_data();
    void acceptedTextReachesItsReceivers();
    void closedFieldTakesNothing_data();
    void closedFieldTakesNothing();
    void displayFieldsOpenNoKeyboard_data();
    void displayFieldsOpenNoKeyboard();
    void comboBoxSendsChosenIndex();
    void checkBoxSendsItsBit();
    void pushButtonConfirmsAndSends_data();
    void pushButtonConfirmsAndSends();
    void formsSetPropertiesByName();
};

namespace {

// Everything a widget emits, one line a signal, in order of emission.
template <typename Widget>
QStringList *recordCommands(Widget *widget)
{
    // The log is on the heap and deleted when the widget is destroyed, so it lives as long as the
    // connections that write to it.
    auto *log = new QStringList;
    QObject::connect(widget, &QObject::destroyed, [log] { delete log; });
    // QOverload picks the two-argument commandEntered. The command key is printed as four hex
    // digits, e.g. code 0x3A with parameter 0x01 gives "3a01".
    QObject::connect(widget, QOverload<const Command *, QString>::of(&Widget::commandEntered),
                     [log](const Command *c, const QString &value) {
                         *log << QStringLiteral("command %1 %2").arg(c->getCommandKey(), 4, 16, QLatin1Char('0')).arg(value);
                     });
    return log;
}

template <typename Widget>
void recordAddressed(Widget *widget, QStringList *log)
{
    // The six-argument overload also carries four address parts, printed as a0.a1.a2.a3.
    QObject::connect(widget, QOverload<const Command *, QString, uint, uint, uint, uint>::of(&Widget::commandEntered),
                     [log](const Command *c, const QString &value, uint a0, uint a1, uint a2, uint a3) {
                         *log << QStringLiteral("command %1 %2 at %3.%4.%5.%6")
                                     .arg(c->getCommandKey(), 4, 16, QLatin1Char('0'))
                                     .arg(value).arg(a0).arg(a1).arg(a2).arg(a3);
                     });
}

template <typename Widget>
void recordText(Widget *widget, QStringList *log)
{
    // Logs the text with the role and doser the widget sends with it; Form's accessible name "5"
    // and description "1" appear as "role 5 doser 1".
    QObject::connect(widget, &Widget::textEntered,
                     [log](const QString &text, const QString &role, const QString &address) {
                         *log << QStringLiteral("text [%1] role %2 doser %3").arg(text, role, address);
                     });
}

// Each signal has its own connection into the same log, so the lines follow the order in which the
// widget emits them.
QStringList *recordLineEdit(LineEditEmbedded *edit)
{
    QStringList *log = recordCommands(edit);
    recordAddressed(edit, log);
    QObject::connect(edit, &QLineEdit::textEdited,
                     [log](const QString &text) { *log << QStringLiteral("edited [%1]").arg(text); });
    recordText(edit, log);
    return log;
}

// A main-window style field: role 5 for doser 1, bound to command 0x3A/0x01.
struct Form
{
    Form()
    {
        edit->setCommandCode(0x3A);
        edit->setCommandCodeParam(0x01);
        edit->setAddress0(1);
        edit->setAddress2(7);
        edit->setAccessibleName(QStringLiteral("5"));
        edit->setAccessibleDescription(QStringLiteral("1"));
        edit->setText(QStringLiteral("10.5"));
        window.show();
    }
    QWidget window;
    // The window is declared first, so it exists when the edit is created as its child, and the
    // edit is freed along with it.
    LineEditEmbedded *edit = new LineEditEmbedded(&window);
};

QLineEdit *editLine(Keyboard *keyboard)
{
    return keyboard->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
}

// Only keys without an object name are pressed, matched by their character in the LC mode; a
// character with no such key presses nothing.
void pressKeys(Keyboard *keyboard, const QString &characters)
{
    for (QChar character : characters)
        for (KeyboardButton *key : keyboard->findChildren<KeyboardButton *>())
            if (key->objectName().isEmpty() && key->character(Keyboard::LC) == character)
                QTest::mouseClick(key, Qt::LeftButton);
}

void accept(Keyboard *keyboard)
{
    QTest::mouseClick(keyboard->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
}

} // namespace

void BoundWidgetsTest::numericEntryGivesCommandAndText()
{
    Form form;
    // The keyboard opens with the field's current text selected, so the typed keys replace 10.5.
    form.edit->applyDescription(QStringLiteral("Масса дозы"));
    QStringList *log = recordLineEdit(form.edit);

    QTest::mouseClick(form.edit, Qt::LeftButton);
    Keyboard *keyboard = form.edit->keyboard();
    QVERIFY(keyboard->isVisible());
    QCOMPARE(editLine(keyboard)->selectedText(), QStringLiteral("10.5"));
    pressKeys(keyboard, QStringLiteral("12.5"));
    accept(keyboard);

    // The order is the plain command, the addressed command, textEdited, then textEntered.
    QCOMPARE(*log, (QStringList{QStringLiteral("command 3a01 12.5"),
                                QStringLiteral("command 3a01 12.5 at 1.0.7.0"),
                                QStringLiteral("edited [12.5]"),
                                QStringLiteral("text [12.5] role 5 doser 1")}));
    QVERIFY(keyboard->isHidden());
    // The field shows the value only when its owner (or the device's reply) sets it.
    QCOMPARE(form.edit->text(), QStringLiteral("10.5"));

    // Blanks never reach the command; the texts carry them unchanged.
    log->clear();
    // enterText takes the text without the keyboard. Here the command value is "125" while the two
    // text signals keep " 12 5".
    form.edit->enterText(QStringLiteral(" 12 5"));
    QCOMPARE(*log, (QStringList{QStringLiteral("command 3a01 125"),
                                QStringLiteral("command 3a01 125 at 1.0.7.0"),
                                QStringLiteral("edited [ 12 5]"),
                                QStringLiteral("text [ 12 5] role 5 doser 1")}));
}

void BoundWidgetsTest::entryWithoutProtocolGivesTextOnly()
{
    Form form;
    // Without a protocol, no command signal is emitted.
    form.edit->setProperty("Protocol", int(Command_Types::NONE_PROTOCOL));
    QStringList *log = recordLineEdit(form.edit);
    // Not a command field: any text goes through, an empty one too.
    form.edit->enterText(QString());
    QCOMPARE(*log, (QStringList{QStringLiteral("edited []"), QStringLiteral("text [] role 5 doser 1")}));
}

void BoundWidgetsTest::acceptedTextReachesItsReceivers_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("keyboardType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("emitted");

    // everything() builds the four lines with the command value separate from the text, so rows
    // with blanks can expect them removed from the command only.
    const int command = int(Command_Types::ZELK_2_PROTOCOL);
    const int none = int(Command_Types::NONE_PROTOCOL);
    const int numeric = int(Keyboard::NumericKeyboard);
    const int fullsize = int(Keyboard::FullsizeKeyboard);
    // The command signals carry the text without blanks, the others unchanged.
    const auto everything = [](const QString &value, const QString &text) {
        return QStringList{QStringLiteral("command 3a01 ") + value,
                           QStringLiteral("command 3a01 %1 at 1.0.7.0").arg(value),
                           QStringLiteral("edited [%1]").arg(text),
                           QStringLiteral("text [%1] role 5 doser 1").arg(text)};
    };
    const auto textOnly = [](const QString &text) {
        return QStringList{QStringLiteral("edited [%1]").arg(text),
                           QStringLiteral("text [%1] role 5 doser 1").arg(text)};
    };

    QTest::newRow("number, numeric") << command << numeric << QStringLiteral("12.5")
                                     << everything(QStringLiteral("12.5"), QStringLiteral("12.5"));
    QTest::newRow("recipe name") << command << fullsize << QStringLiteral("мука")
                                 << everything(QStringLiteral("мука"), QStringLiteral("мука"));
    QTest::newRow("hexadecimal byte") << command << fullsize << QStringLiteral("1F")
                                      << everything(QStringLiteral("1F"), QStringLiteral("1F"));
    // The blank is removed only from the command value, giving "мукав/с", while the texts keep
    // "мука в/с".
    QTest::newRow("words with a blank") << command << fullsize << QStringLiteral("мука в/с")
                                        << everything(QStringLiteral("мукав/с"), QStringLiteral("мука в/с"));
    QTest::newRow("number and unit") << command << fullsize << QStringLiteral("12kg")
                                     << everything(QStringLiteral("12kg"), QStringLiteral("12kg"));
    QTest::newRow("comma") << command << fullsize << QStringLiteral("1,5")
                           << everything(QStringLiteral("1,5"), QStringLiteral("1,5"));
    // An empty entry still sends both command signals with an empty value.
    QTest::newRow("empty, numeric") << command << numeric << QString() << everything(QString(), QString());
    QTest::newRow("point alone") << command << numeric << QStringLiteral(".")
                                 << everything(QStringLiteral("."), QStringLiteral("."));
    // Blanks alone leave an empty command value, but the texts still carry the two blanks.
    QTest::newRow("blanks") << command << numeric << QStringLiteral("  ")
                            << everything(QString(), QStringLiteral("  "));
    QTest::newRow("no protocol, name") << none << fullsize << QStringLiteral("мука")
                                       << textOnly(QStringLiteral("мука"));
    QTest::newRow("no protocol, number") << none << numeric << QStringLiteral("7") << textOnly(QStringLiteral("7"));
}

// The field judges no text: whether a value fits a command is known only where it is
// coded for that command (the device, the main window), and a free-text field of the
// recipe and service dialogs must get every text. No box, whatever was typed.
void BoundWidgetsTest::acceptedTextReachesItsReceivers()
{
    QFETCH(int, protocol);
    QFETCH(int, keyboardType);
    QFETCH(QString, typed);
    QFETCH(QStringList, emitted);
    Form form;
    // setProperty returns true only for a declared property, so these checks also prove the names
    // exist.
    QVERIFY(form.edit->setProperty("Protocol", protocol));
    QVERIFY(form.edit->setProperty("KeyboardType", keyboardType));
    QStringList *log = recordLineEdit(form.edit);

    QTest::mouseClick(form.edit, Qt::LeftButton);
    Keyboard *keyboard = form.edit->keyboard();
    QVERIFY(keyboard->isVisible());
    QCOMPARE(keyboard->keyboardType(), Keyboard::Type(keyboardType));
    // The keyboard's line is set directly instead of pressing keys, so letters and blanks can be
    // entered even on the numeric keyboard.
    editLine(keyboard)->setText(typed);
    ModalAnswer box(QStringLiteral("OK"));
    accept(keyboard);
    // Any box that appears fails the row and shows its text.
    QVERIFY2(!box.answered, qPrintable(box.boxText));
    QCOMPARE(*log, emitted);
    QVERIFY(keyboard->isHidden());
    QCOMPARE(form.edit->text(), QStringLiteral("10.5"));
}

void BoundWidgetsTest::closedFieldTakesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("field disabled") << QStringLiteral("field");
    QTest::newRow("window disabled") << QStringLiteral("window");
    QTest::newRow("field deleted") << QStringLiteral("delete");
}

// The keyboard stays open while the program goes on (a level change may disable a
// field); a field that is no longer enabled when the operator accepts takes nothing.
void BoundWidgetsTest::closedFieldTakesNothing()
{
    QFETCH(QString, change);
    Form form;
    QStringList log;
    // The lambda takes only the first of textEntered's arguments, which Qt allows.
    QObject::connect(form.edit, &LineEditEmbedded::textEntered, [&log](const QString &text) { log << text; });
    QTest::mouseClick(form.edit, Qt::LeftButton);
    Keyboard *keyboard = form.edit->keyboard();
    // A key is pressed before the field changes, so there is text to accept.
    pressKeys(keyboard, QStringLiteral("3"));
    if (change == QLatin1String("field"))
        form.edit->setEnabled(false);
    else if (change == QLatin1String("window"))
        form.window.setEnabled(false);
    else
        delete form.edit;
    accept(keyboard);
    QVERIFY(log.isEmpty());
    QVERIFY(keyboard->isHidden());
}

void BoundWidgetsTest::displayFieldsOpenNoKeyboard_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("keyboardType");
    QTest::newRow("read-only mode") << true << int(Keyboard::NumericKeyboard);
    QTest::newRow("no keyboard") << false << int(Keyboard::None);
}

void BoundWidgetsTest::displayFieldsOpenNoKeyboard()
{
    QFETCH(bool, readOnly);
    QFETCH(int, keyboardType);
    Form form;
    // Focus is put on another field first, so the check below shows that the touch moved it to the
    // parent and not into the edit.
    auto *other = new QLineEdit(&form.window);
    other->setFocus();
    const QPalette constructed = form.edit->palette();
    form.edit->setReadOnlyMode(readOnly);
    form.edit->setProperty("KeyboardType", keyboardType);
    QTest::mouseClick(form.edit, Qt::LeftButton);
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Keyboard *>(window) || window->isHidden());
    // The touch only moves the focus to the parent.
    QCOMPARE(form.window.focusWidget(), &form.window);
    if (readOnly)
        QCOMPARE(form.edit->palette().color(QPalette::Base), constructed.color(QPalette::Window));
    form.edit->setReadOnlyMode(false);
    QCOMPARE(form.edit->palette(), constructed);
}

void BoundWidgetsTest::comboBoxSendsChosenIndex()
{
    QWidget window;
    auto *combo = new ComboBoxEmbedded(&window);
    combo->addItems({QStringLiteral("ручной"), QStringLiteral("автомат"), QStringLiteral("шнек"),
                     QStringLiteral("вибратор")});
    combo->setCommandCode(0x40);
    combo->setAddress0(1);
    combo->setAccessibleName(QStringLiteral("9"));
    combo->setAccessibleDescription(QStringLiteral("1"));
    // Every choice is sent, whatever the protocol.
    combo->setProperty("Protocol", int(Command_Types::NONE_PROTOCOL));
    window.show();
    QStringList *log = recordCommands(combo);
    recordAddressed(combo, log);
    recordText(combo, log);

    combo->setIndex(2); // a value shown from the device goes nowhere
    QVERIFY(log->isEmpty());
    // Key down moves the choice from index 2 to 3. The command value and the text are that index,
    // and there is no textEdited line, since none is connected.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), 3);
    QCOMPARE(*log, (QStringList{QStringLiteral("command 4000 3"),
                                QStringLiteral("command 4000 3 at 1.0.0.0"),
                                QStringLiteral("text [3] role 9 doser 1")}));
}

void BoundWidgetsTest::checkBoxSendsItsBit()
{
    QWidget window;
    auto *box = new CheckBoxEmbedded(&window);
    // Bit 3 has the value 8. The start mask 1 has it clear, so the box starts unchecked.
    box->setCommandCode(0x22);
    box->setControlledBit(3);
    box->setItChecked(1);
    window.show();
    QStringList *log = recordCommands(box);
    QObject::connect(box, &CheckBoxEmbedded::maskChanged,
                     [log](uint mask) { *log << QStringLiteral("mask %1").arg(mask); });
    QVERIFY(!box->isChecked());

    // The first space sets bit 3, 1 | 8 = 9; the second clears it, 9 & ~8 = 1. Each toggle sends
    // the command and then maskChanged with the new mask.
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(*log, (QStringList{QStringLiteral("command 2200 9"), QStringLiteral("mask 9"),
                                QStringLiteral("command 2200 1"), QStringLiteral("mask 1")}));

    // A mask from the device is shown, not sent back.
    log->clear();
    // Mask 8 has bit 3 set and mask 7 has it clear, so the box follows them without emitting
    // anything.
    box->setItChecked(8);
    QVERIFY(box->isChecked());
    box->setItChecked(7);
    QVERIFY(!box->isChecked());
    QVERIFY(log->isEmpty());
}

void BoundWidgetsTest::pushButtonConfirmsAndSends_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QStringList>("emitted");

    // The full order is the command with data "1" under key 0x1203, its addressed form, clicked
    // with the address, and the role and doser.
    const QStringList all{QStringLiteral("command 1203 1"), QStringLiteral("command 1203 1 at 1.0.0.0"),
                          QStringLiteral("clicked 1.0.0.0"), QStringLiteral("role 3 doser 1")};
    QTest::newRow("no confirmation") << false << QString() << int(Command_Types::ZELK_2_PROTOCOL) << all;
    QTest::newRow("continue") << true << QStringLiteral("продолжить") << int(Command_Types::ZELK_2_PROTOCOL) << all;
    QTest::newRow("cancel") << true << QStringLiteral("отмена") << int(Command_Types::ZELK_2_PROTOCOL) << QStringList();
    // An empty answer makes ModalAnswer reject the box, which sends nothing, as cancel does.
    QTest::newRow("box closed") << true << QString() << int(Command_Types::ZELK_2_PROTOCOL) << QStringList();
    // Without a protocol, only the last two lines remain: clicked and the role and doser.
    QTest::newRow("no protocol") << false << QString() << int(Command_Types::NONE_PROTOCOL) << QStringList(all.mid(2));
}

void BoundWidgetsTest::pushButtonConfirmsAndSends()
{
    QFETCH(bool, confirm);
    QFETCH(QString, answer);
    QFETCH(int, protocol);
    QFETCH(QStringList, emitted);

    QWidget window;
    auto *button = new PushButtonEmbedded(&window);
    button->setProperty("Protocol", protocol);
    button->setCommandCode(0x12);
    button->setCommandCodeParam(0x03);
    button->setCommandData(QStringLiteral("1"));
    button->setAddress0(1);
    button->setAccessibleName(QStringLiteral("3"));
    button->setAccessibleDescription(QStringLiteral("1"));
    button->setConfirmEnable(confirm);
    button->setConfirmMessage(QStringLiteral("Сбросить итоги смены?"));
    window.show();
    QStringList *log = recordCommands(button);
    recordAddressed(button, log);
    // The four-uint clicked overload and the two-string commandEntered overload are separate from
    // the command signals and logged in the same list.
    QObject::connect(button, QOverload<uint, uint, uint, uint>::of(&PushButtonEmbedded::clicked),
                     [log](uint a0, uint a1, uint a2, uint a3) {
                         *log << QStringLiteral("clicked %1.%2.%3.%4").arg(a0).arg(a1).arg(a2).arg(a3);
                     });
    QObject::connect(button, QOverload<QString, QString>::of(&PushButtonEmbedded::commandEntered),
                     [log](const QString &role, const QString &address) {
                         *log << QStringLiteral("role %1 doser %2").arg(role, address);
                     });

    // Created before the click, so it answers the confirmation box inside its modal loop. It has
    // answered only when confirmation is enabled.
    ModalAnswer box(answer);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(box.answered, confirm);
    if (confirm)
        QCOMPARE(box.boxText, QStringLiteral("Сбросить итоги смены?"));
    QCOMPARE(*log, emitted);
}

void BoundWidgetsTest::formsSetPropertiesByName()
{
    QWidget window;
    LineEditEmbedded edit(&window);
    // These names must exist as Qt properties so that designer forms can set them by name.
    const QByteArray lineEditProperties[] = {"KeyboardType", "ReadOnlyMode", "Protocol", "Description",
                                             "CommandCode", "CommandCodeParam", "Address0", "Address3"};
    for (const QByteArray &name : lineEditProperties)
        QVERIFY2(edit.metaObject()->indexOfProperty(name.constData()) >= 0, name.constData());

    QVERIFY(edit.setProperty("Description", QStringLiteral("Точность дозирования")));
    QCOMPARE(edit.description(), QStringLiteral("Точность дозирования"));
    // The value 2 selects Keyboard::None, and then no keyboard is created.
    QVERIFY(edit.setProperty("KeyboardType", 2));
    QCOMPARE(edit.keyboardType(), Keyboard::None);
    QVERIFY(!edit.keyboard());

    // Code and parameter keep their low 8 bits, in the binding and its command alike.
    QVERIFY(edit.setProperty("CommandCode", 0x1FF));
    QVERIFY(edit.setProperty("CommandCodeParam", 0x102));
    // 0x1FF keeps 0xFF and 0x102 keeps 0x02, so the command key is 0xFF * 256 + 2.
    QCOMPARE(edit.commandCode(), 0xFFu);
    QCOMPARE(edit.boundCommand()->getCommandKey(), 0xFF * 256 + 2);

    // A new protocol builds a new command that carries the binding.
    PushButtonEmbedded button(&window);
    button.setCommandCode(0x40);
    // The data type is set before the protocol changes, and the new command made for K730_PROTOCOL
    // keeps it along with the key 0x4000.
    QVERIFY(button.setProperty("Datatype", 3));
    const Command *before = button.boundCommand();
    QVERIFY(button.setProperty("Protocol", int(Command_Types::K730_PROTOCOL)));
    QVERIFY(button.boundCommand() != before);
    QCOMPARE(button.boundCommand()->getCommandKey(), 0x4000);
    QCOMPARE(int(button.boundCommand()->dataType), 3);
    // The command built for K730_PROTOCOL is a ZELK21Command.
    QVERIFY(dynamic_cast<const ZELK21Command *>(button.boundCommand()));

    // The widgets expose their interfaces through qobject_cast, so code can reach them without
    // knowing the concrete class.
    QVERIFY(qobject_cast<EmbeddedEditInterface *>(&edit));
    QVERIFY(qobject_cast<EmbeddedCommandInterface *>(&button));
    CheckBoxEmbedded box(&window);
    // ControlledBit is set as an unsigned value and read back unchanged.
    QVERIFY(box.setProperty("ControlledBit", 5u));
    QCOMPARE(box.controlledBit(), 5u);
}

QTEST_MAIN(BoundWidgetsTest)
#include "tst_boundwidgets.moc"
