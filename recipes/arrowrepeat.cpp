/*
 * Runs ArrowRepeat's steps from one single-shot timer. start stores the callbacks, then either
 * arms the delay or runs the first step at once. runStep re-arms the timer with the current period
 * after each step that returns true.
 */
#include "arrowrepeat.h"

ArrowRepeat::ArrowRepeat(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    // Precise: the list's pause is 100 ms and the description's 5 ms.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &ArrowRepeat::runStep);
}

void ArrowRepeat::start(std::function<unsigned int()> delayMs, std::function<void()> firstStep,
                        std::function<unsigned int()> period, std::function<bool()> repeatedStep)
{
    timer.stop();
    first = std::move(firstStep);
    periodMs = std::move(period);
    step = std::move(repeatedStep);
    active = true;
    repeating = false;
    if (delayMs) {
        timer.start(int(delayMs()));
        return;
    }
    runStep();
}

void ArrowRepeat::stop()
{
    active = false;
    repeating = false;
    timer.stop();
}

void ArrowRepeat::runStep()
{
    if (!active)
        return;
    if (!repeating) {
        repeating = true;
        if (first)
            first();
        // first or step may call stop. These checks keep a stopped repeat from running its step or
        // re-arming the timer.
        if (!active)
            return;
    }
    if (!step()) {
        stop();
        return;
    }
    if (active)
        timer.start(int(periodMs()));
}
