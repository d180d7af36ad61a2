#pragma once

#include <QList>

#include <functional>

class QEventLoop;

namespace platform {

// What the calling thread goes on delivering while it waits: everything, or everything
// but the operator's input (touches and keys stay queued until the wait ends).
enum class WaitEvents { All, NoUserInput };

// Waits `ms` milliseconds while the calling thread keeps delivering events: a local
// event loop that a single-shot timer ends, so the wait sleeps instead of spinning.
// 0 or less returns at once.
void waitWithEvents(int ms, WaitEvents events = WaitEvents::All);

// A condition that a thread waits for while it keeps delivering events, such as "the
// answer has arrived". `until` checks the condition and, while it does not hold, runs
// a local event loop that ends at the limit or at a `wake`; whoever may have made the
// condition hold calls `wake`, which ends every loop in progress, the nested ones too,
// and each wait looks at its condition again:
//
//   check --holds--> true
//     \--not yet--> event loop (events delivered, thread asleep) --wake--> check
//                                                                  \--limit--> false
//
// A wait nested in another (an event delivered by the outer loop that waits itself)
// ends first; the outer one then checks its own condition. Nothing spins: between
// wakes the thread sleeps in its event dispatcher.
//
// Threads: the thread that owns the object waits and wakes it. Without an application
// object there are no events to deliver and nobody to wake a wait: it sleeps out its
// limit.
class EventWait
{
public:
    EventWait() = default;
    EventWait(const EventWait &) = delete;
    EventWait &operator=(const EventWait &) = delete;

    // True as soon as `holds` returns true, at once when it already does; false when it
    // still does not hold once `limitMs` have passed.
    bool until(const std::function<bool()> &holds, int limitMs, WaitEvents events = WaitEvents::All);
    // Ends every wait in progress on this object, so that each checks its condition.
    void wake();

private:
    QList<QEventLoop *> loops; // innermost last
};

} // namespace platform
