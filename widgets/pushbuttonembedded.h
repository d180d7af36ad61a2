/*
 * Declares the command push button: the confirmation properties only store what the release
 * handler reads, and four signals are added beside QPushButton's own. The two command signals fire
 * only when the button sends commands, while clicked with the four addresses and the
 * accessible-name signal fire on every release that passes confirmation.
 */
#pragma once

#include "embeddedaddresses.h"
#include "embeddedcommandinterface.h"

#include <QMessageBox>
#include <QPushButton>

// A push button bound to a command: a release sends `CommandData`, after an optional
// confirmation. GUI thread only.
class PushButtonEmbedded : public QPushButton, public EmbeddedCommandInterface, public EmbeddedAddresses
{
    Q_OBJECT
    Q_INTERFACES(EmbeddedCommandInterface)
    Q_PROPERTY(Command_Types::ProtocolType Protocol READ protocol WRITE applyProtocol)
    Q_PROPERTY(int Datatype READ datatype WRITE applyDatatype)
    Q_PROPERTY(uint CommandCode READ commandCode WRITE setCommandCode)
    Q_PROPERTY(uint CommandCodeParam READ commandCodeParam WRITE setCommandCodeParam)
    Q_PROPERTY(QString CommandData READ commandData WRITE setCommandData)
    Q_PROPERTY(uint Address0 READ address0 WRITE setAddress0)
    Q_PROPERTY(uint Address1 READ address1 WRITE setAddress1)
    Q_PROPERTY(uint Address2 READ address2 WRITE setAddress2)
    Q_PROPERTY(uint Address3 READ address3 WRITE setAddress3)
    Q_PROPERTY(bool confirmEnable READ confirmEnabled WRITE setConfirmEnable)
    Q_PROPERTY(QString confirmMessage READ confirmText WRITE setConfirmMessage)

public:
    explicit PushButtonEmbedded(QWidget *parent);
    ~PushButtonEmbedded() override;

    bool confirmEnabled() const { return confirmEnable; }
    void setConfirmEnable(bool enable) { confirmEnable = enable; }
    QString confirmText() const { return confirmMessage; }
    void setConfirmMessage(const QString &message) { confirmMessage = message; }

signals:
    void commandEntered(const Command *command, QString value);
    void commandEntered(const Command *command, QString value, uint address0, uint address1,
                        uint address2, uint address3);
    // Carries the button's accessible name and description, not a command value; it is the last
    // signal of a release.
    void commandEntered(QString accessable_name, QString accessable_description);
    // Overloads QPushButton::clicked by its arguments, so a connection by member pointer must pick
    // this four-address form explicitly.
    void clicked(uint address0, uint address1, uint address2, uint address3);

private slots:
    void clickedSlot();

private:
    void emitCommand();

    QMessageBox confirmBox; // built once, asked again at every confirmed release
    // Owned by confirmBox; set once in the constructor.
    QPushButton *continueButton;
    QPushButton *cancelButton;
    bool confirmEnable = false;
    QString confirmMessage;
};
