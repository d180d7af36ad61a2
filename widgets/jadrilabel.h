#pragma once

#include <QLabel>
#include <QPalette>
#include <QTimer>

// A notice label whose text blinks between a colour and black. GUI thread only.
class JadriLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(uint blinkDelay READ blinkDelay WRITE setBlinkDelay)

public:
    explicit JadriLabel(QWidget *parent);
    ~JadriLabel() override;

    uint blinkDelay() const { return delay; }
    // Takes effect the next time the blinking starts.
    void setBlinkDelay(uint milliseconds) { delay = milliseconds; }

    // Colours: 0 red, 1 orange, 2 green, any other black.
    void startBlinking(int colorIndex);
    void setColorIndex(int colorIndex) { this->colorIndex = colorIndex; }
    void stopBlinking();
    void showSteadyColor(int colorIndex);
    void applyColor(int colorIndex);

private slots:
    void blinkingSlot();

private:
    void applyTextColor(const QColor &color);

    QTimer blinkTimer;
    QPalette blinkPalette; // every colour change is written here, then applied
    uint delay = 700;
    int colorIndex = 3;
};
