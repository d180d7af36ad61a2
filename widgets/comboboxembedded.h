#pragma once

#include "answerview.h"
#include "embeddedaddresses.h"
#include "embeddedcommandinterface.h"

#include <QComboBox>

// A combo box bound to a command: the operator's choice goes out as the item index.
// GUI thread only.
class ComboBoxEmbedded : public QComboBox,
                         public EmbeddedCommandInterface,
                         public EmbeddedAddresses,
                         public AnswerView
{
    Q_OBJECT
    Q_INTERFACES(EmbeddedCommandInterface AnswerView)
    Q_PROPERTY(Command_Types::ProtocolType Protocol READ protocol WRITE applyProtocol)
    Q_PROPERTY(QString Description READ description WRITE applyDescription)
    Q_PROPERTY(uint CommandCode READ commandCode WRITE setCommandCode)
    Q_PROPERTY(uint CommandCodeParam READ commandCodeParam WRITE setCommandCodeParam)
    Q_PROPERTY(uint Address0 READ address0 WRITE setAddress0)
    Q_PROPERTY(uint Address1 READ address1 WRITE setAddress1)
    Q_PROPERTY(uint Address2 READ address2 WRITE setAddress2)
    Q_PROPERTY(uint Address3 READ address3 WRITE setAddress3)

public:
    explicit ComboBoxEmbedded(QWidget *parent);
    ~ComboBoxEmbedded() override;

    QString description() const { return descriptionText; }
    void applyDescription(const QString &description) { descriptionText = description; }

    // Shows an item (a value taken from the device) without sending anything.
    void setIndex(int index) { setCurrentIndex(index); }

    bool showsAnswersTo(quint8 code, quint8 param) const override { return isBoundTo(code, param); }
    // The answer's integer value is the item index.
    void showAnswer(const QString &, int number) override { setIndex(number); }

signals:
    void commandEntered(const Command *command, QString value);
    void commandEntered(const Command *command, QString value, uint address0, uint address1,
                        uint address2, uint address3);
    void textEntered(QString value, QString accessable_name, QString accessable_description);

private slots:
    void comboBoxActivated(int index);

private:
    QString descriptionText;
};
