#pragma once

#include <QString>
#include <QtPlugin>

// A widget bound to one controller command that shows the value each answer to that
// command brings. A bus device refreshes every such widget among its children; the
// widget kit's command widgets implement it, so the bus knows nothing of the kit.
// Found among a device's children through `qobject_cast<AnswerView *>`, which needs the
// implementing class to list it in `Q_INTERFACES`. GUI thread only.
class AnswerView
{
public:
    // Whether this widget shows the answers to the command (code, param).
    virtual bool showsAnswersTo(quint8 code, quint8 param) const = 0;
    // Shows an answer without sending anything back: `text` is the value as the reply's
    // own decimals write it, `number` its integer value (0 for a fixed-point value).
    virtual void showAnswer(const QString &text, int number) = 0;

protected:
    ~AnswerView() = default;
};

Q_DECLARE_INTERFACE(AnswerView, "AnswerView")
