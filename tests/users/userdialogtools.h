#pragma once

// What the user dialog tests share: finding the dialogs and their parts, touching
// buttons, and typing on the on-screen keyboard as an operator does. GUI thread only.

#include "keyboard.h"
#include "lineeditembedded.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace userDialogTools {

// The first top-level widget of the class, or null.
template<typename Dialog>
Dialog *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<Dialog *>(widget))
            return dialog;
    return nullptr;
}

template<typename Widget>
Widget *part(QWidget *dialog, const char *name)
{
    return dialog->findChild<Widget *>(QLatin1String(name));
}

inline void click(QWidget *dialog, const char *buttonName)
{
    auto *button = part<QPushButton>(dialog, buttonName);
    QVERIFY2(button, buttonName);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Touches the field and types `text` on its on-screen keyboard, key by key: each
// character's key is pressed in a keyboard mode that gives it.
inline void typeOnKeyboard(LineEditEmbedded *field, const QString &text)
{
    QVERIFY(field);
    QTest::mouseClick(field, Qt::LeftButton);
    Keyboard *keyboard = field->keyboard();
    QVERIFY(keyboard && keyboard->isVisible());
    const QList<KeyboardButton *> keys = keyboard->findChildren<KeyboardButton *>();
    for (QChar character : text) {
        bool typed = false;
        for (int mode : {Keyboard::LC, Keyboard::EN, Keyboard::LC_SHIFT, Keyboard::EN_SHIFT}) {
            for (KeyboardButton *key : keys)
                if (!typed && key->character(mode) == character) {
                    keyboard->setKeyboardMode(mode);
                    QTest::mouseClick(key, Qt::LeftButton);
                    typed = true;
                }
        }
        QVERIFY2(typed, qPrintable(QString(character)));
    }
    QTest::mouseClick(keyboard->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
    QVERIFY(keyboard->isHidden());
}

} // namespace userDialogTools
