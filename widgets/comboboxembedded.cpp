#include "comboboxembedded.h"

ComboBoxEmbedded::ComboBoxEmbedded(QWidget *parent)
    : QComboBox(parent)
{
    // Only the operator's choice is sent, never an index the program sets.
    connect(this, QOverload<int>::of(&QComboBox::activated), this,
            &ComboBoxEmbedded::comboBoxActivated);
}

ComboBoxEmbedded::~ComboBoxEmbedded() = default;

// Every choice is a command value, whatever the protocol.
void ComboBoxEmbedded::comboBoxActivated(int index)
{
    const QString value = QString::number(index);
    emit commandEntered(boundCommand(), value);
    emit commandEntered(boundCommand(), value, address0(), address1(), address2(), address3());
    emit textEntered(value, accessibleName(), accessibleDescription());
}
