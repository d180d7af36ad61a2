#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Answers the message box that a test's next action runs modally: a single-shot timer
// fires in the box's own event loop, finds the active modal widget, records the box's
// text and clicks the button with `buttonText` (an empty text rejects the box). When
// the action shows no box, `answered` stays false.
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(const QString &buttonText) : buttonText(buttonText)
    {
        QTimer::singleShot(0, this, [this] { answer(); });
    }

    bool answered = false;
    QString boxText;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        answered = true;
        boxText = box->text();
        if (buttonText.isEmpty()) {
            box->reject();
            return;
        }
        for (QAbstractButton *button : box->buttons())
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        box->reject();
    }

    const QString buttonText;
};
