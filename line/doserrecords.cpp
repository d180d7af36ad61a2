#include "doserrecords.h"

#include "zelk21device.h"

bool operator==(const DoserCommand &a, const DoserCommand &b)
{
    Q_ASSERT_X(a.m_pDevice && b.m_pDevice, "line", "(a.m_pDevice != NULL) && (b.m_pDevice != NULL)");
    return a.m_code == b.m_code && a.m_param == b.m_param && a.m_data == b.m_data &&
           a.m_pointCount == b.m_pointCount && a.m_pDevice->getDeviceName() == b.m_pDevice->getDeviceName();
}

ShiftStep takeShiftStep(DoserInfo &info)
{
    ShiftStep step;
    if (!info.shiftWeightKnown)
        return step;
    if (!info.shiftWeightRecorded || info.shiftWeight < info.recordedShiftWeight) {
        step.totalMoved = true;
        info.shiftWeightRecorded = true;
        info.recordedShiftWeight = info.shiftWeight;
        return step;
    }
    step.rise = info.shiftWeight - info.recordedShiftWeight;
    info.recordedShiftWeight = info.shiftWeight;
    return step;
}
