#pragma once

#include "myhelp.h"

#include <QPushButton>

// A push button that opens its own help window with `helpText` (HTML) when released.
// GUI thread only.
class HelpButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString helpText READ helpText WRITE setHelpText)

public:
    explicit HelpButton(QWidget *parent);

    QString helpText() const { return helpHtml; }
    // Only stored: the window reads it when it opens.
    void setHelpText(const QString &text) { helpHtml = text; }
    MyHelp *helpWindow() { return &help; }

private slots:
    void showHelp();

private:
    MyHelp help{nullptr}; // a top-level window that lives and dies with the button
    QString helpHtml;
};
