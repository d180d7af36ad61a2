#pragma once

#include <QString>
#include <QtPlugin>

// What the on-screen keyboard calls on the edit widget that opened it when the operator
// accepts: the widget takes the accepted text. Implemented by widgets only.
class EmbeddedEditInterface
{
public:
    virtual void enterText(QString text) = 0;

protected:
    // Nothing deletes an edit widget through this interface.
    ~EmbeddedEditInterface() = default;
};

Q_DECLARE_INTERFACE(EmbeddedEditInterface, "EmbeddedEditInterface")
