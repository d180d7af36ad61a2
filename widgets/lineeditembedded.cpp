#include "lineeditembedded.h"

#include <QRegularExpression>

namespace {

// The two keyboards that all line edits share, each created on first use and kept for
// the rest of the program (a top-level window must not outlive the application object,
// so nothing deletes them).
Keyboard *sharedKeyboard(Keyboard::Type type)
{
    static Keyboard *const numeric = Keyboard::createKeyboard(Keyboard::NumericKeyboard, nullptr);
    if (type == Keyboard::NumericKeyboard)
        return numeric;
    static Keyboard *const fullsize = Keyboard::createKeyboard(Keyboard::FullsizeKeyboard, nullptr);
    return fullsize;
}

} // namespace

LineEditEmbedded::LineEditEmbedded(QWidget *parent)
    : QLineEdit(parent)
{
    normalPalette = palette();
    readOnlyPalette = palette();
    readOnlyPalette.setBrush(QPalette::Base, QBrush(palette().color(QPalette::Window)));
    setFocusPolicy(Qt::NoFocus);
    applyKeyboardType(Keyboard::NumericKeyboard);
    setAlignment(Qt::AlignCenter);
}

LineEditEmbedded::~LineEditEmbedded() = default;

bool LineEditEmbedded::showsAnswersTo(quint8 code, quint8 param) const
{
    return isBoundTo(code, param) && protocol() != Command_Types::NONE_PROTOCOL;
}

void LineEditEmbedded::showAnswer(const QString &text, int number)
{
    Q_UNUSED(number)
    setText(text);
}

void LineEditEmbedded::applyKeyboardType(Keyboard::Type type)
{
    kbType = type;
    kb = type == Keyboard::NumericKeyboard || type == Keyboard::FullsizeKeyboard
             ? sharedKeyboard(type)
             : nullptr;
}

void LineEditEmbedded::setReadOnlyMode(bool on)
{
    readOnly = on;
    setPalette(on ? readOnlyPalette : normalPalette);
}

void LineEditEmbedded::mouseReleaseEvent(QMouseEvent *)
{
    if (QWidget *parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    if (readOnly || !kb)
        return;
    // A password field stays masked on the keyboard.
    kb->setEchoMode(echoMode());
    kb->showFor(this, descriptionText, text());
}

void LineEditEmbedded::enterText(QString text)
{
    if (sendsCommands()) {
        // Only a receiver that codes the value for a command knows whether the text
        // fits it; a free-text field (a name, a hexadecimal byte) must get every text.
        const QString value = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
        emit commandEntered(boundCommand(), value);
        emit commandEntered(boundCommand(), value, address0(), address1(), address2(),
                            address3());
    }
    emit textEdited(text);
    emit textEntered(text, accessibleName(), accessibleDescription());
}
