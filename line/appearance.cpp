#include "appearance.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QStyleFactory>

namespace {
// The form's captions are sized for a narrow Windows interface font: at 20 points
// "производительность," has 271 pixels. The first family fits every caption with room
// before its unit; the second, Arial's metric twin, clips four of them by a few pixels,
// and the usual Linux default clips many. The first one installed is taken.
const QStringList PanelFontFamilies = {QStringLiteral("PT Sans"), QStringLiteral("Liberation Sans")};
} // namespace

void setUpPanelAppearance()
{
    QFont font = QApplication::font();
    const QStringList installed = QFontDatabase().families();
    for (const QString &family : PanelFontFamilies) {
        if (installed.contains(family)) {
            font.setFamily(family);
            break;
        }
    }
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
