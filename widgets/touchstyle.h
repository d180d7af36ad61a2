#pragma once

#include <QString>

// Vertical scroll bars 40 pixels wide for finger use; shared by the keyboard's
// description panel and the help window's text view.
inline QString touchScrollBarStyleSheet()
{
    return QStringLiteral(
        "QScrollBar:vertical { border: 1px solid grey; width: 40px; margin: 41px 0 41px 0px; } "
        "QScrollBar::handle:vertical { background: none; min-height: 40px; } "
        "QScrollBar::add-line:vertical { border: none; background: grey; height: 40px; "
        "subcontrol-position: bottom; subcontrol-origin: margin; } "
        "QScrollBar::sub-line:vertical { border: none; background: grey; height: 40px; "
        "subcontrol-position: top; subcontrol-origin: margin; }"
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical { border: 2px solid "
        "#198C19; width: 5px; height: 5px; background: white; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: white; }");
}
