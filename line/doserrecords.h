#pragma once

#include <QString>

class ZELK21Device;

// One request queued for a doser.
struct DoserCommand
{
    ZELK21Device *m_pDevice = nullptr; // not owned
    int m_code = 0;                    // controller command code, 0 to 255
    int m_param = 0;                   // command parameter, 0 to 255
    QString m_data;                    // value text of a write; empty otherwise
    int m_pointCount = 0;              // decimals the value is written with
};

// Equal when everything but the device pointer is equal and the dosers carry equal
// names, so that a queue holds a request only once. Both must name a doser.
bool operator==(const DoserCommand &a, const DoserCommand &b);

// What a doser last answered, one record per doser, owned by the main window.
struct DoserInfo
{
    int address = 0;
    bool inUse = false;
    bool working = false; // the working bit of the doser's last reply
    bool silent = false;  // the no-answer limit was reached and no reply came since
    bool inError = false; // an error reported and not yet reset
    int lastErrorNumber = 0;
    QString tableName;
    int unit = 0; // 0 grams, 1 kilograms, 2 tonnes
    double doseWeight = 0;
    double doseFault = 0;
    double productivity = 0;
    double uploadPeriod = 0; // seconds
    int algorithm = 0;
    int mode = 0; // through-weigher mode
    double weightInHopper = 0;
    double shiftWeight = 0; // raw count of weight steps
    bool shiftWeightKnown = false; // the doser has answered its shift weight
    // The shift weight the weight history was last brought up to; kept by the history
    // across restarts. Meaningful once `shiftWeightRecorded` is set.
    double recordedShiftWeight = 0;
    bool shiftWeightRecorded = false;
    double shiftDoseCount = 0;
    double totalWeight = 0; // raw count of weight steps
    double totalDoseCount = 0;
    double measuredProductivity = 0;
    int downloadTemp = 0;
    double uploadTime = 0; // seconds
    int productivityControl = 0;
};

// What the doser's shift weight, compared with the recorded one, means for the weight
// history.
struct ShiftStep
{
    double rise = 0;         // raw weight steps unloaded since the recorded total; 0 for none
    bool totalMoved = false; // the recorded total moved without a row
};

// Moves the recorded shift weight on to the doser's answer. The weight unloaded while
// the doser was cut off or the panel was down is in the answer too, so a rise over the
// recorded total is one row however long ago that was. A total below the recorded one
// means the shift was reset meanwhile: it becomes the new recorded total, without a
// row, as does the first total of a doser that has none recorded. Nothing happens
// before the doser has answered its shift weight.
ShiftStep takeShiftStep(DoserInfo &info);
