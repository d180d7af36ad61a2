#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>

class EmbeddedEditInterface;
class Keyboard;
class QTextBrowser;

// One character key: its character for each keyboard mode. Acts on the press and
// never takes the focus, so the edit line keeps its text cursor.
class KeyboardButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int ModeCount = 13;

    // The characters of the modes EN to EN_ALT and LC to LC_ALT, in this order.
    KeyboardButton(Keyboard *keyboard, const QString &characters);

    void setCharacters(const QString &characters);
    QChar character(int mode) const { return characters[mode]; }
    void showCharacter(int mode);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QChar characters[ModeCount]; // modes 5 to 7 never occur and stay null
    Keyboard *keyboard;
};

// The on-screen keyboard: a modal dialog with an edit line and touch keys. Opened for
// an edit widget with `showFor`; on acceptance it hands the edited text to that widget
// through `EmbeddedEditInterface::enterText`. Built only through `createKeyboard`.
// GUI thread only.
class Keyboard : public QDialog
{
    Q_OBJECT
public:
    enum Type { NumericKeyboard = 0, FullsizeKeyboard = 1, None = 2 };
    Q_ENUM(Type)
    enum Groups { SHIFT = 1, CAPS = 2, ALT = 4 };
    Q_ENUM(Groups)
    // The layout bit 8 (0 Latin, 8 Cyrillic) plus the `Groups` bits.
    enum Mode {
        EN = 0, EN_SHIFT = 1, EN_CAPS = 2, EN_CAPS_SHIFT = 3, EN_ALT = 4,
        EN_UNUSED_MODE_5 = 5, EN_UNUSED_MODE_6 = 6, EN_UNUSED_MODE_7 = 7,
        LC = 8, LC_SHIFT = 9, LC_CAPS = 10, LC_CAPS_SHIFT = 11, LC_ALT = 12
    };
    Q_ENUM(Mode)

    static Keyboard *createKeyboard(Type type, QWidget *parent);

    // Shows the keyboard for `target` (a widget) and returns at once; the accepted text
    // arrives later through the target's `enterText`.
    void showFor(EmbeddedEditInterface *target, const QString &description, const QString &text);
    void setEchoMode(QLineEdit::EchoMode mode);

    Type keyboardType() const { return type; }
    int keyboardMode() const { return mode; }
    void setKeyboardMode(int mode);
    void retranslateKeys();
    void keyClicked(QChar character);
    // Keys of one row: positions and sizes in grid cells, the grid in pixels.
    void addKeyRow(int firstColumn, int row, int keyWidth, int keyHeight, int gap, int grid,
                   int count, const QFont &font);
    // Every way of closing ends here: the shared edit line is cleared.
    void done(int result) override;

signals:
    void textEntered(QString text);

public slots:
    void accept() override;
    void shiftReleased();
    void altReleased();
    void capsReleased();
    void languageReleased();
    void backspacePressed();
    void leftListButtonPressed();
    void rightListButtonPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit Keyboard(QWidget *parent);
    void placeFullsize();
    void placeNumeric();
    void loadKeyTable(const QString &table);
    QPushButton *addButton(const char *name, const QString &text);

    QList<KeyboardButton *> keys; // character keys, row by row; not the space bar
    int mode = LC;
    Type type = None;
    EmbeddedEditInterface *target = nullptr;
    // The target as a widget, to see that it still exists and is enabled.
    QPointer<QWidget> targetWidget;
    QTextBrowser *descriptionView;
    QLineEdit *lineEdit;
    QPushButton *leftListButton;
    QPushButton *rightListButton;
    QPushButton *acceptButton;
    QPushButton *backspaceButton;
    QPushButton *escButton;
    QPushButton *shiftButton;
    QPushButton *altButton;
    QPushButton *capsButton;
    QPushButton *languageButton;
    KeyboardButton *spaceKey;
};
