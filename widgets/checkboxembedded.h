#pragma once

#include "answerview.h"
#include "embeddedcommandinterface.h"

#include <QCheckBox>

// A check box that shows and switches one bit (`ControlledBit`, 0 to 31) of a command's
// bit mask. GUI thread only.
class CheckBoxEmbedded : public QCheckBox, public EmbeddedCommandInterface, public AnswerView
{
    Q_OBJECT
    Q_INTERFACES(EmbeddedCommandInterface AnswerView)
    Q_PROPERTY(Command_Types::ProtocolType Protocol READ protocol WRITE applyProtocol)
    Q_PROPERTY(QString Description READ description WRITE applyDescription)
    Q_PROPERTY(uint CommandCode READ commandCode WRITE setCommandCode)
    Q_PROPERTY(uint CommandCodeParam READ commandCodeParam WRITE setCommandCodeParam)
    Q_PROPERTY(uint ControlledBit READ controlledBit WRITE setControlledBit)

public:
    explicit CheckBoxEmbedded(QWidget *parent);
    ~CheckBoxEmbedded() override;

    QString description() const { return descriptionText; }
    void applyDescription(const QString &description) { descriptionText = description; }
    uint controlledBit() const { return bit; }
    // Takes effect at the next `setItChecked`.
    void setControlledBit(uint bit) { this->bit = bit; }

    bool showsAnswersTo(quint8 code, quint8 param) const override { return isBoundTo(code, param); }
    // The answer's integer value is the mask.
    void showAnswer(const QString &, int number) override { setItChecked(uint(number)); }

signals:
    void commandEntered(const Command *command, QString value);
    void maskChanged(uint mask);

public slots:
    // Shows a mask taken from the device without sending it back.
    void setItChecked(uint mask);

private slots:
    void currentStateChangedSlot(int state);

private:
    uint bitValue() const { return bit < 32 ? 1u << bit : 0u; }

    QString descriptionText;
    uint bit = 0;
    uint maskValue = 0;
};
