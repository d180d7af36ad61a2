/*
 * A release runs clickedSlot, which, when confirmation is on, asks through the one confirmBox
 * modally and goes on only for the continue button; emitCommand then sends the command signals
 * first, then the address and accessible-name signals.
 */
#include "pushbuttonembedded.h"

PushButtonEmbedded::PushButtonEmbedded(QWidget *parent)
    : QPushButton(parent)
{
    confirmBox.setIcon(QMessageBox::Warning);
    confirmBox.setWindowTitle(QStringLiteral(" "));
    continueButton = confirmBox.addButton(QString(), QMessageBox::YesRole);
    cancelButton = confirmBox.addButton(QString(), QMessageBox::NoRole);
    // The button acts on release, not on clicked().
    connect(this, &QPushButton::released, this, &PushButtonEmbedded::clickedSlot);
}

PushButtonEmbedded::~PushButtonEmbedded() = default;

void PushButtonEmbedded::clickedSlot()
{
    if (confirmEnable) {
        // The button texts and the message are set again at each ask, so a changed confirmMessage
        // or translation shows at the next release.
        continueButton->setText(tr("продолжить"));
        cancelButton->setText(tr("отмена"));
        confirmBox.setText(confirmMessage);
        confirmBox.exec();
        if (confirmBox.clickedButton() != continueButton)
            return;
    }
    emitCommand();
}

void PushButtonEmbedded::emitCommand()
{
    if (sendsCommands()) {
        emit commandEntered(boundCommand(), commandData());
        emit commandEntered(boundCommand(), commandData(), address0(), address1(), address2(),
                            address3());
    }
    emit clicked(address0(), address1(), address2(), address3());
    emit commandEntered(accessibleName(), accessibleDescription());
}
