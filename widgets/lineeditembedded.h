#pragma once

#include "answerview.h"
#include "embeddedaddresses.h"
#include "embeddedcommandinterface.h"
#include "embeddededitinterface.h"
#include "keyboard.h"

#include <QLineEdit>
#include <QPalette>

// A line edit filled through the shared on-screen keyboard. It never sets its own text:
// an accepted text goes out as `commandEntered` (a command field), `textEdited` and
// `textEntered`, and whoever shows it sets it. GUI thread only.
class LineEditEmbedded : public QLineEdit,
                         public EmbeddedEditInterface,
                         public EmbeddedCommandInterface,
                         public EmbeddedAddresses,
                         public AnswerView
{
    Q_OBJECT
    Q_INTERFACES(EmbeddedEditInterface EmbeddedCommandInterface AnswerView)
    Q_PROPERTY(Keyboard::Type KeyboardType READ keyboardType WRITE applyKeyboardType)
    Q_PROPERTY(bool ReadOnlyMode READ readOnlyMode WRITE setReadOnlyMode)
    Q_PROPERTY(Command_Types::ProtocolType Protocol READ protocol WRITE applyProtocol)
    Q_PROPERTY(QString Description READ description WRITE applyDescription)
    Q_PROPERTY(uint CommandCode READ commandCode WRITE setCommandCode)
    Q_PROPERTY(uint CommandCodeParam READ commandCodeParam WRITE setCommandCodeParam)
    Q_PROPERTY(uint Address0 READ address0 WRITE setAddress0)
    Q_PROPERTY(uint Address1 READ address1 WRITE setAddress1)
    Q_PROPERTY(uint Address2 READ address2 WRITE setAddress2)
    Q_PROPERTY(uint Address3 READ address3 WRITE setAddress3)

public:
    explicit LineEditEmbedded(QWidget *parent);
    ~LineEditEmbedded() override;

    Keyboard::Type keyboardType() const { return kbType; }
    // Picks the shared keyboard of the type; any other type than the two keyboards
    // leaves the field without one.
    void applyKeyboardType(Keyboard::Type type);
    // The shared keyboard this field opens; null for none.
    Keyboard *keyboard() const { return kb; }

    bool readOnlyMode() const { return readOnly; }
    // Only the look and the keyboard: QLineEdit's own read-only flag is left alone.
    void setReadOnlyMode(bool readOnly);

    QString description() const { return descriptionText; }
    void applyDescription(const QString &description) { descriptionText = description; }

    void enterText(QString text) override;

    // A field without a protocol keeps its own text whatever the answers say.
    bool showsAnswersTo(quint8 code, quint8 param) const override;
    // A plain text change: none of the field's command signals go out.
    void showAnswer(const QString &text, int number) override;

signals:
    void commandEntered(const Command *command, QString value);
    void commandEntered(const Command *command, QString value, uint address0, uint address1,
                        uint address2, uint address3);
    void textEntered(QString text, QString accessible_name, QString accessible_description);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Keyboard::Type kbType = Keyboard::NumericKeyboard;
    Keyboard *kb = nullptr;
    QString descriptionText;
    bool readOnly = false;
    QPalette normalPalette;
    QPalette readOnlyPalette;
};
