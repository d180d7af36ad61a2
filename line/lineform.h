#pragma once

class ComboBoxEmbedded;
class LineEditEmbedded;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QWidget;
class TimeLabel;
class UserSimple;

// The widget tree of the main window: a top bar (version button, access level button,
// clock) over three pages (main controls, the doser controller's own panel, further
// parameters) whose tab bar lies below the screen. A widget bound to the doser carries
// its role number (roles.h) in its accessible name and the doser's address, 1, in its
// accessible description; the window finds those by role. Builds only: it connects
// nothing and owns nothing (the widgets belong to the window).
class LineForm
{
public:
    void setupUi(QWidget *window);

    QPushButton *jadriLabel = nullptr;
    TimeLabel *timeLabel = nullptr;
    QTabWidget *lineTabWidget = nullptr;
    QWidget *main_tab = nullptr;
    QWidget *doser_tab = nullptr;
    QWidget *line_tab = nullptr;
    QPushButton *downDescrButton = nullptr;
    QPushButton *clearErrorsButton = nullptr;
    QPushButton *upDescrButton = nullptr;
    QPushButton *reportsButton = nullptr;
    QGroupBox *doserGroupBox_1 = nullptr;
    QFrame *productivityOrPeriodFrame = nullptr;
    QTextBrowser *errorTextBrowser = nullptr;
    QTextBrowser *k730TextBrowser = nullptr;
    ComboBoxEmbedded *doserMode = nullptr;
    ComboBoxEmbedded *productivityControlMode = nullptr;
    UserSimple *accessLevel = nullptr;
};
