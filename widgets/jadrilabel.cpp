/*
 * Colours the label's text through blinkPalette: each change is written there first, then shown
 * with setPalette, and while the timer runs each tick swaps the text between the table colour and
 * black.
 */
#include "jadrilabel.h"

namespace {

QColor tableColor(int index)
{
    switch (index) {
    case 0:
        return QColor(212, 54, 56); // red
    case 1:
        return QColor(232, 76, 0); // orange
    case 2:
        return QColor(25, 140, 25); // green
    default:
        return Qt::black;
    }
}

} // namespace

JadriLabel::JadriLabel(QWidget *parent)
    : QLabel(parent)
{
    blinkPalette = palette();
    connect(&blinkTimer, &QTimer::timeout, this, &JadriLabel::blinkingSlot);
}

JadriLabel::~JadriLabel()
{
    stopBlinking();
}

void JadriLabel::startBlinking(int index)
{
    colorIndex = index;
    if (!blinkTimer.isActive())
        blinkTimer.start(int(delay));
}

void JadriLabel::applyColor(int index)
{
    applyTextColor(tableColor(index));
}

void JadriLabel::applyTextColor(const QColor &color)
{
    blinkPalette.setBrush(QPalette::WindowText, QBrush(color));
}

void JadriLabel::blinkingSlot()
{
    applyColor(colorIndex);
    // Shows black if the table colour is on screen now, otherwise the table colour; an index of 3
    // or more gives black both ways, so nothing visibly blinks.
    if (palette().color(QPalette::WindowText) == tableColor(colorIndex))
        applyTextColor(Qt::black);
    setPalette(blinkPalette);
}

void JadriLabel::showSteadyColor(int index)
{
    blinkTimer.stop();
    applyColor(index);
    setPalette(blinkPalette);
}

void JadriLabel::stopBlinking()
{
    blinkTimer.stop();
    applyTextColor(Qt::black);
    setPalette(blinkPalette);
}
