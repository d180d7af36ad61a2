/*
 * Moves a description scroll bar by one step and sets both arrows from the new position; for
 * example, stepping down from 9 with maximum 10 reaches 10 and disables the down arrow.
 */
#include "scrollsteps.h"

#include <QPushButton>
#include <QScrollBar>

namespace scrollSteps {

bool step(QScrollBar *bar, bool down, QPushButton *upButton, QPushButton *downButton)
{
    const int v = bar->value();
    bar->setValue(down ? v + 1 : v - 1);
    const bool atEnd = down ? v + 1 >= bar->maximum() : v <= 1;
    QPushButton *towardsEnd = down ? downButton : upButton;
    QPushButton *away = down ? upButton : downButton;
    if (atEnd)
        towardsEnd->setEnabled(false);
    if (!away->isEnabled())
        away->setEnabled(true);
    return !atEnd;
}

} // namespace scrollSteps
