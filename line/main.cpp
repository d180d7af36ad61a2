#include "device.h"
#include "line.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    // Opened here rather than by a global constructor, so that the data prefix is
    // read when the program starts; closed when main returns.
    const DevicesDatabase devicesDatabase;
    // No locale or C-string codec step: Qt 5 has no process-wide C-string codec, and
    // the sources are UTF-8.
    QApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setPointSize(14);
    QApplication::setFont(font);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Plastique")));
    // A touch panel: the cross stays for the whole run.
    QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    Line window;
    window.setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 32px; height: 32px; }"
        "QCheckBox::indicator:unchecked { image: url(:/images/unchecked.png); }"
        "QCheckBox::indicator:unchecked:hover { image: url(:/images/unchecked.png); }"
        "QCheckBox::indicator:unchecked:pressed { image: url(:/images/unchecked.png); }"
        "QCheckBox::indicator:checked { image: url(:/images/check.png); }"
        "QCheckBox::indicator:checked:hover { image: url(:/images/check.png); }"
        "QCheckBox::indicator:checked:pressed { image: url(:/images/check.png); }"));
    window.show();
    window.initSystem();
    return app.exec();
}
