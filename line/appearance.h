#pragma once

#include <QString>

// How the panel program looks, shared by the program entry and anything that shows the
// window the same way (the screenshot run): the application font at 14 points in the
// panel's family, whose widths fit the form's captions, the Plastique style and the
// touch screen's cross cursor.
void setUpPanelAppearance();

// The window's check-box rules: large indicators drawn from the compiled-in pictures.
QString checkBoxStyleSheet();
