#include "line.h"

#include <QTabWidget>

Line::Line(QWidget *parent) : QWidget(parent)
{
    initGui();
}

void Line::initGui()
{
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral(" ")); // the form gives the real title
    ui.setupUi(this);
    setFixedSize(1024, 600);
    ui.lineTabWidget->setCurrentIndex(0);
    // Taller than the window, so the tab bar at the bottom is never seen.
    ui.lineTabWidget->resize(1054, 600);
}
