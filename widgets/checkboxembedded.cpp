/*
 * A check box that stands for one bit of a shared mask. Ticking it sets bitValue in maskValue, and
 * unticking clears that bit. Each change emits the whole mask, as text for boundCommand and as a
 * number.
 */
#include "checkboxembedded.h"

CheckBoxEmbedded::CheckBoxEmbedded(QWidget *parent)
    : QCheckBox(parent)
{
    connect(this, &QCheckBox::stateChanged, this, &CheckBoxEmbedded::currentStateChangedSlot);
}

CheckBoxEmbedded::~CheckBoxEmbedded() = default;

void CheckBoxEmbedded::currentStateChangedSlot(int state)
{
    if (state == Qt::Checked)
        maskValue |= bitValue();
    else if (state == Qt::Unchecked)
        maskValue &= ~bitValue();
    else
        return;
    // The partially checked state returned above, so only a full tick or untick sends the mask.
    emit commandEntered(boundCommand(), QString::number(maskValue));
    emit maskChanged(maskValue);
}

void CheckBoxEmbedded::setItChecked(uint mask)
{
    // Other receivers of stateChanged still see the change; only the send is held back.
    disconnect(this, &QCheckBox::stateChanged, this, &CheckBoxEmbedded::currentStateChangedSlot);
    maskValue = mask;
    // A mask loaded from outside is applied without being sent back.
    setChecked(maskValue & bitValue());
    connect(this, &QCheckBox::stateChanged, this, &CheckBoxEmbedded::currentStateChangedSlot);
}
