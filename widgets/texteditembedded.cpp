/*
 * A press opens the shared keyboard with the field's text, or with empty text while the
 * placeholder shows; the accepted text comes back through enterText, whose textEntered signal is
 * connected to applyText. applyText turns empty text into the placeholder, ignores a text equal to
 * the one shown, and asks confirmChange before overwriting a real description.
 */
#include "texteditembedded.h"

#include "keyboard.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Case is ignored in every comparison, so a text that differs from the shown one only in case
// counts as unchanged.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TextEditEmbedded::TextEditEmbedded(QWidget *parent)
    : QTextEdit(parent)
{
    // Text edits share a full-size keyboard of their own, kept for the rest of the program.
    static Keyboard *const textEditKeyboard =
        Keyboard::createKeyboard(Keyboard::FullsizeKeyboard, nullptr);
    kb = textEditKeyboard;
    connect(this, &TextEditEmbedded::textEntered, this, &TextEditEmbedded::applyText);
}

QString TextEditEmbedded::placeholder()
{
    return QStringLiteral(
        "Описание рецепта отсутствует. Для добавления описания нажмите на это поле.");
}

void TextEditEmbedded::enterText(QString text)
{
    emit textEntered(text);
}

void TextEditEmbedded::mousePressEvent(QMouseEvent *)
{
    if (QWidget *parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    const QString shown = toPlainText();
    kb->showFor(this, descriptionText, sameText(shown, placeholder()) ? QString() : shown);
}

void TextEditEmbedded::applyText(QString text)
{
    if (text.isEmpty())
        text = placeholder();
    const QString shown = toPlainText();
    if (sameText(text, shown))
        return;
    if (!sameText(shown, placeholder()) && !confirmChange())
        return;
    // Typed text is shown as typed, never read as markup.
    setPlainText(text);
    // When the entered text was empty, the placeholder itself is what gets announced.
    emit descriptionChanged(text);
}

bool TextEditEmbedded::confirmChange()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Описание рецепта"),
                    QStringLiteral("Изменить описание рецепта"), QMessageBox::NoButton, this);
    box.setFont(font());
    box.setTextFormat(Qt::RichText);
    QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    // No is the default button, so pressing Enter keeps the old description.
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
}
