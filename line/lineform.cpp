/*
 * Builds the main window's widgets in code. setupUi names, sizes and places each widget, and keeps
 * pointers in LineForm's fields only for those the window uses directly; the rest are reached by
 * role. Small helpers in the anonymous namespace each make one kind of widget, and all pass
 * through place. place sets the object name and geometry and, for any role other than None, binds
 * the widget to that role and to doser address 1. The three pages are added in the order main,
 * doser, line, so their indexes 0, 1 and 2 are the numbers the page buttons carry. Entries given a
 * keyboard description take input; those without one are read-only displays.
 */
#include "lineform.h"

#include "comboboxembedded.h"
#include "framedgroupbox.h"
#include "lineeditembedded.h"
#include "pushbuttonembedded.h"
#include "resources.h"
#include "roles.h"
#include "tabshowbuttonembedded.h"
#include "timelabel.h"
#include "usersimple.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>

#include <array>

namespace {

// The form shows the first doser.
constexpr int DoserAddress = 1;

QString tr(const char *text)
{
    // Texts are looked up in the "LineClass" context. With no translation loaded, translate
    // returns the source text read as UTF-8, so the Cyrillic literals show as written.
    return QCoreApplication::translate("LineClass", text);
}

QFont pointFont(int points, bool bold = false)
{
    // Starts from the default font and changes only the size and the weight.
    QFont font;
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Gives the widget its name, place and, for a doser widget, its role and the doser's
// address.
template<class W>
W *place(W *widget, const char *name, const QRect &geometry, int role = Role::None)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    // Role::None skips binding, so frames, plain buttons and unbound labels carry no role or
    // address.
    if (role != Role::None)
        bindRole(widget, role, DoserAddress);
    return widget;
}

void setIcon(QPushButton *button, const char *path)
{
    button->setIcon(QIcon(QLatin1String(path)));
    // Every icon set through this helper is 32 by 32; jadriLabel sets a smaller size after
    // plainButton returns.
    button->setIconSize(QSize(32, 32));
}

QPushButton *plainButton(QWidget *parent, const char *name, const QRect &geometry, const char *text,
                         const char *icon)
{
    auto *button = place(new QPushButton(parent), name, geometry);
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(tr(text));
    // A null icon path leaves the button text-only, as for clearErrorsButton.
    if (icon)
        setIcon(button, icon);
    return button;
}

PushButtonEmbedded *commandButton(QWidget *parent, const char *name, const QRect &geometry, int role,
                                  const char *text, const char *icon)
{
    auto *button = place(new PushButtonEmbedded(parent), name, geometry, role);
    button->setFocusPolicy(Qt::NoFocus);
    button->applyProtocol(Command_Types::NONE_PROTOCOL);
    button->setText(tr(text));
    // Unlike plainButton, the icon is set without a null check, so every command button is given a
    // picture path.
    setIcon(button, icon);
    return button;
}

TabShowButtonEmbedded *tabButton(QWidget *parent, const char *name, const QRect &geometry, int role,
                                 const char *text, const char *icon, uint tab)
{
    auto *button = place(new TabShowButtonEmbedded(parent), name, geometry, role);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(pointFont(14));
    button->setText(tr(text));
    setIcon(button, icon);
    // The page number indexes the tab widget named just below. It agrees with the order in which
    // setupUi adds the pages: 0 main, 1 doser, 2 line.
    button->setTabNumber(tab);
    // This is the same string as the object name given to the tab widget in setupUi, passed
    // through tr like the visible texts.
    button->setTabWidgetObjectName(tr("lineTabWidget"));
    return button;
}

enum class Align { Left, Centre };

QLabel *label(QWidget *parent, const char *name, const QRect &geometry, const char *text, int points,
              Align align, int role = Role::None)
{
    auto *label = place(new QLabel(parent), name, geometry, role);
    label->setFont(pointFont(points));
    label->setText(tr(text));
    // Centred labels use Qt::AlignCenter. Left labels are also centred vertically, so both kinds
    // sit mid-height in their rows.
    label->setAlignment(align == Align::Centre ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (align == Align::Centre)
        label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// An entry with its keyboard description, or a display-only field when description
// is null.
LineEditEmbedded *edit(QWidget *parent, const char *name, const QRect &geometry, int role,
                       const char *description, int points = 20)
{
    auto *edit = place(new LineEditEmbedded(parent), name, geometry, role);
    edit->setFont(pointFont(points));
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignCenter);
    edit->applyProtocol(Command_Types::NONE_PROTOCOL);
    // With a description the entry receives it through applyDescription.
    if (description) {
        edit->applyDescription(tr(description));
    } else {
        // Without one, the field takes no keyboard and is read-only. This holds for every shift,
        // total, hopper and measured-productivity field in buildDoserGroup.
        edit->applyKeyboardType(Keyboard::None);
        edit->setReadOnlyMode(true);
    }
    return edit;
}

QFrame *verticalLine(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *line = place(new QFrame(parent), name, geometry);
    // A sunken vertical line, used in the doser group and on the main page as a column divider.
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QGroupBox *group(QWidget *parent, const char *name, const QRect &geometry, const char *title, int points,
                 bool bold, int role = Role::None)
{
    // Values change inside the boxes up to 20 times a second: the box leaves those
    // repaints to the fields.
    auto *box = place(new FramedGroupBox(parent), name, geometry, role);
    // Font and weight come per call: the doser group uses 16 bold, the information box 16 regular,
    // and the line page groups 20 bold.
    box->setFont(pointFont(points, bold));
    box->setTitle(tr(title));
    box->setAlignment(Qt::AlignHCenter);
    return box;
}

QTextBrowser *messageView(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *view = place(new QTextBrowser(parent), name, geometry);
    view->setFocusPolicy(Qt::NoFocus);
    // Both scroll bars are hidden. The content can still be moved by setting the vertical bar's
    // value in code, as the window's up and down actions do.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view starts with one empty paragraph in a 14-point body style.
    view->setHtml(QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n</style></head><body style=\" font-family:'MS Shell Dlg 2'; "
        "font-size:14pt; font-weight:400; font-style:normal;\">\n<p style=\"-qt-paragraph-type:empty; "
        "margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
        "text-indent:0px;\"><br /></p></body></html>"));
    return view;
}

QLabel *indicator(QWidget *parent, const char *name, const QRect &geometry, int role, const char *picture)
{
    auto *label = place(new QLabel(parent), name, geometry, role);
    label->setFocusPolicy(Qt::NoFocus);
    label->setPixmap(QPixmap(QLatin1String(picture)));
    // The picture is scaled to the label's size, 51 by 51 for both indicators.
    label->setScaledContents(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

ComboBoxEmbedded *choice(QWidget *parent, const char *name, int role, const std::array<const char *, 3> &items)
{
    // Every choice box sits at the same place in its own group box. Both groups are 491 wide, so
    // 10 + 471 leaves a 10-pixel margin on each side. Items are added in array order, so an item's
    // index is its position in the array.
    auto *box = place(new ComboBoxEmbedded(parent), name, QRect(10, 40, 471, 61), role);
    box->setFont(pointFont(20));
    box->setFocusPolicy(Qt::NoFocus);
    for (const char *item : items)
        box->addItem(tr(item));
    return box;
}

// Fills the doser group with entries, displays, unit labels and indicators. It also creates the
// frame holding the productivity and period captions and hands it back through the reference.
void buildDoserGroup(QGroupBox *box, QFrame *&frame)
{
    const Align c = Align::Centre, l = Align::Left;
    // Top row: dose weight on the left (caption, unit, entry) and accuracy on the right. The
    // productivity and period entries stand at x 800, on rows 90 and 150.
    edit(box, "doseWeightLineEdit", {210, 30, 191, 51}, Role::DoseWeight, "Масса дозы");
    label(box, "label_10", {10, 30, 151, 51}, "масса дозы,", 20, l);
    label(box, "weightlabel_6", {160, 30, 41, 51}, "--", 20, c, Role::Unit);
    edit(box, "productivityLineEdit", {800, 90, 191, 51}, Role::Productivity, "Производительность");
    edit(box, "uploadPeriodLineEdit", {800, 150, 191, 51}, Role::UploadPeriod, "Период разгрузки");
    label(box, "label_17", {10, 210, 121, 51}, "за смену,", 20, l);
    label(box, "weightlabel_9", {130, 210, 41, 51}, "--", 20, c, Role::Unit);
    // Bottom row: read-only displays at y 270 under their captions at y 210, showing shift weight,
    // shift dose count, measured productivity, weight in the hopper and total weight.
    edit(box, "uploadedWeightInShift", {10, 270, 161, 51}, Role::ShiftWeight, nullptr);
    label(box, "label_18", {190, 210, 121, 51}, "за смену,", 20, l);
    label(box, "weightlabel_10", {310, 210, 41, 51}, "шт", 20, c);
    edit(box, "uploadedCountInShift", {190, 270, 161, 51}, Role::ShiftDoseCount, nullptr);
    // Both indicators start with pictures from the compiled-in images: error at x 730 and work at
    // x 670.
    indicator(box, "error_1", {730, 270, 51, 51}, Role::ErrorIndicator, ":/images/signal_bad.png");
    indicator(box, "work_1", {670, 270, 51, 51}, Role::WorkIndicator, ":/images/signal_good.png");
    edit(box, "weightInHopperLineEdit_2", {370, 270, 111, 51}, Role::MeasuredProductivity, nullptr);
    label(box, "label_19", {430, 210, 51, 51}, "мин", 20, c);
    label(box, "weightlabel_12", {370, 210, 41, 51}, "--", 20, c, Role::Unit);
    label(box, "label_20", {410, 210, 21, 51}, "/", 20, l);
    edit(box, "weightInHopperLineEdit", {500, 270, 151, 51}, Role::WeightInHopper, nullptr);
    label(box, "label_11", {500, 210, 111, 51}, "в ковше,", 20, l);
    label(box, "weightlabel_7", {610, 210, 41, 51}, "--", 20, c, Role::Unit);
    edit(box, "uploadedWeightInShift_2", {800, 270, 191, 51}, Role::TotalWeight, nullptr);
    label(box, "label_21", {800, 210, 151, 51}, "всего,", 20, l);
    label(box, "weightlabel_13", {950, 210, 41, 51}, "--", 20, c, Role::Unit);
    edit(box, "doseFaultLineEdit", {800, 30, 191, 51}, Role::DoseFault, "Точность");
    label(box, "label_22", {630, 30, 121, 51}, "точность,", 20, l);
    label(box, "weightlabel_14", {750, 30, 41, 51}, "--", 20, c, Role::Unit);
    // The dividers at x 170, 350 and 480 fall between columns: shift weight ends at 171, shift
    // count spans 190 to 351, measured productivity spans 370 to 481, and the hopper field starts
    // at 500.
    verticalLine(box, "line_2", {170, 210, 20, 111});
    verticalLine(box, "line_3", {350, 210, 20, 111});
    verticalLine(box, "line_4", {480, 210, 20, 111});
    // The frame sits at box position 10,90. Its rows at 0 and 60 therefore line up with the
    // productivity entry at y 90 and the period entry at y 150.
    frame = place(new QFrame(box), "productivityOrPeriodFrame", {10, 90, 391, 111});
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    label(frame, "label_16", {230, 60, 51, 51}, "сек", 20, c);
    label(frame, "label_13", {320, 0, 21, 51}, "/", 20, l);
    label(frame, "label_14", {340, 0, 51, 51}, "мин", 20, c);
    label(frame, "label_12", {0, 0, 271, 51}, "производительность,", 20, l);
    label(frame, "label_15", {0, 60, 231, 51}, "период разгрузки,", 20, l);
    // The productivity row reads: caption, unit at 280, "/" at 320, then "мин" at 340, which
    // together fill the frame's 391-pixel width.
    label(frame, "weightlabel_8", {280, 0, 41, 51}, "--", 20, c, Role::Unit);
}

} // namespace

void LineForm::setupUi(QWidget *window)
{
    lineResources::init(); // the pictures below come from the compiled-in images
    // An object name set before the call is kept. The default equals the translation context used
    // by tr.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("LineClass"));
    window->resize(1021, 644);
    window->setFont(pointFont(14));
    window->setWindowTitle(tr("Линия"));

    // plainButton first sets a 32-pixel icon. The 12-point font, the 24-pixel icon and the flat
    // look are applied after it.
    jadriLabel = plainButton(window, "jadriLabel", {0, 0, 81, 51}, "v 1.44", ":/images/jadri.png");
    jadriLabel->setFont(pointFont(12));
    jadriLabel->setIconSize(QSize(24, 24));
    jadriLabel->setFlat(true);
    // The clock covers x 940 to 1021 at the right of the top bar. The access level button fills x
    // 80 to 941, between it and jadriLabel.
    timeLabel = place(new TimeLabel(window), "timeLabel", {940, 0, 81, 51});
    timeLabel->setAlignment(Qt::AlignCenter);
    timeLabel->setText(tr("14:41"));
    // Pages start under the 50-pixel top bar, with the tab bar at the bottom.
    lineTabWidget = place(new QTabWidget(window), "lineTabWidget", {0, 50, 1054, 591});
    lineTabWidget->setTabPosition(QTabWidget::South);
    lineTabWidget->setTabShape(QTabWidget::Triangular);

    // Pages are made without a parent; addTab reparents each one to the tab widget.
    main_tab = new QWidget();
    main_tab->setObjectName(QStringLiteral("main_tab"));
    downDescrButton = plainButton(main_tab, "downDescrButton", {10, 420, 111, 61}, "", ":/images/down_1.png");
    clearErrorsButton = plainButton(main_tab, "clearErrorsButton", {10, 480, 111, 61}, "обновить", nullptr);
    upDescrButton = plainButton(main_tab, "upDescrButton", {10, 360, 111, 61}, "", ":/images/up_1.png");
    doserGroupBox_1 = group(main_tab, "doserGroupBox_1", {10, 10, 1001, 331}, "", 16, true, Role::DoserGroup);
    // productivityOrPeriodFrame is set by buildDoserGroup through its reference parameter.
    buildDoserGroup(doserGroupBox_1, productivityOrPeriodFrame);
    reportsButton = plainButton(main_tab, "reportsButton", {820, 420, 191, 61}, "отчеты", ":/images/pen.png");
    verticalLine(main_tab, "line", {800, 360, 20, 181});
    // Start and stop stand at x 630, at y 360 and 450. Command buttons are kept in no field and
    // are reached only through their roles.
    commandButton(main_tab, "startWork_1", {630, 360, 171, 91}, Role::Start, "пуск", ":/images/play.png");
    commandButton(main_tab, "stopWork_1", {630, 450, 171, 91}, Role::Stop, "останов /\nсброс ошибки",
                  ":/images/exit.png");
    commandButton(main_tab, "resetShiftResult_1", {820, 360, 191, 61}, Role::ResetShift, "обнулить\nитоги за смену",
                  ":/images/stop.png");
    QGroupBox *information = group(main_tab, "groupBox", {130, 350, 491, 191}, "информация", 16, false);
    QLabel *state = label(information, "weightlabel_11", {0, 20, 491, 41}, "", 12, Align::Centre, Role::State);
    // The state label wraps long text within the 491-pixel width of the information box.
    state->setWordWrap(true);
    errorTextBrowser = messageView(information, "errorTextBrowser", {10, 60, 471, 121});
    errorTextBrowser->setFont(pointFont(14));
    // Opens page 2, line_tab, the third page added.
    tabButton(main_tab, "showLineTab", {820, 480, 191, 61}, Role::ShowLineTab, "параметры\nдозатора",
              ":/images/settings.png", 2);
    lineTabWidget->addTab(main_tab, tr("main_tab"));

    doser_tab = new QWidget();
    doser_tab->setObjectName(QStringLiteral("doser_tab"));
    // Both "главное меню" buttons open page 0.
    tabButton(doser_tab, "showMainTab_2", {760, 480, 251, 61}, Role::None, "главное меню",
              ":/images/shift_left.png", 0);
    k730TextBrowser = messageView(doser_tab, "k730TextBrowser", {760, 10, 251, 461});
    lineTabWidget->addTab(doser_tab, tr("doser_tab"));

    line_tab = new QWidget();
    line_tab->setObjectName(QStringLiteral("line_tab"));
    tabButton(line_tab, "showMainTab_1", {760, 480, 251, 61}, Role::None, "главное меню",
              ":/images/shift_left.png", 0);
    // Opens page 1, doser_tab. Its ShowDoserTab role is one of the two that applyAccessGates
    // enables only up to technologist.
    tabButton(line_tab, "showDoserTab", {760, 410, 251, 61}, Role::ShowDoserTab, "расширенные\nпараметры дозатора",
              ":/images/settings.png", 1);
    // The range 1 to 16 appears only in the description and caption text; this form applies no
    // limit.
    edit(line_tab, "downloadDoseTempLineEdit", {820, 10, 191, 51}, Role::DownloadTemp,
         "Темп набора дозы вибропитателем (1 - 16)");
    label(line_tab, "label_23", {10, 10, 811, 51}, "темп набора дозы вибропитателем (1 - 16)", 20, Align::Left);
    edit(line_tab, "uploadDoseTimeLineEdit", {820, 70, 191, 51}, Role::UploadTime, "Время разгрузки дозы, сек");
    label(line_tab, "label_24", {10, 70, 811, 51}, "время разгрузки дозы, сек", 20, Align::Left);
    QGroupBox *algorithm = group(line_tab, "groupBox_3", {10, 120, 1001, 161}, "способ дозирования", 20, true);
    label(algorithm, "label", {10, 30, 121, 51}, "текущий:", 20, Align::Left);
    // The current algorithm label is bound to WorkAlgorithm and starts empty.
    label(algorithm, "workAlgorithmLabel", {140, 30, 851, 51}, "", 20, Align::Centre, Role::WorkAlgorithm);
    // The button gets its 20-point font after commandButton has set everything else.
    commandButton(algorithm, "setDoserAlgorithm", {10, 90, 981, 61}, Role::SetAlgorithm,
                  "установить способ дозирования - \"проходные весы\"", ":/images/check.png")
        ->setFont(pointFont(20));
    QGroupBox *mode = group(line_tab, "groupBox_4", {10, 290, 491, 111}, "режим работы проходных весов", 20, true);
    doserMode = choice(mode, "doserMode", Role::Mode,
                       {"режим измерения", "постоянный период", "заданная производительность"});
    QGroupBox *control = group(line_tab, "groupBox_2", {520, 290, 491, 111}, "контроль производительности", 20, true);
    productivityControlMode = choice(control, "productivityControlMode", Role::ProductivityControl,
                                     {"без ошибки подачи", "запаздывание на 4 цикла - останов",
                                      "запаздывание на 2 цикла - останов"});
    lineTabWidget->addTab(line_tab, tr("line_tab"));

    auto *layoutWidget = place(new QWidget(window), "layoutWidget", {80, 0, 861, 51});
    // One grid cell with zero spacing and zero margins, so the access level button can take the
    // whole 861-pixel strip.
    auto *gridLayout = new QGridLayout(layoutWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    accessLevel = new UserSimple(layoutWidget);
    accessLevel->setObjectName(QStringLiteral("accessLevel"));
    accessLevel->setFocusPolicy(Qt::NoFocus); // a touch panel: no button takes the keyboard focus
    accessLevel->setIcon(QIcon(QStringLiteral(":/images/user.png")));
    accessLevel->setIconSize(QSize(32, 32));
    // The expanding policy lets the button fill that cell in both directions.
    accessLevel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout->addWidget(accessLevel, 0, 0, 1, 1);

    // The main page is shown first.
    lineTabWidget->setCurrentIndex(0);
    // No item is selected until the first refresh from the doser.
    doserMode->setCurrentIndex(-1);
    productivityControlMode->setCurrentIndex(-1);
}
