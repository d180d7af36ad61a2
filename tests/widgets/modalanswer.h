#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

// Answers the next message box that a test's action runs modally: a timer looks for the
// active modal widget once the box's own event loop runs, records the box's text and
// clicks the button with `buttonText` (an empty text rejects the box). The timer stops
// itself after answering; a test that expects no box checks that `answered` stays false.
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(const QString &buttonText) : buttonText(buttonText)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { tryAnswer(); });
        timer.start();
    }

    bool answered = false;
    QString boxText;

private:
    void tryAnswer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer.stop();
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
    QTimer timer;
};
