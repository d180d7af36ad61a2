/*
 * Stores a doser's answers in its record, moves the recorded shift weight on for the weight
 * history, puts a shift rise in kilograms and gives the texts of coded values and addresses.
 * storeAnswer sets the known flags that takeShiftStep waits on: a positive rise is released only
 * once both the unit and the weight decimals have been answered.
 */
#include "doserrecords.h"

#include "zelk21device.h"

#include <QStringList>

#include <cmath>

namespace {
QString codeText(const QStringList &texts, int code)
{
    return code >= 0 && code < texts.size() ? texts.at(code) : QStringLiteral("--");
}

// A number the doser answered: unparsable text counts as 0; `clamped` stores a
// negative result as 0.
double answeredNumber(const QString &text, bool clamped)
{
    const double value = text.toDouble();
    return clamped && value < 0 ? 0 : value;
}
} // namespace

bool operator==(const DoserCommand &a, const DoserCommand &b)
{
    Q_ASSERT_X(a.m_pDevice && b.m_pDevice, "line", "(a.m_pDevice != NULL) && (b.m_pDevice != NULL)");
    // Device names are compared rather than pointers, so the same doser reached through two device
    // objects still counts as one request.
    return a.m_code == b.m_code && a.m_param == b.m_param && a.m_data == b.m_data &&
           a.m_pointCount == b.m_pointCount && a.m_pDevice->getDeviceName() == b.m_pDevice->getDeviceName();
}

ShiftStep takeShiftStep(DoserInfo &info)
{
    ShiftStep step;
    if (!info.shiftWeightKnown)
        return step;
    // A first total, or one below the recorded one (a shift reset), becomes the new base without a
    // row: recorded 500 and answer 120 give rise 0 and recorded 120.
    if (!info.shiftWeightRecorded || info.shiftWeight < info.recordedShiftWeight) {
        step.totalMoved = true;
        info.shiftWeightRecorded = true;
        info.recordedShiftWeight = info.shiftWeight;
        return step;
    }
    step.rise = info.shiftWeight - info.recordedShiftWeight;
    // A rise of 0 passes even without unit and decimals, since it stands for no weight. A positive
    // rise leaves recordedShiftWeight where it is, so the next call sees the same rise again.
    if (step.rise > 0 && !(info.unitKnown && info.weightDecimalsKnown)) {
        step.rise = 0;
        step.kept = true;
        return step;
    }
    // The record moves only after the checks, so a kept rise is not lost: recorded 100 and answer
    // 350, with both known, give rise 250 and recorded 350.
    info.recordedShiftWeight = info.shiftWeight;
    return step;
}

void storeAnswer(DoserInfo &info, int code, int param, const QString &text)
{
    const auto number = [&text](bool clamped) { return answeredNumber(text, clamped); };
    switch (code) {
    case 0x00:
        switch (param) {
        case 0: info.weightInHopper = number(false); break;
        case 2: info.shiftDoseCount = number(true); break;
        case 3:
            info.shiftWeight = number(true);
            info.shiftWeightKnown = true;
            ++info.shiftWeightAnswers;
            break;
        case 5: info.totalDoseCount = number(true); break;
        case 6: info.totalWeight = number(true); break;
        case 8: info.measuredProductivity = number(true); break;
        default: break;
        }
        break;
    case 0x20: info.doseWeight = number(true); break;
    case 0x21: info.doseFault = number(true); break;
    case 0x2C: info.productivity = number(true); break;
    // Coded values go through toInt, so unparsable text stores code 0, which the text tables show
    // as their first entry.
    case 0x36: info.algorithm = text.toInt(); break;
    case 0x3C: info.mode = text.toInt(); break;
    case 0x3D: info.productivityControl = text.toInt(); break;
    case 0x3F: info.downloadTemp = text.toInt(); break;
    case 0x40:
        // The doser keeps its decimals when it answers a count it cannot use.
        if (param == 0 && text.toInt() >= 0 && text.toInt() <= 3)
            info.weightDecimalsKnown = true;
        break;
    case 0x41:
        if (param == 0) {
            info.unit = text.toInt();
            info.unitKnown = true;
        }
        break;
    case 0x50: info.uploadTime = number(true); break;
    case 0x58: info.uploadPeriod = number(true); break;
    default: break;
    }
}

double shiftRiseKilograms(double rise, int decimals, int unit)
{
    // Rise 12345 with 2 decimals is 123.45 in the doser's unit: in grams that gives 0.12345 kg, in
    // tonnes 123450 kg.
    double kilograms = rise / std::pow(10.0, decimals);
    if (unit == 0)
        kilograms /= 1000;
    else if (unit == 2)
        kilograms *= 1000;
    return kilograms;
}

QString addressText(int address0, int address1, int address2, int address3)
{
    return QString::number(address0) + QString::number(address1) + QString::number(address2) +
           QString::number(address3);
}

QString unitsText(int code)
{
    return codeText({QStringLiteral("г"), QStringLiteral("кг"), QStringLiteral("т")}, code);
}

QString throughWeigherModeText(int code)
{
    return codeText({QStringLiteral("режим измерения"), QStringLiteral("постоянный период"),
                     QStringLiteral("заданная производительность")},
                    code);
}

QString productivityControlText(int code)
{
    return codeText({QStringLiteral("без ошибки подачи"), QStringLiteral("запаздывание на 4 цикла - останов"),
                     QStringLiteral("запаздывание на 2 цикла - останов")},
                    code);
}

QString workAlgorithmText(int code)
{
    return codeText({QStringLiteral("набор веса"), QStringLiteral("разгрузка веса"),
                     QStringLiteral("расход в минуту"), QStringLiteral("проходные весы")},
                    code);
}
