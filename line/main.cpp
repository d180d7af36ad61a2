#include "appearance.h"
#include "device.h"
#include "line.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Opened here rather than by a global constructor, so that the data prefix is
    // read when the program starts; closed when main returns.
    const DevicesDatabase devicesDatabase;
    // No locale or C-string codec step: Qt 5 has no process-wide C-string codec, and
    // the sources are UTF-8.
    QApplication app(argc, argv);
    setUpPanelAppearance();
    Line window;
    window.setStyleSheet(checkBoxStyleSheet());
    window.show();
    window.initSystem();
    return app.exec();
}
