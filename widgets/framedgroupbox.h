#pragma once

#include <QFont>
#include <QGroupBox>
#include <QRect>
#include <QSize>
#include <QString>

class QStyle;

// A group box that leaves its inside to its children. The panel's values sit in fields
// inside group boxes and change up to 20 times a second; every change repaints what lies
// under the field, and for a plain group box that means laying out its title and drawing
// its frame again, all of it clipped away. This box skips its own painting when a repaint
// lies wholly within the part of it where the style draws nothing. It learns that part by
// drawing itself once into a transparent image, again whenever something the drawing
// depends on has changed (size, title, font, style, palette, state). A style that draws
// all over the inside leaves nothing to skip, and the box paints as a plain one.
// GUI thread only.
class FramedGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit FramedGroupBox(QWidget *parent = nullptr);

    // The part of the box, in its own coordinates, where the style draws nothing as the
    // box is now; empty when there is none.
    QRect emptyInside();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What the style's drawing of the box depends on.
    struct Look
    {
        QSize size;
        QString title;
        QFont font;
        const QStyle *style = nullptr;
        qint64 palette = 0;
        Qt::Alignment alignment;
        bool flat = false;
        bool checkable = false;
        bool checked = false;
        bool enabled = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;

        bool operator==(const Look &other) const;
    };

    Look currentLook() const;
    QRect measureEmptyInside() const;

    Look measuredLook;
    QRect inside;
    bool measured = false;
};
