#pragma once

#include <QtGlobal>

#include <array>
#include <map>
#include <vector>

// The K730 doser controller as the simulator plays it: its command table with the
// values of a controller fresh from set-up, the status byte and work phase it reports,
// and a small dosing cycle driven by the time of each request.

// How a command's value travels in the four value bytes.
enum class K730Coding : quint8 {
    Fixed1,  // fixed point with 1 decimal
    Fixed2,  // with 2 decimals
    Weight,  // fixed point with the weight decimals the controller reports at 0x40/0
    Raw,     // a 32-bit integer: counts, totals, choices
};

struct K730Command
{
    quint8 code;
    quint8 index;
    K730Coding coding;
    double initial;
};

// The controller's commands in code order, with their initial values.
const std::vector<K730Command> &k730Commands();

// The codes the dosing cycle reads or acts on.
namespace K730Codes {
constexpr quint8 Totals = 0x00;
// Indexes of Totals. The weight totals are integers in units of the totals decimals;
// the operator's shift reset writes 0 to ShiftDoses and ShiftWeight.
constexpr quint8 ScaleWeight = 0;
constexpr quint8 LastDose = 1;
constexpr quint8 ShiftDoses = 2;
constexpr quint8 ShiftWeight = 3;
constexpr quint8 AllDoses = 5;
constexpr quint8 AllWeight = 6;
constexpr quint8 DosesPerMinute = 8;

constexpr quint8 ErrorReset = 0x11;
constexpr quint8 DoseWeight = 0x20;
constexpr quint8 Fill = 0x24;           // fill one dose and keep it
constexpr quint8 FillWeight = 0x25;     // fill the weight written and keep it
constexpr quint8 Unload = 0x26;         // unload what the hopper holds
constexpr quint8 OneCycle = 0x28;       // fill and unload once
constexpr quint8 Stop = 0x2B;
constexpr quint8 Start = 0x2D;          // dose cycle after cycle until stopped
constexpr quint8 Tare = 0x2F;
constexpr quint8 TestMode = 0x30;       // non-zero: hand mode
constexpr quint8 Decimals = 0x40;       // 0 weight decimals, 1 totals decimals
constexpr quint8 Unit = 0x41;           // 0 weight unit, 1 totals unit: 0 g, 1 kg, 2 t
constexpr quint8 ScaleDivision = 0x43;
constexpr quint8 AdcCode = 0x47;
constexpr quint8 EmptyHopper = 0x63;    // 1 while the operator holds it, then 0
} // namespace K730Codes

// One simulated K730. Not thread-safe: its owner serialises the calls. Times are
// milliseconds of one monotonic clock; each call that takes one first runs the cycle
// up to it.
class K730Doser
{
public:
    // Status byte bits as the controller sets them.
    enum StatusBits : quint8 {
        TaskFinished = 0x01,
        Working = 0x02,
        Automatic = 0x04,  // clear in hand mode
        HopperEmpty = 0x10,
        Error = 0x80,
    };
    // Work phases reported in ntxt while there is no error.
    enum State : quint8 { Ready = 0, Filling = 4, Unloading = 8, Stopped = 11, EmptyingHopper = 21 };

    static constexpr int DefaultCycleMs = 4000;

    K730Doser();

    static bool hasCommand(quint8 code, quint8 index);

    // One dosing cycle, filling then unloading; at least 2 ms.
    void setCycleMs(int ms);
    void advanceTo(qint64 ms);

    // The value bytes of a table command, as of the last time the cycle was run to.
    std::array<quint8, 4> value(quint8 code, quint8 index) const;
    // Stores a value as the controller holds it, without acting on it.
    void setValue(quint8 code, quint8 index, const std::array<quint8, 4> &data);
    // A write from the bus: stores the value, then acts on it.
    void write(quint8 code, quint8 index, const std::array<quint8, 4> &data, qint64 ms);
    // Stops the doser where it is and reports the error until it is reset.
    void raiseError(quint8 number, qint64 ms);

    quint8 status() const;
    // The error number while there is an error, else the work phase.
    quint8 ntxt() const;

private:
    enum class Task { None, Fill, Unload, OneCycle, Run };
    enum class Phase { Idle, Filling, Unloading };

    void act(quint8 code, double written);
    void begin(Task next, double fillTarget);
    void halt();
    void finishPhase();
    void countUnloaded();
    qint64 phaseLengthMs() const;
    double currentWeight() const;
    void refreshLiveValues();
    double stored(quint8 code, quint8 index = 0) const;
    void add(quint8 code, quint8 index, double amount);
    int reportedDecimals(quint8 index) const;
    int decimalsOf(const K730Command &command) const;

    std::map<quint16, double> values;
    qint64 clockMs = 0;
    qint64 phaseStartMs = 0;
    int cycleMs = DefaultCycleMs;
    Task task = Task::None;
    Phase phase = Phase::Idle;
    double load = 0;        // what the hopper holds at rest and when a phase begins
    double target = 0;      // what the filling phase ends with
    bool stopped = false;   // by the stop command or an error
    bool emptyingHopper = false;
    int error = -1;
};
