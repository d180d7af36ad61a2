#include "k730model.h"

#include "zelk21packets.h"

#include <algorithm>
#include <cmath>

namespace {

using C = K730Coding;

// A controller set up for a 12.5 kg dose on a 50 kg scale, with a vibrating feeder,
// a filling and an unloading agitator, dosing by set weight, filling then unloading.
const std::vector<K730Command> commandTable = {
    {0x00, 0, C::Weight, 0},           // weight on the scale
    {0x00, 1, C::Weight, 0},           // weight of the last dose filled
    {0x00, 2, C::Raw, 0},              // doses in the shift
    {0x00, 3, C::Raw, 0},              // weight in the shift
    {0x00, 5, C::Raw, 12480},          // doses in all
    {0x00, 6, C::Raw, 156000000},      // weight in all: 156000.000 kg
    {0x00, 8, C::Fixed1, 0},           // doses a minute
    {0x01, 1, C::Fixed2, 2.15},        // software version
    {0x11, 0, C::Raw, 0},              // error reset
    {0x1E, 0, C::Raw, 0},              // sub-level connection error
    {0x20, 0, C::Weight, 12.5},        // net dose weight
    {0x21, 0, C::Weight, 0.05},        // filling tolerance +
    {0x22, 0, C::Weight, 0.05},        // filling tolerance -
    {0x24, 0, C::Raw, 0},              // fill one dose
    {0x25, 0, C::Weight, 0},           // fill the weight written
    {0x26, 0, C::Raw, 0},              // unload the hopper
    {0x28, 0, C::Raw, 0},              // one cycle
    {0x2B, 0, C::Raw, 0},              // stop
    {0x2C, 0, C::Weight, 150},         // productivity, weight a minute
    {0x2D, 0, C::Raw, 0},              // start
    {0x2F, 0, C::Raw, 0},              // tare
    {0x30, 0, C::Raw, 0},              // test (hand) mode
    {0x31, 0, C::Raw, 0},              // TRIAC1: vibrating feeder
    {0x32, 0, C::Raw, 0},              // TRIAC2: unloading
    {0x33, 0, C::Raw, 0},              // TRIAC3: rough filling
    {0x34, 0, C::Raw, 0},              // TRIAC4: filling agitator
    {0x35, 0, C::Raw, 1},              // TRIAC5: unloading agitator
    {0x36, 0, C::Raw, 0},              // algorithm: set weight
    {0x37, 0, C::Raw, 0},              // blind off
    {0x38, 0, C::Raw, 1},              // sequence: filling, then unloading
    {0x39, 0, C::Raw, 0},              // unload by time
    {0x3A, 0, C::Raw, 0},              // zero check every cycle
    {0x3B, 0, C::Raw, 0},              // feed control: fast feed
    {0x3C, 0, C::Raw, 0},              // through weigher: measuring
    {0x3D, 0, C::Raw, 0},              // no productivity control
    {0x3E, 0, C::Raw, 0},              // ready signal: done - on
    {0x3F, 0, C::Raw, 8},              // filling pace 1-16
    {0x40, 0, C::Raw, 3},              // weight decimals
    {0x40, 1, C::Raw, 3},              // totals decimals
    {0x41, 0, C::Raw, 1},              // weight unit: kg
    {0x41, 1, C::Raw, 1},              // totals unit: kg
    {0x42, 0, C::Weight, 50},          // maximum capacity
    {0x43, 0, C::Weight, 0.005},       // scale division
    {0x44, 0, C::Weight, 20},          // calibration weight
    {0x47, 0, C::Raw, 0},              // ADC code
    {0x49, 0, C::Raw, 0},              // calibrate zero
    {0x4A, 0, C::Raw, 0},              // calibrate with the reference weight
    {0x4B, 0, C::Weight, 0.01},        // stability criterion
    {0x4C, 0, C::Raw, 4},              // filter cut-off: automatic
    {0x4D, 0, C::Weight, 0.1},         // object detection threshold
    {0x50, 0, C::Fixed2, 2},           // unload time, s
    {0x51, 0, C::Fixed2, 0.5},         // filling agitator on, s
    {0x52, 0, C::Fixed2, 1.5},         // filling agitator off, s
    {0x53, 0, C::Fixed2, 0.5},         // unloading agitator on, s
    {0x54, 0, C::Fixed2, 1},           // unloading agitator off, s
    {0x55, 0, C::Fixed2, 1.5},         // rough filling, s
    {0x56, 0, C::Fixed2, 1},           // technological operation 1, s
    {0x57, 0, C::Fixed2, 1},           // technological operation 2, s
    {0x58, 0, C::Fixed2, 6},           // through weigher unload period, s
    {0x59, 0, C::Fixed2, 60},          // auto-tare period, s
    {0x5A, 0, C::Weight, 12.45},       // lowest weight accepted by the sorter
    {0x5B, 0, C::Weight, 12.55},       // highest weight accepted by the sorter
    {0x5C, 0, C::Fixed1, 50},          // conveyor belt speed, %
    {0x5D, 0, C::Fixed2, 0.5},         // delay before rejecting, s
    {0x5E, 0, C::Fixed2, 0.3},         // rejecting, s
    {0x5F, 0, C::Raw, 500},            // weighing conveyor measuring time
    {0x60, 0, C::Weight, 0.2},         // blind closes on the last ...
    {0x61, 0, C::Weight, 0.5},         // rough filling off on the last ...
    {0x62, 0, C::Raw, 128},            // piece doser feed speed 0-255
    {0x63, 0, C::Raw, 0},              // empty the hopper
};

// Filling takes this share of a cycle, unloading the rest.
constexpr int FillingPerMille = 600;
// The load cell's converter: its code with an empty scale and its rise per weight unit.
constexpr double AdcZero = 125000;
constexpr double AdcPerUnit = 2000;
constexpr int DefaultDecimals = 3;

quint16 keyOf(quint8 code, quint8 index)
{
    return quint16(code << 8 | index);
}

const K730Command *find(quint8 code, quint8 index)
{
    const auto found = std::find_if(commandTable.begin(), commandTable.end(),
                                    [&](const K730Command &c) { return c.code == code && c.index == index; });
    return found == commandTable.end() ? nullptr : &*found;
}

} // namespace

const std::vector<K730Command> &k730Commands()
{
    return commandTable;
}

K730Doser::K730Doser()
{
    for (const K730Command &command : commandTable)
        values[keyOf(command.code, command.index)] = command.initial;
}

bool K730Doser::hasCommand(quint8 code, quint8 index)
{
    return find(code, index) != nullptr;
}

void K730Doser::setCycleMs(int ms)
{
    cycleMs = std::max(ms, 2);
}

void K730Doser::advanceTo(qint64 ms)
{
    clockMs = std::max(clockMs, ms);
    // A long pause between requests runs every cycle that fell into it.
    while (phase != Phase::Idle && clockMs - phaseStartMs >= phaseLengthMs()) {
        phaseStartMs += phaseLengthMs();
        finishPhase();
    }
    refreshLiveValues();
}

std::array<quint8, 4> K730Doser::value(quint8 code, quint8 index) const
{
    const int decimals = decimalsOf(*find(code, index));
    const double v = stored(code, index);
    ZELK21DataPacket packet;
    if (decimals < 0)
        packet.setRawValue(qint32(std::llround(v)));
    else
        packet.setValue(v, quint8(decimals));
    return {packet.data0, packet.data1, packet.data2, packet.data3};
}

void K730Doser::setValue(quint8 code, quint8 index, const std::array<quint8, 4> &data)
{
    const K730Command *command = find(code, index);
    ZELK21DataPacket packet;
    packet.data0 = data[0];
    packet.data1 = data[1];
    packet.data2 = data[2];
    packet.data3 = data[3];
    // A fixed-point value counts with the decimals it carries, whatever the controller's.
    values[keyOf(code, index)] = command->coding == C::Raw ? double(qint32(packet.rawValue())) : packet.value();
}

void K730Doser::write(quint8 code, quint8 index, const std::array<quint8, 4> &data, qint64 ms)
{
    advanceTo(ms);
    setValue(code, index, data);
    act(code, stored(code, index));
    refreshLiveValues();
}

void K730Doser::raiseError(quint8 number, qint64 ms)
{
    advanceTo(ms);
    halt();
    error = number;
    refreshLiveValues();
}

quint8 K730Doser::status() const
{
    quint8 bits = task == Task::None ? TaskFinished : Working;
    if (stored(K730Codes::TestMode) == 0)
        bits |= Automatic;
    // Within half a scale division of zero the controller takes the hopper as empty.
    if (currentWeight() < stored(K730Codes::ScaleDivision) / 2)
        bits |= HopperEmpty;
    if (error >= 0)
        bits |= Error;
    return bits;
}

quint8 K730Doser::ntxt() const
{
    if (error >= 0)
        return quint8(error);
    if (emptyingHopper)
        return EmptyingHopper;
    switch (phase) {
    case Phase::Filling:
        return Filling;
    case Phase::Unloading:
        return Unloading;
    case Phase::Idle:
        break;
    }
    return stopped ? Stopped : Ready;
}

void K730Doser::act(quint8 code, double written)
{
    switch (code) {
    case K730Codes::ErrorReset:
        error = -1;
        break;
    case K730Codes::Stop:
        halt();
        break;
    case K730Codes::Start:
        begin(Task::Run, stored(K730Codes::DoseWeight));
        break;
    case K730Codes::OneCycle:
        begin(Task::OneCycle, stored(K730Codes::DoseWeight));
        break;
    case K730Codes::Fill:
        begin(Task::Fill, stored(K730Codes::DoseWeight));
        break;
    case K730Codes::FillWeight:
        begin(Task::Fill, written);
        break;
    case K730Codes::Unload:
        begin(Task::Unload, 0);
        break;
    case K730Codes::Tare:
        if (task == Task::None)
            load = 0;
        break;
    case K730Codes::EmptyHopper:
        if (task == Task::None) {
            load = 0;
            emptyingHopper = written != 0;
        }
        break;
    default:
        break;
    }
}

void K730Doser::begin(Task next, double fillTarget)
{
    // A doser in error or at work takes no new task.
    if (error >= 0 || task != Task::None)
        return;
    task = next;
    target = fillTarget;
    stopped = false;
    emptyingHopper = false;
    // A hopper that holds product is unloaded before the next filling.
    const bool unloadFirst = next == Task::Unload || (next != Task::Fill && load > 0);
    phase = unloadFirst ? Phase::Unloading : Phase::Filling;
    phaseStartMs = clockMs;
}

void K730Doser::halt()
{
    load = currentWeight();
    task = Task::None;
    phase = Phase::Idle;
    stopped = true;
    emptyingHopper = false;
}

void K730Doser::finishPhase()
{
    if (phase == Phase::Filling) {
        load = target;
        values[keyOf(K730Codes::Totals, K730Codes::LastDose)] = target;
        phase = task == Task::Fill ? Phase::Idle : Phase::Unloading;
    } else {
        countUnloaded();
        load = 0;
        phase = task == Task::Run ? Phase::Filling : Phase::Idle;
        // A new dose weight takes effect with the next filling.
        target = stored(K730Codes::DoseWeight);
    }
    if (phase == Phase::Idle)
        task = Task::None;
}

void K730Doser::countUnloaded()
{
    if (load <= 0)
        return;
    // The weight totals are integers in units of the totals decimals.
    const double weight = std::round(load * std::pow(10.0, reportedDecimals(1)));
    add(K730Codes::Totals, K730Codes::ShiftDoses, 1);
    add(K730Codes::Totals, K730Codes::ShiftWeight, weight);
    add(K730Codes::Totals, K730Codes::AllDoses, 1);
    add(K730Codes::Totals, K730Codes::AllWeight, weight);
}

qint64 K730Doser::phaseLengthMs() const
{
    const qint64 filling = qint64(cycleMs) * FillingPerMille / 1000;
    return phase == Phase::Filling ? filling : cycleMs - filling;
}

double K730Doser::currentWeight() const
{
    if (phase == Phase::Idle)
        return load;
    const double done = std::min(1.0, double(clockMs - phaseStartMs) / double(phaseLengthMs()));
    return phase == Phase::Filling ? load + (target - load) * done : load * (1 - done);
}

void K730Doser::refreshLiveValues()
{
    const double weight = currentWeight();
    values[keyOf(K730Codes::Totals, K730Codes::ScaleWeight)] = weight;
    values[keyOf(K730Codes::Totals, K730Codes::DosesPerMinute)] = task == Task::Run ? 60000.0 / cycleMs : 0;
    values[keyOf(K730Codes::AdcCode, 0)] = AdcZero + weight * AdcPerUnit;
}

double K730Doser::stored(quint8 code, quint8 index) const
{
    const auto found = values.find(keyOf(code, index));
    return found == values.end() ? 0 : found->second;
}

void K730Doser::add(quint8 code, quint8 index, double amount)
{
    values[keyOf(code, index)] += amount;
}

int K730Doser::decimalsOf(const K730Command &command) const
{
    switch (command.coding) {
    case C::Fixed1:
        return 1;
    case C::Fixed2:
        return 2;
    case C::Weight:
        return reportedDecimals(0);
    case C::Raw:
        break;
    }
    return -1;
}

int K730Doser::reportedDecimals(quint8 index) const
{
    // Out of range the controller keeps to its default.
    const double decimals = stored(K730Codes::Decimals, index);
    return decimals >= 0 && decimals <= 3 ? int(decimals) : DefaultDecimals;
}
