#include "device.h"
#include "line.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Opened here rather than by a global constructor, so that the data prefix is
    // read when the program starts; closed when main returns.
    const DevicesDatabase devicesDatabase;
    QApplication app(argc, argv);
    Line window;
    window.show();
    window.initSystem();
    return app.exec();
}
