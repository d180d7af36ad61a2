#include "appearance.h"
#include "device.h"
#include "line.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Opened here rather than by a global constructor, so that the data prefix is
    // read when the program starts; closed when main returns.
    const DevicesDatabase devicesDatabase;
    // No locale or codec step: Qt 5 has no process-wide C-string or translation codec.
    // Every source is UTF-8, so literals and tr() texts are UTF-8 QStrings throughout;
    // only the Windows-1251 files (CSV exports, the last recipe's name) are coded
    // explicitly where they are written.
    QApplication app(argc, argv);
    setUpPanelAppearance();
    Line window;
    window.setStyleSheet(checkBoxStyleSheet());
    window.show();
    window.initSystem();
    return app.exec();
}
