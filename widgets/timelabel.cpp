#include "timelabel.h"

#include "process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int ClockIntervalMs = 500;
constexpr int AccessRoot = 0;
constexpr int AccessAdjuster = 1;

// The one timer of all clock labels, owned by the application object so that it
// never outlives the event dispatcher.
QTimer *clockTimer()
{
    static QPointer<QTimer> timer;
    if (!timer)
        timer = new QTimer(QCoreApplication::instance());
    return timer;
}

} // namespace

TimeLabel::TimeLabel(QWidget *parent)
    : QLabel(parent)
{
    connect(clockTimer(), &QTimer::timeout, this, &TimeLabel::setCurrentTime);
    // Restarting it restarts the interval for every clock label.
    clockTimer()->start(ClockIntervalMs);
}

void TimeLabel::setCurrentTime()
{
    setText(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm")));
}

void TimeLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        openDateTimeSettings();
}

// The level is checked here, where the settings start, not only by the click handler.
bool TimeLabel::openDateTimeSettings()
{
    if (accessRestricted && currentLevel != AccessRoot && currentLevel != AccessAdjuster)
        return false;
    // Started detached: the panel never waits for the applet.
    return platform::startProgram(
        QStringLiteral("C:\\WINDOWS\\system32\\rundll32.exe"),
        {QStringLiteral("shell32.dll,Control_RunDLL"), QStringLiteral("timedate.cpl,"),
         QStringLiteral(",0")});
}
