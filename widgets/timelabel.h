#pragma once

#include <QLabel>

// The clock: the time of day as "hh:mm", refreshed every 500 ms by one timer that all
// clock labels share. A left click opens the system's date and time settings for the
// access levels 0 (root) and 1 (adjuster). GUI thread only.
class TimeLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TimeLabel(QWidget *parent);

    // The level of the logged-in user; 4 (nobody) until the owner applies one.
    void setAccessLevel(int level) { currentLevel = level; }

    // Starts the date and time settings, detached, when the level allows it; whether
    // they were started.
    bool openDateTimeSettings();

    // When set, only levels 0 and 1 may open the settings. Set from the start, so that
    // nobody opens them before a level has been applied; the owner may clear it.
    bool accessRestricted = true;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void setCurrentTime();

private:
    int currentLevel = 4; // ACCESS_DENY
};
