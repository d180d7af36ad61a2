#pragma once

class QPushButton;
class QScrollBar;

// The step of the recipe dialogs' description arrows, shared so that both dialogs
// scroll and enable their arrows alike. GUI thread only.
namespace scrollSteps {

// Moves `bar` one step up, or down when `down`; the arrow towards the end just reached
// is disabled and the other one enabled. Returns false when that end is reached, so
// that a held arrow stops repeating.
bool step(QScrollBar *bar, bool down, QPushButton *upButton, QPushButton *downButton);

} // namespace scrollSteps
