#include "appearance.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QStyleFactory>

namespace {
// The form's captions are sized for a Windows interface font; this family has the same
// widths, where the usual Linux default is wide enough to clip them.
const QString PanelFontFamily = QStringLiteral("Liberation Sans");
} // namespace

void setUpPanelAppearance()
{
    QFont font = QApplication::font();
    if (QFontDatabase().families().contains(PanelFontFamily))
        font.setFamily(PanelFontFamily);
    font.setPointSize(14);
    QApplication::setFont(font);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Plastique")));
    // A touch panel: the cross stays for the whole run.
    QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
}

QString checkBoxStyleSheet()
{
    return QStringLiteral("QCheckBox::indicator { width: 32px; height: 32px; }"
                          "QCheckBox::indicator:unchecked { image: url(:/images/unchecked.png); }"
                          "QCheckBox::indicator:unchecked:hover { image: url(:/images/unchecked.png); }"
                          "QCheckBox::indicator:unchecked:pressed { image: url(:/images/unchecked.png); }"
                          "QCheckBox::indicator:checked { image: url(:/images/check.png); }"
                          "QCheckBox::indicator:checked:hover { image: url(:/images/check.png); }"
                          "QCheckBox::indicator:checked:pressed { image: url(:/images/check.png); }");
}
