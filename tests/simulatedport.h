#pragma once

#include "k730simulator.h"
#include "serialport.h"

#include <QString>

#include <memory>

// A simulated controller (a command store unless another model is given) serving a
// pseudo-terminal linked as COM1 of the current data prefix, and COM1 opened on it with
// a roomy read time-out, keeping the frames it receives. The steps run in order and
// stop at the first that fails; `failedStep()` names it for the test's check. The port
// goes before the simulator, so it never outlives its far end; a device using `port()`
// has to be gone before this object is.
//
// That read time-out gives a stalled thread of a loaded machine room, so that
// an answer is not missed where a test does not judge timing, and stays well inside
// the second a device waits for an answer, so that a silence still ends as a missed
// answer in time. A test that judges the read or lock time itself sets the time-out it
// judges on the port.
class SimulatedPort
{
public:
    static constexpr int RoomyReadTimeoutMs = 500;

    explicit SimulatedPort(K730Simulator::Model model = K730Simulator::Model::CommandStore)
        : simulated(model)
    {
        // The bus tests look at what went over the wire.
        simulated.setKeepingFrames(true);
        if (!simulated.start()) {
            failed = "the simulator did not start";
            return;
        }
        if (!simulated.line().linkAsPort(QStringLiteral("COM1"))) {
            failed = "the simulator's line could not be linked as COM1";
            return;
        }
        serial = std::make_unique<SerialPort>(QStringLiteral("COM1"));
        if (!serial->isOpen()) {
            failed = "COM1 did not open";
            return;
        }
        if (!serial->setReadTimeout(RoomyReadTimeoutMs))
            failed = "COM1 refused the read time-out";
    }
    // Spelled out rather than left to the members' order: the port closes while the
    // simulator still serves the other end.
    ~SimulatedPort() { serial.reset(); }
    SimulatedPort(const SimulatedPort &) = delete;
    SimulatedPort &operator=(const SimulatedPort &) = delete;

    bool isReady() const { return !failed; }
    // What went wrong first, for QVERIFY2; null while ready.
    const char *failedStep() const { return failed; }

    K730Simulator &simulator() { return simulated; }
    // Null when the set-up stopped before opening the port.
    SerialPort *port() { return serial.get(); }

private:
    K730Simulator simulated;
    std::unique_ptr<SerialPort> serial;
    const char *failed = nullptr;
};
