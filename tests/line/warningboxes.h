#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

// Answers every warning box that comes up while it lives, as an operator who reads
// each for `holdMs` before pressing its button. Each answered box is recorded with
// the text it had when answered and how far `counter` (the requests the controller
// received, say) went on while it was up. Other boxes (questions) are left alone.
class WarningBoxes
{
public:
    struct Box
    {
        QString text;
        int countWhileUp;
    };

    explicit WarningBoxes(int holdMs, std::function<int()> counter = [] { return 0; })
        : holdMs(holdMs), counter(std::move(counter))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { look(); });
        poll.start(10);
    }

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
        if (!box || box->icon() != QMessageBox::Warning) {
            current = nullptr;
            return;
        }
        if (box != current) {
            current = box;
            shown.start();
            countAtShow = counter();
            return;
        }
        if (shown.elapsed() < holdMs)
            return;
        boxes.append({box->text(), counter() - countAtShow});
        current = nullptr;
        box->buttons().first()->click();
    }

    const int holdMs;
    const std::function<int()> counter;
    QTimer poll;
    QPointer<QMessageBox> current;
    QElapsedTimer shown;
    int countAtShow = 0;
};
