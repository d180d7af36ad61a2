#include "framedgroupbox.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

FramedGroupBox::FramedGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
}

bool FramedGroupBox::Look::operator==(const Look &other) const
{
    return size == other.size && title == other.title && font == other.font && style == other.style
        && palette == other.palette && alignment == other.alignment && flat == other.flat
        && checkable == other.checkable && checked == other.checked && enabled == other.enabled
        && direction == other.direction;
}

FramedGroupBox::Look FramedGroupBox::currentLook() const
{
    Look look;
    look.size = size();
    look.title = title();
    look.font = font();
    look.style = style();
    look.palette = palette().cacheKey();
    look.alignment = alignment();
    look.flat = isFlat();
    look.checkable = isCheckable();
    look.checked = isChecked();
    look.enabled = isEnabled();
    look.direction = layoutDirection();
    return look;
}

QRect FramedGroupBox::emptyInside()
{
    // The setters of title, alignment, flatness and checkability are not virtual: the
    // look is compared at each use instead of being told of its changes.
    const Look look = currentLook();
    if (!measured || !(look == measuredLook)) {
        inside = measureEmptyInside();
        measuredLook = look;
        measured = true;
    }
    return inside;
}

QRect FramedGroupBox::measureEmptyInside() const
{
    if (width() < 3 || height() < 3)
        return QRect();
    // Of the widget's resolution, so that its point sizes come out in the same pixels.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    image.fill(Qt::transparent);
    {
        // As QGroupBox paints itself, onto a painter that starts with the widget's font
        // and text colour as a widget's own painter does.
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    }
    const auto painted = [&image](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]) != 0;
    };

    // Out from the middle: the frame's sides on the middle row; then, over the columns
    // between them, the nearest drawn pixel above the middle (the frame's top or the
    // title) and below it. What lies between is not drawn at all.
    const int midX = width() / 2;
    const int midY = height() / 2;
    if (painted(midX, midY))
        return QRect();
    int left = midX;
    while (left > 0 && !painted(left - 1, midY))
        --left;
    int right = midX;
    while (right < width() - 1 && !painted(right + 1, midY))
        ++right;
    int top = 0;
    int bottom = height() - 1;
    for (int x = left; x <= right; ++x) {
        for (int y = midY; y >= top; --y) {
            if (painted(x, y)) {
                top = y + 1;
                break;
            }
        }
        for (int y = midY; y <= bottom; ++y) {
            if (painted(x, y)) {
                bottom = y - 1;
                break;
            }
        }
    }
    // One pixel short of the drawing on every side, for a screen whose pixels are not
    // the image's one for one.
    const QRect empty(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1));
    return empty.isValid() ? empty : QRect();
}

void FramedGroupBox::paintEvent(QPaintEvent *event)
{
    // The children are painted after the box all the same; only the box's own drawing,
    // of which nothing would show there, is left out.
    if (emptyInside().contains(event->rect()))
        return;
    QGroupBox::paintEvent(event);
}
