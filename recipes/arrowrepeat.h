#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Hold-to-repeat for an arrow button without blocking the GUI thread: the steps run
// from a single-shot timer, so the release, repaints and other input are handled
// between them as usual.
//
//   press --(delay)--> [first] step --(period)--> step ... --release or end--> idle
//
// The delay and the period are read at each use, so a change applies to the next
// pause. GUI thread only.
class ArrowRepeat : public QObject
{
    Q_OBJECT
public:
    explicit ArrowRepeat(QObject *parent);

    // Starts a repeat: after `delayMs()` (none when null) `first` runs once (when
    // given), then `step` runs every `periodMs()` for as long as it returns true.
    // With no delay the first step runs at once, within this call.
    void start(std::function<unsigned int()> delayMs, std::function<void()> first,
               std::function<unsigned int()> periodMs, std::function<bool()> step);
    void stop();
    bool isActive() const { return active; }
    // The delay has passed (or there was none) and the steps run.
    bool isRepeating() const { return active && repeating; }

private:
    void runStep();

    QTimer timer;
    std::function<void()> first;
    std::function<unsigned int()> periodMs;
    std::function<bool()> step;
    bool active = false;
    bool repeating = false;
};
