#pragma once

// Message boxes answered for a test, as an operator would answer them. Both classes
// live on the GUI thread and find the box through the active modal widget.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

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

// Answers every box that comes up while it lives (or until `stop()`), for the steps
// that show boxes at moments a test cannot time, such as the start-up: its first
// button is pressed after the box has been up `holdMs`, as by an operator who reads
// it that long. Each answered box is recorded with the text it had when answered and
// how far `counter` (the requests the controller received, say) went on while it was
// up. With `Warnings`, other boxes (questions) are left alone.
class AnsweredBoxes
{
public:
    enum Which { Every, Warnings };
    struct Box
    {
        QString text;
        int countWhileUp;
    };

    explicit AnsweredBoxes(Which which = Every, int holdMs = 0, std::function<int()> counter = [] { return 0; })
        : which(which), holdMs(holdMs), counter(std::move(counter))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { look(); });
        poll.start(10);
    }

    void stop() { poll.stop(); }

    QStringList texts() const
    {
        QStringList all;
        for (const Box &box : boxes)
            all << box.text;
        return all;
    }

    QList<Box> boxes;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || (which == Warnings && box->icon() != QMessageBox::Warning)) {
            current = nullptr;
            return;
        }
        if (box != current) {
            current = box;
            shown.start();
            countAtShow = counter();
        }
        if (shown.elapsed() < holdMs)
            return;
        boxes.append({box->text(), counter() - countAtShow});
        current = nullptr;
        box->buttons().first()->click();
    }

    const Which which;
    const int holdMs;
    const std::function<int()> counter;
    QTimer poll;
    QPointer<QMessageBox> current;
    QElapsedTimer shown;
    int countAtShow = 0;
};
