// The main window's widget roles: how the form marks a doser's widgets and the window finds them.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A widget bound to a doser carries its role number in its accessible name and the
// doser's address in its accessible description; the form sets both and the window
// finds its widgets by them, so each widget's role is named here once. A widget
// without a role has an empty accessible name (role None). GUI thread only.
namespace Role {
constexpr int None = 0;
constexpr int DoserGroup = 1;
constexpr int Unit = 2;
constexpr int WeightInHopper = 3;
constexpr int DoseWeight = 4;
constexpr int ErrorIndicator = 5;
constexpr int WorkIndicator = 6;
constexpr int ShowDoserTab = 7;
constexpr int Start = 8;
constexpr int Stop = 9;
constexpr int ResetShift = 10;
constexpr int Productivity = 11;
constexpr int UploadPeriod = 12;
constexpr int ShiftWeight = 13;
constexpr int ShiftDoseCount = 14;
constexpr int State = 15;
constexpr int MeasuredProductivity = 16;
constexpr int TotalWeight = 17;
constexpr int ShowLineTab = 18;
constexpr int DoseFault = 19;
constexpr int DownloadTemp = 20;
constexpr int UploadTime = 21;
constexpr int ProductivityControl = 22;
constexpr int WorkAlgorithm = 23;
constexpr int SetAlgorithm = 24;
constexpr int Mode = 25;
} // namespace Role

// Binds the widget to the doser at `address` in `role`.
inline void bindRole(QWidget *widget, int role, int address)
{
    widget->setAccessibleName(QString::number(role));
    widget->setAccessibleDescription(QString::number(address));
}

inline int roleOf(const QWidget *widget)
{
    return widget->accessibleName().toInt();
}

// Whether the widget is bound to the doser at `address`.
inline bool isOf(const QWidget *widget, int address)
{
    return widget->accessibleDescription().toInt() == address;
}

inline bool belongsTo(const QWidget *widget, int role, int address)
{
    return roleOf(widget) == role && isOf(widget, address);
}

template<class W>
W *firstWithRole(const QList<W *> &widgets, int role, int address)
{
    for (W *widget : widgets) {
        if (belongsTo(widget, role, address))
            return widget;
    }
    return nullptr;
}
