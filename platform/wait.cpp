/*
 * Implements the waits of wait.h with nested QEventLoop objects. Each pass of until runs one local
 * loop, which a single-shot precise timer ends after the time left. wake quits every loop that is
 * registered in loops at that moment.
 */
#include "wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {

QEventLoop::ProcessEventsFlags loopFlags(WaitEvents events)
{
    // Only NoUserInput narrows the loop; any other value delivers all events.
    return events == WaitEvents::NoUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

} // namespace

void waitWithEvents(int ms, WaitEvents events)
{
    if (ms <= 0)
        return;
    EventWait pause;
    pause.until([] { return false; }, ms, events);
}

bool EventWait::until(const std::function<bool()> &holds, int limitMs, WaitEvents events)
{
    // A negative limit counts as 0. The condition is then checked once, and false follows at once
    // when it does not hold.
    const QDeadlineTimer deadline(qMax(limitMs, 0), Qt::PreciseTimer);
    while (!holds()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        if (!QCoreApplication::instance()) {
            // No events to deliver and nobody to wake the wait: sleep out the limit.
            QThread::msleep(ulong(left));
            continue;
        }
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // A loop is in the list only while it runs, so wake quits running loops only. After each
        // quit, the while re-checks the condition with the time left.
        loops.append(&loop);
        limit.start(int(left));
        loop.exec(loopFlags(events));
        loops.removeOne(&loop);
    }
    return true;
}

void EventWait::wake()
{
    for (QEventLoop *loop : qAsConst(loops))
        loop->quit();
}

} // namespace platform
