#pragma once

#include <QString>

class ZELK21Device;

// The doser's records as the main window keeps them, and what follows from them without
// a window: storing an answer, the weight a shift rise stands for, the texts of the
// coded values. The window keeps them on the GUI thread; the functions below touch
// nothing but their arguments.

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
    // The doser has answered its weight unit, and its weight decimals, since its
    // connection came: until both are, a shift weight cannot be put in kilograms.
    bool unitKnown = false;
    bool weightDecimalsKnown = false;
    double doseWeight = 0;
    double doseFault = 0;
    double productivity = 0;
    double uploadPeriod = 0; // seconds
    int algorithm = 0;
    int mode = 0; // through-weigher mode
    double weightInHopper = 0;
    double shiftWeight = 0; // raw count of weight steps
    bool shiftWeightKnown = false; // the doser has answered its shift weight
    // The doser's answers to its shift weight, counted: a read that adds none was missed.
    unsigned shiftWeightAnswers = 0;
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
    bool kept = false;       // a rise waits for the doser's unit and weight decimals
};

// Moves the recorded shift weight on to the doser's answer. The weight unloaded while
// the doser was cut off or the panel was down is in the answer too, so a rise over the
// recorded total is one row however long ago that was. A total below the recorded one
// means the shift was reset meanwhile: it becomes the new recorded total, without a
// row, as does the first total of a doser that has none recorded. Nothing happens
// before the doser has answered its shift weight. A rise is kept, the recorded total
// staying where it is, while the doser's unit or weight decimals are not known: a row
// in a guessed scale would be 10 or 1000 times off.
ShiftStep takeShiftStep(DoserInfo &info);

// Stores the doser's answer to the read (code, param) in its record: a number's text
// as a number, unparsable text counting as 0 and a negative count, weight, period or
// productivity stored as 0 (the weight in the hopper may be negative); a coded value's
// text as its code. The answers to the shift weight, the weight unit and the weight
// decimals also mark them as known (decimals only as a count from 0 to 3, the ones a
// value can carry). An answer to any other read leaves the record as it is.
void storeAnswer(DoserInfo &info, int code, int param, const QString &text);

// The weight a rise of the shift weight by `rise` raw weight steps stands for, in
// kilograms: the steps carry the doser's `decimals` weight decimals, in its unit (0
// grams, 2 tonnes, any other code kilograms).
double shiftRiseKilograms(double rise, int decimals, int unit);

// The four address numbers written one after the other: 1, 10, 0, 0 and 11, 0, 0, 0
// both give "11000".
QString addressText(int address0, int address1, int address2, int address3);

// The texts of the doser's coded values; "--" for a code outside the table.
QString unitsText(int code);
QString throughWeigherModeText(int code);
QString productivityControlText(int code);
QString workAlgorithmText(int code);
