#include "helpbutton.h"

HelpButton::HelpButton(QWidget *parent)
    : QPushButton(parent)
{
    // Qt 5 has no process-wide C-string codec: texts are UTF-8 QStrings.
    connect(this, &QPushButton::released, this, &HelpButton::showHelp);
}

void HelpButton::showHelp()
{
    help.showHelpText(helpHtml);
}
