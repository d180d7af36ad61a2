/*
 * Opens the button's help window with the stored HTML on each release.
 */
#include "helpbutton.h"

HelpButton::HelpButton(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::released, this, &HelpButton::showHelp);
}

void HelpButton::showHelp()
{
    help.showHelpText(helpHtml);
}
