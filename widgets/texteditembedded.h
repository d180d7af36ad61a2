#pragma once

#include "embeddededitinterface.h"

#include <QTextEdit>

class Keyboard;

// A multi-line field for a free-text description, filled through the full-size
// keyboard that all text edits share. A change of an existing description is asked
// first; every change is announced with `descriptionChanged`. GUI thread only.
class TextEditEmbedded : public QTextEdit, public EmbeddedEditInterface
{
    Q_OBJECT
    Q_INTERFACES(EmbeddedEditInterface)
    Q_PROPERTY(QString Description READ description WRITE setDescription)

public:
    explicit TextEditEmbedded(QWidget *parent);

    QString description() const { return descriptionText; }
    void setDescription(const QString &description) { descriptionText = description; }
    Keyboard *keyboard() const { return kb; }

    // Stands in the field for a missing description.
    static QString placeholder();

    void enterText(QString text) override;

signals:
    void textEntered(QString text);
    void descriptionChanged(QString description);

public slots:
    void applyText(QString text);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool confirmChange();

    Keyboard *kb;
    QString descriptionText = QStringLiteral(" ");
};
