/*
 * Builds an on-screen keyboard dialog that edits a text for a widget and hands the result to it.
 * createKeyboard makes a full-size or numeric keyboard, places its controls at fixed pixel
 * positions and fills its keys from a character table; each key holds one character per keyboard
 * mode and shows and inserts the one of the current mode. The mode is a set of flags changed by
 * the Shift, Alt, Caps and language buttons. showFor binds a target and its starting text; accept
 * passes the edit line's text to that target, and done clears the line however the dialog ends.
 */
#include "keyboard.h"

#include "embeddededitinterface.h"
#include "resources.h"
#include "touchstyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBrowser>

#include <utility>

namespace {

// A key table holds 13 characters a key: those of the modes EN to EN_ALT, three blanks
// for the modes 5 to 7 that never occur, then those of LC to LC_ALT.
constexpr int KeyStride = KeyboardButton::ModeCount;

// The full-size layout, one string a row of keys. Looked up as translations of the
// class Keyboard, so that an installed translation could replace the layout.
const char *const fullsizeRows[] = {
    QT_TRANSLATE_NOOP("Keyboard",
                      "`~`~`   ёЁЁёё" "1!1!1   1!1!1" "2@2@2   2\"2\"2" "3#3#3   3№3№3"
                      "4$4$4   4;4;4" "5%5%5   5%5%5" "6^6^6   6:6:6" "77777   7?7?7"
                      "8*8*8   8*8*8" "9(9(9   9(9(9" "0)0)0   0)0)0" "-_-_-   -_-_-"
                      "=+=+=   =+=+=" "\\|\\|\\   \\/\\/\\"),
    QT_TRANSLATE_NOOP("Keyboard",
                      "qQQqq   йЙЙйй" "wWWww   цЦЦцц" "eEEee   уУУуу" "rRRrr   кККкк"
                      "tTTtt   еЕЕее" "yYYyy   нННнн" "uUUuu   гГГгг" "iIIii   шШШшш"
                      "oOOoo   щЩЩщщ" "pPPpp   зЗЗзз" "[{[{[   хХХхх" "]}]}]   ъЪЪъъ"),
    QT_TRANSLATE_NOOP("Keyboard",
                      "aAAaa   фФФфф" "sSSss   ыЫЫыы" "dDDdd   вВВвв" "fFFff   аААаа"
                      "gGGgg   пППпп" "hHHhh   рРРрр" "jJJjj   оООоо" "kKKkk   лЛЛлл"
                      "lLLll   дДДдд" ";:;:;   жЖЖжж" "'\"'\"'   эЭЭээ"),
    QT_TRANSLATE_NOOP("Keyboard",
                      "zZZzz   яЯЯяя" "xXXxx   чЧЧчч" "cCCcc   сССсс" "vVVvv   мММмм"
                      "bBBbb   иИИии" "nNNnn   тТТтт" "mMMmm   ььЬЬь" ",<,<,   бББбб"
                      ".>.>.   юЮЮюю" "/?/?/   .,.,."),
};

// The numeric keys give the same character in every mode.
const char numericTable[] =
    "77777   7777788888   8888899999   99999"
    "44444   4444455555   5555566666   66666"
    "11111   1111122222   2222233333   33333"
    "00000   00000"
    ".....   .....";

// Rows of keys as `addKeyRow` takes them: first column, row, key width, key height,
// gap (grid cells) and the number of keys.
struct KeyRow
{
    int firstColumn, row, keyWidth, keyHeight, gap, count;
};
constexpr int Grid = 13; // pixels a grid cell
// Rows of 14, 12, 11 and 10 keys: 47 keys, so a full-size table must be 47 × 13 = 611 characters
// long. Each row ends where a control starts, the first at x = 728 before backspaceButton, the
// second at 702 before acceptButton.
constexpr KeyRow fullsizeKeyRows[] = {
    {0, 4, 4, 4, 0, 14}, {6, 8, 4, 4, 0, 12}, {10, 12, 4, 4, 0, 11}, {14, 16, 4, 4, 0, 10}};
// Eleven keys, so the numeric table is 11 × 13 = 143 characters; they sit from x = 416, right of
// descriptionView, and the fourth row's first key is twice as wide, 104 pixels, with the next key
// at x = 520.
constexpr KeyRow numericKeyRows[] = {
    {32, 4, 4, 4, 0, 3}, {32, 8, 4, 4, 0, 3}, {32, 12, 4, 4, 0, 3},
    {32, 16, 8, 4, 0, 1}, {40, 16, 4, 4, 0, 1}};

// The ten characters a key stores, taken from its 13 characters in a key table.
QString tenOf(const QString &thirteen)
{
    // Drops positions 5 to 7, the blanks of the modes that never occur: 13 characters in, 10 out.
    return thirteen.left(5) + thirteen.mid(8, 5);
}

QFont keyFont()
{
    QFont font = QApplication::font();
    font.setPointSize(16);
    return font;
}

} // namespace

KeyboardButton::KeyboardButton(Keyboard *keyboard, const QString &characters)
    : QPushButton(keyboard), keyboard(keyboard)
{
    setCharacters(characters);
    setFocusPolicy(Qt::NoFocus);
}

// A string shorter than ten characters leaves the remaining modes' characters as they were.
void KeyboardButton::setCharacters(const QString &ten)
{
    for (int i = 0; i < 5 && i < ten.size(); ++i)
        characters[i] = ten[i];
    // Characters 5 to 9 go to the modes from LC on, so showCharacter and mousePressEvent can index
    // characters directly by mode.
    for (int i = 5; i < 10 && i < ten.size(); ++i)
        characters[Keyboard::LC + i - 5] = ten[i];
}

void KeyboardButton::showCharacter(int mode)
{
    setText(QString(characters[mode]));
}

// Inserts on press, not release, with the character of the keyboard's mode at the moment of the
// press.
void KeyboardButton::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && keyboard)
        keyboard->keyClicked(characters[keyboard->keyboardMode()]);
}

Keyboard::Keyboard(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::CustomizeWindowHint)
{
    lineResources::init();
    const QFont font = keyFont();
    setFont(font);
    hide();
    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Closing only hides the dialog, so the same keyboard can be opened again with showFor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral(" "));
    setWindowIcon(QIcon(QStringLiteral(":/misc/jadri.png")));

    acceptButton = addButton("acceptButton", QString());
    acceptButton->setIcon(QIcon(QStringLiteral(":/misc/enter_button.png")));
    acceptButton->setIconSize(QSize(48, 48));
    connect(acceptButton, &QPushButton::released, this, &Keyboard::accept);
    escButton = addButton("escButton", QStringLiteral("Esc"));
    connect(escButton, &QPushButton::released, this, &Keyboard::reject);
    backspaceButton = addButton("backspaceButton", QStringLiteral("<-"));
    connect(backspaceButton, &QPushButton::pressed, this, &Keyboard::backspacePressed);
    shiftButton = addButton("shiftButton", QStringLiteral("Shift"));
    altButton = addButton("altButton", QStringLiteral("Alt"));
    capsButton = addButton("capsButton", QStringLiteral("Caps"));
    // Checkable so that each can show its mode flag; setKeyboardMode sets them after every change.
    for (QPushButton *modifier : {shiftButton, altButton, capsButton})
        modifier->setCheckable(true);
    connect(shiftButton, &QPushButton::released, this, &Keyboard::shiftReleased);
    connect(altButton, &QPushButton::released, this, &Keyboard::altReleased);
    connect(capsButton, &QPushButton::released, this, &Keyboard::capsReleased);
    languageButton = addButton("languageButton", QString());
    connect(languageButton, &QPushButton::released, this, &Keyboard::languageReleased);

    leftListButton = addButton("leftListButton", QString());
    leftListButton->setIcon(QIcon(QStringLiteral(":/arrows/white_left.png")));
    rightListButton = addButton("rightListButton", QString());
    rightListButton->setIcon(QIcon(QStringLiteral(":/arrows/white_right.png")));
    for (QPushButton *arrow : {leftListButton, rightListButton}) {
        arrow->setFont(QApplication::font());
        arrow->setIconSize(QSize(32, 32));
    }
    connect(leftListButton, &QPushButton::pressed, this, &Keyboard::leftListButtonPressed);
    connect(rightListButton, &QPushButton::pressed, this, &Keyboard::rightListButtonPressed);

    // Ten spaces, so it inserts a space in every mode; it is not in keys, so loadKeyTable neither
    // counts nor overwrites it.
    spaceKey = new KeyboardButton(this, QString(10, QLatin1Char(' ')));
    spaceKey->setObjectName(QStringLiteral("spaceKey"));

    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    // The edit line takes a physical keyboard's typing and keeps the text cursor.
    lineEdit->setFocusPolicy(Qt::StrongFocus);
    lineEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    descriptionView = new QTextBrowser(this);
    descriptionView->setObjectName(QStringLiteral("descriptionView"));
    descriptionView->setFocusPolicy(Qt::NoFocus);
    descriptionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    descriptionView->setStyleSheet(touchScrollBarStyleSheet());

    // Keys show no text until showCharacter runs, so createKeyboard calls setKeyboardMode again
    // once they exist.
    setKeyboardMode(LC);
}

// No focus for any control button, so a tap leaves focus, cursor and selection in the edit line.
QPushButton *Keyboard::addButton(const char *name, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

Keyboard *Keyboard::createKeyboard(Type type, QWidget *parent)
{
    auto *keyboard = new Keyboard(parent);
    keyboard->type = type;
    const QFont font = keyFont();
    // Keys are added in table order, so keys[k] takes key k of the character table.
    const auto addRows = [&](const auto &rows) {
        for (const KeyRow &r : rows)
            keyboard->addKeyRow(r.firstColumn, r.row, r.keyWidth, r.keyHeight, r.gap, Grid,
                                r.count, font);
    };
    if (type == FullsizeKeyboard) {
        keyboard->descriptionView->hide();
        addRows(fullsizeKeyRows);
        keyboard->placeFullsize();
        keyboard->retranslateKeys();
    } else if (type == NumericKeyboard) {
        for (QWidget *unused : std::initializer_list<QWidget *>{
                 keyboard->capsButton, keyboard->shiftButton, keyboard->altButton,
                 keyboard->languageButton, keyboard->leftListButton,
                 keyboard->rightListButton, keyboard->spaceKey})
            unused->hide();
        addRows(numericKeyRows);
        keyboard->placeNumeric();
        keyboard->lineEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Every mode gives the same digit, so the mode left by the constructor does not matter;
        // setKeyboardMode only puts the characters on the keys.
        keyboard->loadKeyTable(QString::fromUtf8(numericTable));
        keyboard->setKeyboardMode(keyboard->mode);
    } else {
        // Any other type returns a dialog with only its control buttons, unplaced, no keys and no
        // fixed size.
        return keyboard;
    }
    // No layout: the window is the bounding box of the controls it shows.
    QRect bounds;
    // Only direct children that would show: the full-size window comes out 780 by 312 pixels, the
    // numeric one 624 by 260 with its hidden controls left out.
    for (QWidget *control : keyboard->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (control->isVisibleTo(keyboard))
            bounds |= control->geometry();
    // Only the size is used, which holds because escButton or descriptionView sits at (0, 0).
    keyboard->setFixedSize(bounds.size());
    return keyboard;
}

void Keyboard::placeFullsize()
{
    const std::pair<QWidget *, QRect> places[] = {
        {escButton, {0, 0, 52, 52}},         {lineEdit, {52, 0, 624, 52}},
        {leftListButton, {676, 0, 52, 52}},  {rightListButton, {728, 0, 52, 52}},
        {backspaceButton, {728, 52, 52, 52}}, {languageButton, {0, 104, 78, 52}},
        {acceptButton, {702, 104, 78, 156}}, {capsButton, {0, 156, 130, 52}},
        {shiftButton, {0, 208, 104, 52}},    {altButton, {104, 208, 78, 52}},
        {spaceKey, {0, 260, 780, 52}},
    };
    for (const auto &[control, rect] : places)
        control->setGeometry(rect);
}

void Keyboard::placeNumeric()
{
    const std::pair<QWidget *, QRect> places[] = {
        {descriptionView, {0, 0, 416, 260}},  {escButton, {416, 0, 52, 52}},
        {lineEdit, {468, 0, 156, 52}},        {backspaceButton, {572, 52, 52, 52}},
        {acceptButton, {572, 104, 52, 156}},
    };
    for (const auto &[control, rect] : places)
        control->setGeometry(rect);
}

void Keyboard::addKeyRow(int firstColumn, int row, int keyWidth, int keyHeight, int gap,
                         int grid, int count, const QFont &font)
{
    for (int i = 0; i < count; ++i) {
        auto *key = new KeyboardButton(this, QString(10, QLatin1Char(' ')));
        key->setFont(font);
        // Example: the first full-size row, {0, 4, 4, 4, 0, 14}, puts key i at x = 52·i, y = 52,
        // 52 by 52 pixels; a non-zero gap adds that many cells between keys.
        key->setGeometry(((gap + keyWidth) * i + firstColumn) * grid, row * grid,
                         keyWidth * grid, keyHeight * grid);
        keys.append(key);
    }
}

// A table of the wrong length is not loaded: the keys keep what they have.
void Keyboard::loadKeyTable(const QString &table)
{
    // Example: a translation with one row a character short gives 610 instead of 611, and no key
    // changes. Key k takes the 13 characters from position 13·k.
    if (table.size() != KeyStride * keys.size())
        return;
    for (int k = 0; k < keys.size(); ++k)
        keys[k]->setCharacters(tenOf(table.mid(KeyStride * k, KeyStride)));
}

void Keyboard::retranslateKeys()
{
    if (type == FullsizeKeyboard) {
        languageButton->setText(tr("EN/RU"));
        QString table;
        for (const char *row : fullsizeRows)
            table += QCoreApplication::translate("Keyboard", row);
        loadKeyTable(table);
    }
    // Loading alone changes no label; this puts the characters on the keys and resyncs the
    // modifier buttons.
    setKeyboardMode(mode);
}

void Keyboard::setKeyboardMode(int newMode)
{
    mode = newMode;
    for (KeyboardButton *key : qAsConst(keys))
        key->showCharacter(mode);
    shiftButton->setChecked(mode & SHIFT);
    altButton->setChecked(mode & ALT);
    capsButton->setChecked(mode & CAPS);
}

void Keyboard::shiftReleased()
{
    // Toggles Shift and drops Alt, so Alt is never on together with Shift or Caps.
    setKeyboardMode((mode ^ SHIFT) & ~ALT);
}

void Keyboard::capsReleased()
{
    // Caps toggles the same way but, unlike Shift, stays on across characters.
    setKeyboardMode((mode ^ CAPS) & ~ALT);
}

void Keyboard::altReleased()
{
    setKeyboardMode((mode ^ ALT) & ~(SHIFT | CAPS));
}

void Keyboard::languageReleased()
{
    // Switches only the language flag; Shift, Caps and Alt carry over to the other layout.
    setKeyboardMode(mode ^ LC);
}

void Keyboard::keyClicked(QChar character)
{
    // The numeric keyboard takes one decimal point at most: with 12.5 in the line a further '.' is
    // dropped and the modes stay as they are.
    if (character == QLatin1Char('.') && type == NumericKeyboard
        && lineEdit->text().contains(QLatin1Char('.')))
        return;
    // Inserts at the cursor, replacing any selection, such as the one showFor makes.
    lineEdit->insert(QString(character));
    // Shift and Alt hold for one character only.
    if (mode & SHIFT)
        shiftReleased();
    else if (mode & ALT)
        altReleased();
}

void Keyboard::backspacePressed()
{
    lineEdit->backspace();
}

void Keyboard::leftListButtonPressed()
{
    lineEdit->cursorBackward(false);
}

void Keyboard::rightListButtonPressed()
{
    lineEdit->cursorForward(false);
}

void Keyboard::showFor(EmbeddedEditInterface *newTarget, const QString &description,
                       const QString &text)
{
    target = newTarget;
    // Null when the target is not a widget, in which case accept hands it nothing.
    targetWidget = dynamic_cast<QWidget *>(newTarget);
    setWindowTitle(QStringLiteral(" "));
    descriptionView->setText(description);
    lineEdit->setText(text);
    // Selected, so the first key replaces the starting text and one backspace erases it.
    lineEdit->selectAll();
    // Returns at once; the text reaches the target later, in accept.
    show();
}

void Keyboard::setEchoMode(QLineEdit::EchoMode echoMode)
{
    // Stays in force for later showFor calls until it is set again.
    lineEdit->setEchoMode(echoMode);
}

void Keyboard::accept()
{
    // Read before QDialog::accept, whose done clears the line.
    const QString text = lineEdit->text();
    // A field that was destroyed or disabled (for example by a change of the access
    // level) while the keyboard was open takes nothing.
    if (target && targetWidget && targetWidget->isEnabled())
        target->enterText(text);
    emit textEntered(text);
    // Unbinds the target, so a later accept without showFor hands nothing to the old field.
    target = nullptr;
    targetWidget = nullptr;
    QDialog::accept();
}

void Keyboard::done(int result)
{
    QDialog::done(result);
    // The keyboard is shared by every field: a typed password must not wait in it for
    // the next field, whether it was accepted or escaped.
    lineEdit->clear();
}

void Keyboard::keyPressEvent(QKeyEvent *event)
{
    // The dialog's own handling (default button, Escape) is bypassed on purpose.
    QWidget::keyPressEvent(event);
    // Return and Enter run this class's accept, so the target gets the text; Escape runs reject,
    // and done clears the line either way.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        break;
    }
}

void Keyboard::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Reloads the full-size layout's translated rows and the language button's text; the numeric
    // keyboard only reapplies its mode.
    if (event->type() == QEvent::LanguageChange)
        retranslateKeys();
}
