#include "device.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    // Opened here rather than by a global constructor, so that the data prefix is
    // read when the program starts; closed when main returns.
    const DevicesDatabase devicesDatabase;
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Линия"));
    window.setFixedSize(1024, 600);
    window.show();
    return app.exec();
}
