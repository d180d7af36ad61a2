/*
 * Builds the K730 panel from constant tables. makePages lists each tab page's objects in creation
 * order, and setupUi walks that list to create, place and bind the widgets, storing every one in
 * `objects` under its object name. retranslateUi walks the same pages again and fills texts by
 * looking object names up in the description, caption, item-list and help tables. setupUi has to
 * run first, because retranslateUi and every parent lookup find widgets only through `objects`. A
 * parent named by an object therefore has to be created earlier.
 */
#include "k730panelform.h"

#include "comboboxembedded.h"
#include "helpbutton.h"
#include "lineeditembedded.h"
#include "pushbuttonembedded.h"
#include "resources.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRect>
#include <QSpacerItem>
#include <QStringList>
#include <QTabWidget>
#include <QVector>

#include <cstddef>

namespace {

// Chooses the widget class that setupUi creates. Through that class, it also decides which table
// retranslateUi reads: descriptions for line edits, item lists for combo boxes, help texts for
// help buttons, and captions for the rest.
enum class Kind { Label, GroupBox, Frame, PlainButton, HelpButton, LineEdit, ComboBox, PushButton };

// One object of a page, in creation order. A bound object has a command code.
struct Object {
    // setupUi stores the widgets of all pages in the one `objects` collection under this name, and
    // retranslateUi finds them again by it. Names must therefore differ across pages, as with
    // command0000 on the main page and command0000_1 on the adc page.
    const char *name;
    Kind kind;
    // Looked up in `objects` at creation time, so the named widget must come earlier in the list.
    // makePages keeps this rule: the group box k730HandMode precedes the buttons and the frame
    // placed inside it.
    const char *parent; // null: the page itself
    // Relative to the parent. For objects inside a group box, this is the group box's own
    // coordinate space and not the page's.
    QRect geometry;
    // Only line edits, combo boxes and push buttons pass this on through setCommandCode. Their
    // helpers always supply a real code, so the uint cast in setupUi never sees -1.
    int code = -1; // -1: not bound
    // Only line edits forward it, through setCommandCodeParam. Combo boxes and push buttons are
    // built with 0 and never pass a parameter on.
    int param = 0;
    // Set only by display(). setupUi turns it into read-only mode and no keyboard type.
    bool displayOnly = false;
    // Read for line edits and for labels that are not page headers. A line edit with 0 gets 18
    // points, and a plain label with 0 gets the 18-point branch.
    int pointSize = 0; // 0: the kind's default
};

// name becomes the page widget's object name. tabText is the translatable source for its tab.
// setupUi and retranslateUi both rely on objects being in creation order.
struct Page {
    const char *name;
    const char *tabText;
    QVector<Object> objects;
};

using K = Kind;
using O = Object;

// Translation context shared by every tr call here. It equals the object name setupUi gives a
// panel that arrives without one.
constexpr const char *context = "K730UiClass";

// Every header name starts with doserNameInDoserSet_. That prefix is what makes setupUi render the
// label bold at 16 points and centred, and what makes retranslateUi blank its text.
O header(const char *name) { return O{name, K::Label, nullptr, QRect(10, 0, 741, 31)}; }
O label(const char *name, QRect r, const char *in = nullptr) { return O{name, K::Label, in, r}; }
O group(const char *name, QRect r) { return O{name, K::GroupBox, nullptr, r}; }
// Fixed at (10, 30) inside its group box, just left of the combo box that combo() places at x 60
// in the same box.
O help(const char *name, const char *in) { return O{name, K::HelpButton, in, QRect(10, 30, 41, 41)}; }
O button(const char *name, QRect r, const char *in = nullptr) { return O{name, K::PlainButton, in, r}; }
// A bound line edit that stays editable. The code and parameter go straight to setCommandCode and
// setCommandCodeParam.
O edit(const char *name, int code, int param, QRect r, const char *in = nullptr)
{
    return O{name, K::LineEdit, in, r, code, param};
}
// Same binding as edit(), but with displayOnly set, so setupUi makes it read-only. The version
// display is the one exception noted in setupUi.
O display(const char *name, int code, int param, QRect r, const char *in = nullptr)
{
    return O{name, K::LineEdit, in, r, code, param, true};
}
// Always sits at (60, 30) in its group box, and the width leaves a 10-pixel right margin. For
// example, 60 + 671 = 731 in a 741-wide box, and 60 + 291 = 351 in a 361-wide one. The parameter
// is 0.
O combo(const char *name, int code, const char *in, int width)
{
    return O{name, K::ComboBox, in, QRect(60, 30, width, 41), code, 0};
}
// Placed directly on the page, so it has no parent argument. setupUi binds only its command code.
O pushButton(const char *name, int code, QRect r) { return O{name, K::PushButton, nullptr, r, code, 0}; }

// Called once, through pages(). The objects declared before the return need settings that the
// helpers cannot give. The version display and its caption get 8 points, and the two state labels
// get 12. The frame has an explicit parent. Two combo boxes sit on the page with 31-pixel height
// instead of inside a group box. One help button has its own size.
QVector<Page> makePages()
{
    // Bound to code 0x01 with parameter 0x01. It is the single display-only edit that setupUi
    // leaves without setReadOnly.
    O version = display("command0101", 0x01, 0x01, QRect(690, 450, 51, 16));
    version.pointSize = 8;
    O versionLabel = label("poVerLabel", QRect(640, 450, 51, 16));
    versionLabel.pointSize = 8;
    // Both state labels are centred at 12 points by setupUi, and retranslateUi empties their text
    // on every call.
    O working = label("isworkingLabel", QRect(10, 440, 321, 25));
    working.pointSize = 12;
    O receptor = label("gpuStateLabel", QRect(340, 440, 291, 25));
    receptor.pointSize = 12;
    // A borderless child of the k730HandMode group box that covers almost all of it, (0, 20) to
    // (741, 211). Because it is listed after the six buttons, it is created later and stacks above
    // them. setupUi afterwards raises only the stop button back over it.
    O frame{"handControlFrame", K::Frame, "k730HandMode", QRect(0, 20, 741, 191)};
    // A combo box bound to code 0x40 on the adc page itself. Its item list is 0 to 3, so choosing
    // index 2 sends value 2.
    O decimals{"command4000", K::ComboBox, nullptr, QRect(400, 240, 111, 31), 0x40, 0};
    // A combo box bound to code 0x4C, also placed on the adc page rather than in a group box. Its
    // item list has five entries, indexes 0 to 4.
    O filter{"command4C00", K::ComboBox, nullptr, QRect(400, 200, 111, 31), 0x4C, 0};
    // Unlike help(), it sits on the page at (10, 300) with a 51 by 31 size, below the tare push
    // button command2F00. helpTexts holds its text under helpButton_26.
    O tareHelp{"helpButton_26", K::HelpButton, nullptr, QRect(10, 300, 51, 31)};

    // Ten pages. setupUi adds a tab for each in this order, and retranslateUi counts tab indexes
    // in the same order, so inserting a page shifts every later tab's text. The page named "tab"
    // takes its text from k730_blind_conf. k730_hand_mode holds only its header.
    return {
        {"main", "main_discret",
         {label("command2000Label", QRect(20, 120, 261, 31)),
          edit("command2000", 0x20, 0x00, QRect(330, 120, 91, 31)),
          label("command2100Label", QRect(20, 160, 231, 31)),
          edit("command2100", 0x21, 0x00, QRect(330, 160, 91, 31)),
          edit("command2200", 0x22, 0x00, QRect(450, 160, 91, 31)),
          label("weight_label_6", QRect(285, 120, 41, 31)),
          label("weight_label_8", QRect(255, 160, 41, 31)),
          version,
          versionLabel,
          group("k730HandMode", QRect(10, 210, 741, 211)),
          button("k730DownloadDose", QRect(10, 40, 351, 51), "k730HandMode"),
          button("k730UploadDose", QRect(10, 95, 351, 51), "k730HandMode"),
          button("k730UploadBunker", QRect(380, 95, 351, 51), "k730HandMode"),
          button("k730DoCycle", QRect(380, 40, 351, 51), "k730HandMode"),
          button("k730StopButton", QRect(10, 150, 351, 51), "k730HandMode"),
          button("k730ErrorReset", QRect(380, 150, 351, 51), "k730HandMode"),
          frame,
          working,
          receptor,
          header("doserNameInDoserSet_11"),
          label("plus_label", QRect(305, 160, 21, 31)),
          label("minus_label", QRect(425, 160, 21, 31)),
          display("command0008", 0x00, 0x08, QRect(330, 40, 91, 31)),
          label("command0008Label", QRect(20, 40, 261, 31)),
          display("command0000", 0x00, 0x00, QRect(330, 80, 91, 31)),
          label("command0000Label", QRect(20, 80, 261, 31)),
          label("weight_label_9", QRect(285, 80, 41, 31)),
          edit("command6200", 0x62, 0x00, QRect(660, 40, 91, 31)),
          label("command6200Label", QRect(460, 40, 191, 31))}},
        {"k730_conf", "k730_conf",
         {header("doserNameInDoserSet_4"),
          group("command3600GroupBox", QRect(10, 40, 741, 81)),
          combo("command3600", 0x36, "command3600GroupBox", 671),
          help("helpButton", "command3600GroupBox"),
          group("groupBox_3", QRect(10, 120, 741, 81)),
          combo("command3100", 0x31, "groupBox_3", 671),
          help("helpButton_3", "groupBox_3"),
          group("groupBox_6", QRect(10, 360, 361, 81)),
          combo("command3400", 0x34, "groupBox_6", 291),
          help("helpButton_6", "groupBox_6"),
          group("groupBox_5", QRect(10, 280, 741, 81)),
          combo("command3300", 0x33, "groupBox_5", 671),
          help("helpButton_5", "groupBox_5"),
          group("groupBox_7", QRect(390, 360, 361, 81)),
          combo("command3500", 0x35, "groupBox_7", 291),
          help("helpButton_4", "groupBox_7"),
          group("groupBox_4", QRect(10, 200, 741, 81)),
          combo("command3200", 0x32, "groupBox_4", 671),
          help("helpButton_2", "groupBox_4")}},
        {"k730_work_conf", "k730_work_conf",
         {header("doserNameInDoserSet_3"),
          group("workLineGroupBox", QRect(10, 40, 361, 81)),
          combo("command3800", 0x38, "workLineGroupBox", 291),
          help("helpButton_7", "workLineGroupBox"),
          group("groupBox_11", QRect(380, 40, 371, 81)),
          combo("command3900", 0x39, "groupBox_11", 301),
          help("helpButton_12", "groupBox_11"),
          group("command3A00GroupBox", QRect(10, 200, 451, 121)),
          combo("command3A00", 0x3A, "command3A00GroupBox", 381),
          edit("command5900", 0x59, 0x00, QRect(360, 80, 81, 31), "command3A00GroupBox"),
          label("label_26", QRect(10, 80, 341, 31), "command3A00GroupBox"),
          help("helpButton_9", "command3A00GroupBox"),
          group("command3B00GroupBox", QRect(470, 120, 281, 81)),
          combo("command3B00", 0x3B, "command3B00GroupBox", 211),
          help("helpButton_14", "command3B00GroupBox"),
          group("command3E00GroupBox", QRect(10, 120, 451, 81)),
          combo("command3E00", 0x3E, "command3E00GroupBox", 381),
          help("helpButton_8", "command3E00GroupBox"),
          label("label_3F00", QRect(20, 370, 341, 31)),
          edit("command3F00", 0x3F, 0x00, QRect(370, 370, 81, 31)),
          label("label_30", QRect(20, 330, 341, 31)),
          edit("command5000", 0x50, 0x00, QRect(370, 330, 81, 31))}},
        {"adc", "adc",
         {label("label_12", QRect(20, 40, 371, 31)),
          decimals,
          edit("command4200", 0x42, 0x00, QRect(400, 40, 111, 31)),
          pushButton("command4A00", 0x4A, QRect(650, 40, 101, 51)),
          group("groupBox", QRect(530, 110, 221, 71)),
          display("command4700", 0x47, 0x00, QRect(10, 30, 201, 31), "groupBox"),
          group("groupBox_2", QRect(530, 200, 221, 71)),
          display("command0000_1", 0x00, 0x00, QRect(10, 30, 161, 31), "groupBox_2"),
          label("weight_label_5", QRect(175, 30, 41, 31), "groupBox_2"),
          pushButton("command4900", 0x49, QRect(530, 40, 101, 51)),
          label("label_14", QRect(20, 120, 371, 31)),
          edit("command4300", 0x43, 0x00, QRect(400, 120, 111, 31)),
          label("label_15", QRect(20, 80, 371, 31)),
          edit("command4400", 0x44, 0x00, QRect(400, 80, 111, 31)),
          label("label_16", QRect(20, 240, 371, 31)),
          pushButton("command2F00", 0x2F, QRect(70, 290, 271, 51)),
          label("label_24", QRect(20, 200, 371, 31)),
          filter,
          label("label_25", QRect(20, 160, 371, 31)),
          edit("command4B00", 0x4B, 0x00, QRect(400, 160, 111, 31)),
          label("weight_label_1", QRect(330, 40, 41, 31)),
          label("weight_label_2", QRect(330, 80, 41, 31)),
          label("weight_label_3", QRect(330, 120, 41, 31)),
          label("weight_label_4", QRect(330, 160, 41, 31)),
          header("doserNameInDoserSet_2"),
          tareHelp}},
        {"k730_hand_mode", "k730_hand_mode", {header("doserNameInDoserSet_10")}},
        {"tab", "k730_blind_conf",
         {group("groupBox_9", QRect(10, 80, 741, 81)),
          combo("command3700", 0x37, "groupBox_9", 671),
          help("helpButton_23", "groupBox_9"),
          header("doserNameInDoserSet_5"),
          edit("command6000", 0x60, 0x00, QRect(640, 40, 111, 31)),
          label("label_27", QRect(20, 40, 601, 31))}},
        {"k730_through_conf", "k730_through_conf",
         {header("doserNameInDoserSet_6"),
          group("groupBox_15", QRect(10, 210, 741, 81)),
          combo("command3C00", 0x3C, "groupBox_15", 671),
          help("helpButton_25", "groupBox_15"),
          group("groupBox_16", QRect(10, 120, 741, 81)),
          combo("command3D00", 0x3D, "groupBox_16", 671),
          help("helpButton_24", "groupBox_16"),
          label("label_29", QRect(20, 80, 601, 31)),
          edit("command5800", 0x58, 0x00, QRect(640, 80, 111, 31)),
          label("label_39", QRect(20, 40, 571, 31)),
          edit("command2C00", 0x2C, 0x00, QRect(640, 40, 111, 31)),
          label("weight_label_7", QRect(600, 40, 41, 31))}},
        {"k730_attivatore_conf", "k730_attivatore_conf",
         {header("doserNameInDoserSet_7"),
          group("downloadAttivatoreGroupBox", QRect(10, 40, 741, 111)),
          edit("command5100", 0x51, 0x00, QRect(630, 30, 101, 31), "downloadAttivatoreGroupBox"),
          label("label_31", QRect(10, 30, 621, 31), "downloadAttivatoreGroupBox"),
          edit("command5200", 0x52, 0x00, QRect(630, 70, 101, 31), "downloadAttivatoreGroupBox"),
          label("label_32", QRect(10, 70, 621, 31), "downloadAttivatoreGroupBox"),
          group("uploadAttivatoreGroupBox", QRect(10, 150, 741, 111)),
          edit("command5400", 0x54, 0x00, QRect(630, 70, 101, 31), "uploadAttivatoreGroupBox"),
          label("label_33", QRect(10, 70, 621, 31), "uploadAttivatoreGroupBox"),
          label("label_34", QRect(10, 30, 621, 31), "uploadAttivatoreGroupBox"),
          edit("command5300", 0x53, 0x00, QRect(630, 30, 101, 31), "uploadAttivatoreGroupBox")}},
        {"k730_rough_conf", "k730_rough_conf",
         {label("label_35", QRect(20, 80, 631, 31)),
          label("label_36", QRect(20, 40, 631, 31)),
          edit("command6100", 0x61, 0x00, QRect(660, 80, 91, 31)),
          edit("command5500", 0x55, 0x00, QRect(660, 40, 91, 31)),
          header("doserNameInDoserSet_8")}},
        {"k730_tech_oper", "k730_tech_oper",
         {label("label_37", QRect(20, 40, 631, 71)),
          header("doserNameInDoserSet_9"),
          label("label_38", QRect(20, 120, 631, 71)),
          edit("command5700", 0x57, 0x00, QRect(660, 60, 91, 31)),
          edit("command5600", 0x56, 0x00, QRect(660, 140, 91, 31))}},
    };
}

// Descriptions of the bound line edits, by object name (UTF-8).
struct Description {
    // Key matched byte for byte against Object::name with qstrcmp. A name missing from a table
    // simply yields no text.
    const char *name;
    // The translatable source text in UTF-8. For help texts and some descriptions it contains HTML
    // markup such as <b> and <br>.
    const char *text;
};

// retranslateUi stores the matching entry as each bound line edit's "Description" property. A line
// edit without an entry gets a null string there.
const Description descriptions[] = {
    {"command2000", "Вес дозы НЕТТО"},
    {"command2100", "Погрешность набора \"+\""},
    {"command2200", "Погрешность набора \"-\""},
    {"command0101", "Версия ПО."},
    {"command0008", "доз/мин"},
    {"command0000", "текущий вес"},
    {"command6200", "Скорость подачи (0 - 255)"},
    {"command5900", "Номинальный период автотары, сек."},
    {"command3F00",
     "<b>Темп набора дозы вибропитателем (1 - 16)</b><br>1 – очень медленно, но максимально "
     "точно. 16 – быстрая фасовка с высокой скоростью подачи продукта. Но точность набора – "
     "минимальная. "},
    {"command5000", "Время разгрузки, сек."},
    {"command4200", "Наибольший предел взвешивания."},
    {"command4700", "код АЦП"},
    {"command0000_1", "вес"},
    {"command4300", "Цена деления шкалы веса (дискретность)."},
    {"command4400", "Калибровочный (этолонный) вес."},
    {"command4B00", "Критерий достоверности веса (шумы в единицах веса)."},
    {"command6000", "Шторка закрывается на последних хххх г."},
    {"command5800", "Период разгрузки проходных весов, сек."},
    {"command2C00",
     "<b>Заданная производительность (вес в минуту).</b><br>Контроллер будет выполнять циклы "
     "дозирования таким образом и с такой частотой повтора, что бы в результате работы "
     "получилась указанная в параметре производительность."},
    {"command5100", "Побудитель набора вкл. хх.хх сек."},
    {"command5200", "Побудитель набора выкл. хх.хх сек."},
    {"command5400", "Побудитель разгрузки выкл. хх.хх сек."},
    {"command5300", "Побудитель разгрузки вкл. хх.хх сек."},
    {"command6100", "Выключить грубый набор на последних хххх г."},
    {"command5500", "Длительность грубого набора, хх.хх сек."},
    {"command5700", "Длительность технологической операции 2, хх.хх сек."},
    {"command5600", "Длительность технологической операции 1, хх.хх сек."},
};

// Captions of labels, group boxes and buttons, by object name (UTF-8).
const Description captions[] = {
    {"command2000Label", "вес дозы НЕТТО,"},
    {"command2100Label", "погрешность набора,"},
    {"poVerLabel", "v. "},
    {"k730HandMode", "ручное управление (функции доступны при простое)"},
    {"k730DownloadDose", "набрать"},
    {"k730UploadDose", "разгрузить"},
    {"k730UploadBunker", "разгрузить бункер"},
    {"k730DoCycle", "выполнить цикл"},
    {"k730StopButton", "стоп"},
    {"k730ErrorReset", "сброс ошибки"},
    {"plus_label", "+"},
    {"minus_label", "-"},
    {"command0008Label", "доз/мин"},
    {"command0000Label", "текущий вес,"},
    {"command6200Label", "скорость подачи"},
    {"command3600GroupBox", "способ дозирования"},
    {"groupBox_3", "тип привода TRIAC1"},
    {"groupBox_6", "ключ TRIAC4"},
    {"groupBox_5", "ключ TRIAC3"},
    {"groupBox_7", "ключ TRIAC5"},
    {"groupBox_4", "ключ TRIAC2"},
    {"workLineGroupBox", "последовательность работ"},
    {"groupBox_11", "режим разгрузки"},
    {"command3A00GroupBox", "контроль нуля"},
    {"label_26", "автотара, сек"},
    {"command3B00GroupBox", "контроль подачи"},
    {"command3E00GroupBox", "сигнал готовности"},
    {"label_3F00", "темп набора (1 - 16)"},
    {"label_30", "время разгрузки, сек."},
    {"k730BlindConfiguration", "шторка"},
    {"k730ThroughWeightConfiguration", "проходные весы"},
    {"k730AttivatoreConfiguration", "побудитель"},
    {"k730RoughDownloadConfiguration", "грубый набор"},
    {"k730TechOperationConfiguration", "технологическая\nоперация"},
    {"label_12", "НПВ,"},
    {"command4A00", "эталон"},
    {"groupBox", "код АЦП"},
    {"groupBox_2", "вес"},
    {"command4900", "ноль"},
    {"label_14", "цена деления,"},
    {"label_15", "эталонный вес,"},
    {"label_16", "знаков после запятой"},
    {"command2F00", "операция \"Тара\""},
    {"label_24", "частота среза фильтра, Гц"},
    {"label_25", "критерий достоверности,"},
    {"groupBox_9", "режим работы"},
    {"label_27", "шторка закрывается на последних хххх г."},
    {"groupBox_15", "режим работы"},
    {"groupBox_16", "контроль производительности"},
    {"label_29", "период разгрузки проходных весов, сек."},
    {"label_39", "заданная производительность (вес в минуту),"},
    {"downloadAttivatoreGroupBox", "побудитель набора"},
    {"label_31", "включен хх.хх сек."},
    {"label_32", "выключен хх.хх сек."},
    {"uploadAttivatoreGroupBox", "побудитель разгрузки"},
    {"label_33", "выключен хх.хх сек."},
    {"label_34", "включен хх.хх сек."},
    {"label_35", "выключить грубый набор на последних хххх г."},
    {"label_36", "длительность грубого набора, хх.хх сек."},
    {"label_37", "длительность технологической операции 2, хх.хх сек."},
    {"label_38", "длительность технологической операции 1, хх.хх сек."},
    {"k730Main", "параметры\nдозирования"},
    {"k730WorkParam", "параметры\nработы"},
    {"k730Calibration", "калибровка"},
    {"k730WorkConfiguration", "конфигурация"},
    {"k730Service", "разное"},
};

// Value lists of the combo boxes, items separated by new lines; index = value sent.
const Description itemLists[] = {
    {"command3600", "набор заданного веса\nпо убыванию веса на ГПУ\nдозирование клапаном для ДНД\n"
                    "проходные весы"},
    {"command3100", "вибропитатель\nшнек с частотным преобразователем\nшнек\nклапан\nшибер"},
    {"command3400", "побудитель набора\nпобудитель разгрузки\nшторка\nконец разгрузки\n"
                    "тех. операция № 1"},
    {"command3300", "набор грубо\nконец набора\nверхний каскад вибропитателя\n---\n---\n"
                    "вибротранспортер"},
    {"command3500", "побудитель набора\nпобудитель разгрузки\nавтоподгрузка продукта\n"
                    "сигнал готовности\nтех. операция № 2"},
    {"command3200", "разгрузка\nначать разгрузку\nфиксация тары\nдистанцеры/автоподгрузка"},
    {"command3800", "разгрузка -> набор\nнабор -> разгрузка"},
    {"command3900", "по времени\nконтроль веса в ГПУ"},
    {"command3A00", "каждый цикл\nчерез 10 циклов\nчерез 50 циклов"},
    {"command3B00", "подается быстро\nмедленная подача\nнет контроля"},
    {"command3E00", "выполнено - вкл.\nвыполнено - импульс\nостанов по ошибке - вкл.\n"
                    "работы ведутся - вкл.\nпогрешность набора - вкл.\n"
                    "выполнено - вкл., ошибка - импульсы"},
    {"command4000", "0\n1\n2\n3"},
    {"command4C00", "25 Гц\n12,5 Гц\n6,5 Гц\n3 Гц\nАвто"},
    {"command3700", "отключена\nкрупнокусковой продукт\nполностью закрывает тракт подачи"},
    {"command3C00", "режим измерения\nпостоянный период\nвес в минуту"},
    {"command3D00", "нет контроля\nзапаздывание на 4 цикла - останов\n"
                    "запаздывание на 2 цикла - останов"},
};

// Help texts of the help buttons (HTML, UTF-8).
const Description helpTexts[] = {
    {"helpButton",
     "<b>Набор заданного веса</b><br>Заданное оператором количество продукта набирается в "
     "ёмкость или сменную упаковку; тара обнуляется автоматически согласно параметрам работы."
     "<br><b>По убыванию веса на ГПУ</b><br>Дозирование по убыванию веса продукта, заранее "
     "загруженного в бункер или ёмкость; набор заканчивается, когда остаток уменьшится на "
     "заданную величину.<br><b>Дозирование клапаном для ДНД</b><br>Дозирование жидкости "
     "клапаном: задаётся расход за единицу времени, контроллер сам подбирает скважность "
     "управляющего сигнала для текущего задания.<br><b>Проходные весы</b><br>Автоматическое "
     "циклическое дозирование с заданным периодом, или размером дозы, или заданной "
     "производительностью за единицу времени."},
    {"helpButton_3",
     "<p align=\"center\"><b>Тип привода, подключенного к выходу TRIAC1</b></p>"
     "<b>Вибропитатель</b><br>На обмотку электромагнита подаётся только часть одной полуволны "
     "сети 220 В, 50 Гц, чем регулируется амплитуда вибрации и скорость подачи.<br>"
     "<b>Шнек с частотным преобразователем</b><br>Ключ 24 В и аналоговый выход 0-10 В "
     "управляют частотным преобразователем привода шнекового питателя.<br><b>Шнек</b><br>"
     "Питатель включается контактором; возможно применение двух шнеков, грубой и точной "
     "подачи.<br><b>Клапан</b><br>Для жидкостей: скважность управляющего сигнала задаёт "
     "среднюю скорость подачи или расход за единицу времени.<br><b>Шибер</b><br>Во время "
     "работы контролируются концевые датчики \"Шибер открыт\" и \"шибер закрыт\"."},
    {"helpButton_6",
     "<b>Назначение ключа TRIAC4: </b><br><b>Побудитель набора</b><br>Включается во время "
     "набора дозы через заданные оператором интервалы времени.<br><b>Побудитель разгрузки"
     "</b><br>То же во время разгрузки дозы.<br><b>Шторка</b><br>Переключает подачу с грубой "
     "на точную или перекрывает питатель, чтобы продукт не просыпался самотёком.<br><b>Конец "
     "разгрузки</b><br>Разгрузка через шибер с приводом может использовать два управляющих "
     "сигнала (открыть и реверс для закрытия) и два концевых датчика."},
    {"helpButton_5",
     "<b>Назначение ключа TRIAC3:</b><br><b>Набор грубо</b><br>Для систем с двумя "
     "питателями, \"грубо\" и \"точно\".<br><b>Конец набора</b><br>Набор через шибер с "
     "приводом может использовать два управляющих сигнала (открыть и реверс для закрытия) и "
     "два концевых датчика.<br><b>Верхний каскад вибропитателя</b><br>Для двухкаскадных "
     "дозаторов и трудно дозируемого продукта.<br><b>Вибротранспортер</b><br>Виброуплотнение "
     "с регулируемой амплитудой и вывод набранных доз из зоны разгрузки."},
    {"helpButton_4",
     "<b>Назначение ключа TRIAC5:</b><br><b>Побудитель набора</b><br>Включается во время "
     "набора дозы через заданные оператором интервалы времени.<br><b>Побудитель разгрузки"
     "</b><br>То же во время разгрузки дозы.<br><b>Автоподгрузка продукта</b><br>При "
     "дозировании по убыванию веса перед началом работы на ГПУ должно быть достаточно "
     "продукта; при необходимости контроллер автоматически догружает в ёмкость недостающее "
     "количество."
     "<br><b>Сигнал готовности</b><br>Для синхронизации с соседним оборудованием и индикации "
     "ошибок и выполненной работы.<br><b>Технологическая операция №2</b><br>Вместе с "
     "разгрузкой дозы может запускаться ещё одна технологическая операция с заданными "
     "оператором временами."},
    {"helpButton_2",
     "<b>Назначение ключа TRIAC2: </b><br><b>Разгрузка</b><br>Сигнал открывает створки "
     "ёмкости для сброса дозы или включает шнек принудительной разгрузки.<br><b>Начать "
     "разгрузку</b><br>Разгрузка через шибер с приводом может использовать два управляющих "
     "сигнала (открыть и реверс для закрытия) и два концевых датчика.<br><b>Фиксация тары"
     "</b><br>При дозировании в сменную упаковку, например мешок, сигнал зажимает упаковку "
     "перед набором и освобождает её после всех работ.<br><b>Дистанцеры/автоподгрузка</b><br>"
     "Дистанцеры защищают датчики веса при уплотнении продукта. При дозировании по убыванию "
     "веса перед началом работы на ГПУ должно быть достаточно продукта; при необходимости "
     "контроллер автоматически догружает в ёмкость недостающее количество."},
    {"helpButton_7",
     "<b>Последовательность работ:</b><br><b>Сначала разгрузка -> затем набор</b><br>Если "
     "вес дозы не меняется от цикла к циклу, набор следующей дозы сразу после разгрузки "
     "ускоряет работу.<br><b>Сначала набор -> затем разгрузка</b><br>Выбирается, когда масса "
     "дозы каждый раз меняется или продукт нельзя держать на ГПУ."},
    {"helpButton_12",
     "<b>Режим разгрузки:</b><br><b>По времени</b><br>Если продукт быстро покидает ГПУ, "
     "работа без контроля веса при разгрузке идёт быстрее.<br><b>Контроль веса в ГПУ</b><br>"
     "При принудительной или длительной разгрузке контроль веса во время разгрузки "
     "оптимизирует скорость работы."},
    {"helpButton_9",
     "<b>Периодичность контроля нуля и обнуление тары:<br>Каждый цикл<br>Через 10 циклов<br>"
     "Через 50 циклов</b><br>Параметр используется для повышения производительности работы "
     "дозатора в тех случаях, когда вес грузоприемного устройства не меняется от цикла к "
     "циклу."},
    {"helpButton_14",
     "<b>Контроль подачи продукта при дозировании:<br>Подаётся быстро<br>Медленная подача<br>"
     "Нет контроля</b><br> Изменяет тайм-аут набора дозы или полностью его отменяет. "},
    {"helpButton_8",
     "<b>Сигнал готовности:</b><br>Включен, когда задание выполнено.<br>Импульс, когда "
     "задание выполнено.<br> Выключен при остановке по ошибке.<br>Включен, когда ведутся "
     "работы.<br>Включен, когда погрешность набора.<br>Включен – задание выполнено, импульсы "
     "при ошибке в работе. "},
    {"helpButton_26",
     "<b>Операция \"Тара\".</b><br>Текущий вес грузоприемного устройства (вместе с тарой) "
     "будет считаться равным нулю."},
    {"helpButton_23",
     "<b>Режим работы шторки:</b><br><b>Отключена</b><br>Шторка всегда поднята.<br>"
     "<b>Крупнокусковой продукт</b><br>Перекрывает часть лотка в конце набора, когда осталось "
     "подать один-два куска.<br><b>Полностью закрывает тракт подачи</b><br>Не даёт продукту "
     "просыпаться самотёком после окончания набора."},
    {"helpButton_25",
     "<b>Режим работы проходных весов:</b><br><b>Режим измерения</b><br>Как только вес "
     "продукта достигает заданного, он разгружается и начинается новый цикл.<br><b>Постоянный "
     "период</b><br>Доза разгружается через заданный интервал времени; режим позволяет "
     "регулировать скорость прохождения продукта.<br><b>Вес в минуту</b><br>Оператор задаёт "
     "количество продукта за единицу времени и вес одной порции; контроллер определяет "
     "интервал разгрузки по фактически достигнутой производительности."},
    {"helpButton_24", "Контроль производительности"},
};

// setupUi adds these to the k730_work_conf page as a one-column grid, one row each from top to
// bottom in this order. Because they are not in makePages, retranslateUi captions them separately
// on that page's pass.
const char *const subConfigurationButtons[] = {
    "k730BlindConfiguration", "k730ThroughWeightConfiguration", "k730AttivatoreConfiguration",
    "k730RoughDownloadConfiguration", "k730TechOperationConfiguration"};
// Laid out left to right in this order across the 62-pixel row above the tab widget. Their
// captions come from the captions table at the end of retranslateUi.
const char *const navigationButtons[] = {"k730Main", "k730WorkParam", "k730Calibration",
                                         "k730WorkConfiguration", "k730Service"};

// With no installed translation, QCoreApplication::translate returns the UTF-8 source text itself,
// so the tables show as written.
QString tr(const char *text) { return QCoreApplication::translate(context, text); }

// The translated text of the named object in a table of texts; null when it has none.
template <std::size_t N>
QString textOf(const Description (&table)[N], const char *objectName)
{
    // A linear scan where the first matching entry wins. The tables are small, and the scan runs
    // once per object on each retranslateUi call.
    for (const Description &d : table) {
        if (qstrcmp(d.name, objectName) == 0)
            return tr(d.text);
    }
    // A null rather than an empty string, so that the caption lambda can tell "no entry" apart
    // from a translated text with isNull.
    return QString();
}

// The value list of a bound combo box, item index = value sent.
QStringList itemsOf(const char *objectName)
{
    // The same lookup as textOf, but only over itemLists, and it returns the split list instead of
    // one text.
    for (const Description &d : itemLists) {
        if (qstrcmp(d.name, objectName) == 0) {
            QStringList items;
            // Splitting on the newline keeps each item a separate translation unit. For
            // command3300, the two "---" entries take indexes 3 and 4, so the sixth item keeps
            // index 5.
            for (const QByteArray &item : QByteArray(d.text).split('\n'))
                items.append(tr(item.constData()));
            return items;
        }
    }
    // An empty list, so a combo box without an entry is left with no items after retranslateUi
    // clears it.
    return {};
}

// The ten pages in tab order.
const QVector<Page> &pages()
{
    // A function-local static, built on first use by whichever of setupUi and retranslateUi calls
    // first. After that, both walk this same instance.
    static const QVector<Page> table = makePages();
    return table;
}

// Copies the base widget's current font, so family and other attributes follow it and only size
// and weight change. Because setupUi first sets the panel to 18 points, every later call derives
// from that font.
QFont pointFont(const QWidget *base, int size, bool bold = false)
{
    QFont font = base->font();
    font.setPointSize(size);
    font.setBold(bold);
    return font;
}

} // namespace

// Creates the tab widget and then each page's objects, adds the extra button grid on the work
// configuration page, and builds the navigation row. It then fills all texts through retranslateUi
// and connects slots by name last, once every object name is set.
void Ui_K730UiClass::setupUi(QWidget *panel)
{
    lineResources::init(); // the icons below come from the compiled-in images
    // A name already set by the caller is kept. Only an unnamed panel takes the translation
    // context's name.
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("K730UiClass"));
    // 751 by 586. The navigation row takes the top 62 pixels, and the tab widget starts at y 60,
    // overlapping it by 2 pixels.
    panel->resize(751, 586);
    // Base font for the whole panel. Every later pointFont(panel, …) call copies it and changes
    // only the size or boldness.
    panel->setFont(pointFont(panel, 18));
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/jadri.png"), QSize(), QIcon::Normal, QIcon::Off);
    panel->setWindowIcon(icon);

    tabWidget = new QTabWidget(panel);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // Starts at x -10 with width 771, so it ends at 761. It overhangs the 751-wide panel by 10
    // pixels on each side.
    tabWidget->setGeometry(QRect(-10, 60, 771, 511));
    tabWidget->setFont(pointFont(panel, 8));
    tabWidget->setTabPosition(QTabWidget::South);
    tabWidget->setTabShape(QTabWidget::Triangular);
    // Stored like any page object, so retranslateUi can reach it and setTabText works by index.
    objects.insert(tabWidget->objectName(), tabWidget);

    // Collected here so that, after retranslateUi has filled their items, setupUi can leave every
    // combo box with no selection.
    QVector<ComboBoxEmbedded *> combos;
    // A single icon object shared by all help buttons, instead of one load per button.
    const QIcon infoIcon(QStringLiteral(":/misc/info.png"));
    for (const Page &page : pages()) {
        // Created without a parent. addTab at the end of the page loop hands ownership to the tab
        // widget.
        auto *pageWidget = new QWidget();
        pageWidget->setObjectName(QString::fromLatin1(page.name));
        objects.insert(pageWidget->objectName(), pageWidget);
        for (const Object &o : page.objects) {
            // Resolved through `objects`, which already holds every widget of earlier pages and of
            // this page so far.
            QWidget *parent =
                o.parent ? objects.value(QString::fromLatin1(o.parent)) : pageWidget;
            QWidget *w = nullptr;
            switch (o.kind) {
            case Kind::Label: {
                auto *l = new QLabel(parent);
                const QByteArray name(o.name);
                // Header labels take the bold 16-point centred style whatever their pointSize is.
                if (name.startsWith("doserNameInDoserSet_")) {
                    l->setFont(pointFont(panel, 16, true));
                    l->setAlignment(Qt::AlignCenter);
                } else if (o.pointSize != 0) { // the version caption and the state labels
                    l->setFont(pointFont(panel, o.pointSize));
                    l->setAlignment(Qt::AlignCenter);
                } else {
                    // Plain labels get 18 points. Of these, only the field labels are left-aligned
                    // and vertically centred.
                    l->setFont(pointFont(panel, 18));
                    // Unit and sign labels keep the default alignment; field labels do not.
                    if (!name.startsWith("weight_label_") && name != "plus_label"
                        && name != "minus_label")
                        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                }
                // Both labels are 71 pixels high and hold the two long operation-duration texts,
                // so they wrap onto several lines.
                if (name == "label_37" || name == "label_38")
                    l->setWordWrap(true);
                w = l;
                break;
            }
            case Kind::GroupBox: {
                auto *g = new QGroupBox(parent);
                // Bold, 16 points, with a centred title. The controls inside get their own fonts,
                // so they do not inherit this bold face.
                g->setFont(pointFont(panel, 16, true));
                g->setAlignment(Qt::AlignCenter);
                w = g;
                break;
            }
            case Kind::Frame: {
                auto *f = new QFrame(parent);
                f->setFrameShape(QFrame::NoFrame);
                f->setFrameShadow(QFrame::Raised);
                w = f;
                break;
            }
            case Kind::PlainButton: {
                auto *b = new QPushButton(parent);
                b->setFont(pointFont(panel, 18));
                b->setIconSize(QSize(32, 32));
                w = b;
                break;
            }
            case Kind::HelpButton: {
                // Gets the shared info icon and a flat look here. Its help text is filled later by
                // retranslateUi from helpTexts.
                auto *h = new HelpButton(parent);
                h->setIcon(infoIcon);
                h->setIconSize(QSize(32, 32));
                h->setFlat(true);
                w = h;
                break;
            }
            case Kind::LineEdit: {
                auto *e = new LineEditEmbedded(parent);
                // The version display asks for 8 points. Every other line edit uses 0, which falls
                // back to 18.
                e->setFont(pointFont(panel, o.pointSize ? o.pointSize : 18));
                e->setFocusPolicy(Qt::NoFocus);
                e->setAlignment(Qt::AlignCenter);
                e->setCommandCode(uint(o.code));
                e->setCommandCodeParam(uint(o.param));
                // Display-only edits get no keyboard type and read-only mode. All of them except
                // the version display command0101 are also made read-only through setReadOnly.
                if (o.displayOnly) {
                    e->setProperty("KeyboardType", QVariant::fromValue(Keyboard::None));
                    e->setReadOnlyMode(true);
                    if (qstrcmp(o.name, "command0101") != 0)
                        e->setReadOnly(true);
                }
                w = e;
                break;
            }
            case Kind::ComboBox: {
                // Bound by code only, because combo() and the two page-level combo boxes never
                // pass a parameter. Items arrive in retranslateUi.
                auto *c = new ComboBoxEmbedded(parent);
                c->setFont(pointFont(panel, 15));
                c->setFocusPolicy(Qt::NoFocus);
                c->setLayoutDirection(Qt::LeftToRight);
                c->setCommandCode(uint(o.code));
                combos.append(c);
                w = c;
                break;
            }
            case Kind::PushButton: {
                auto *p = new PushButtonEmbedded(parent);
                p->setFont(pointFont(panel, 18));
                p->setFocusPolicy(Qt::NoFocus);
                p->setIconSize(QSize(32, 32));
                p->setCommandCode(uint(o.code));
                w = p;
                break;
            }
            }
            // Named after construction and stored under that name. Later objects of this page can
            // then name it as their parent, and retranslateUi can find it.
            w->setObjectName(QString::fromLatin1(o.name));
            w->setGeometry(o.geometry);
            objects.insert(w->objectName(), w);
        }
        // handControlFrame was created after the stop button in the same group box and stacks over
        // it. Raising the stop button puts it back above the frame, while the other five hand-mode
        // buttons stay below.
        if (qstrcmp(page.name, "main") == 0)
            objects.value(QStringLiteral("k730StopButton"))->raise();
        if (qstrcmp(page.name, "k730_work_conf") == 0) {
            // A holder at (472, 210), 281 by 272, on the work configuration page. It lies beside
            // the group boxes on that page's left, under the group box that starts at x 470.
            auto *holder = new QWidget(pageWidget);
            holder->setObjectName(QStringLiteral("layoutWidget"));
            holder->setGeometry(QRect(472, 210, 281, 272));
            auto *grid = new QGridLayout(holder);
            grid->setObjectName(QStringLiteral("gridLayout_2"));
            grid->setSpacing(6);
            grid->setContentsMargins(0, 0, 0, 0);
            int row = 0;
            for (const char *name : subConfigurationButtons) {
                auto *b = new QPushButton(holder);
                b->setObjectName(QString::fromLatin1(name));
                b->setFont(pointFont(panel, 18));
                b->setIcon(QIcon(QStringLiteral(":/images/empty.png")));
                b->setIconSize(QSize(0, 40));
                // The fixed vertical policy keeps each button at its size-hint height, so the grid
                // does not stretch the five buttons to fill the holder.
                b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
                grid->addWidget(b, row++, 0);
                objects.insert(b->objectName(), b);
            }
            // Placed in row 5, after the five buttons. It expands vertically and takes up the
            // leftover height, which keeps the buttons packed at the top.
            grid->addItem(new QSpacerItem(20, 17, QSizePolicy::Minimum, QSizePolicy::Expanding),
                          row, 0);
        }
        // The tab text stays empty here. retranslateUi sets it by the same running index.
        tabWidget->addTab(pageWidget, QString());
    }

    // The 751 by 62 navigation row at the very top of the panel, outside the tab widget.
    auto *row = new QWidget(panel);
    row->setObjectName(QStringLiteral("layoutWidget1"));
    row->setGeometry(QRect(0, 0, 751, 62));
    auto *grid = new QGridLayout(row);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Zero spacing and margins, so the five buttons touch one another and the row's edges.
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    for (const char *name : navigationButtons) {
        auto *b = new QPushButton(row);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(pointFont(panel, 16));
        b->setIconSize(QSize(32, 32));
        // Expanding in both directions, so the five buttons share the 751-pixel width equally and
        // fill the 62-pixel height.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(b, 0, column++);
        objects.insert(b->objectName(), b);
    }

    // Must run after every widget is in `objects`, because all of its lookups go by name.
    retranslateUi(panel);
    tabWidget->setCurrentIndex(0);
    // Filling an empty combo box selects its first item. Setting index -1 leaves each bound combo
    // box showing nothing instead of value 0.
    for (ComboBoxEmbedded *c : combos)
        c->setCurrentIndex(-1);
    // Connects the panel's slots named on_<object>_<signal> to the children with those object
    // names. That is why it runs after all names are set.
    QMetaObject::connectSlotsByName(panel);
}

// Walks the pages in setupUi's order and resets every text. Each call clears the line edits and
// refills the combo boxes, which drops their current contents and leaves each refilled combo box
// at its first item.
void Ui_K730UiClass::retranslateUi(QWidget *panel)
{
    // The caption of one object, if it has one: label text, group title or button text.
    const auto caption = [this](const char *objectName) {
        // Objects without a caption entry keep whatever text they have. The casts pick label text,
        // group box title or button text, and a widget that is none of these is left alone.
        const QString text = textOf(captions, objectName);
        if (text.isNull())
            return;
        // An unknown name gives a null pointer. qobject_cast of null is null, so no branch runs.
        QWidget *w = objects.value(QString::fromLatin1(objectName));
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(text);
    };

    panel->setWindowTitle(QString());
    // Counts pages in the same order in which setupUi called addTab, so index matches each page's
    // tab.
    int index = 0;
    for (const Page &page : pages()) {
        for (const Object &o : page.objects) {
            QWidget *w = objects.value(QString::fromLatin1(o.name));
            // Clears the shown value before attaching the description. A line edit's contents do
            // not survive this call.
            if (auto *e = qobject_cast<LineEditEmbedded *>(w)) {
                e->clear();
                e->setProperty("Description", textOf(descriptions, o.name));
            } else if (auto *c = qobject_cast<ComboBoxEmbedded *>(w)) {
                c->clear();
                c->addItems(itemsOf(o.name));
            } else if (auto *h = qobject_cast<HelpButton *>(w)) {
                h->setHelpText(textOf(helpTexts, o.name));
            } else if (auto *l = qobject_cast<QLabel *>(w)) {
                const QByteArray name(o.name);
                // Every weight label gets the same accessible name, whatever its numbered object
                // name. weight_label_5 is left blank, while the others show the translated unit
                // text.
                if (name.startsWith("weight_label_")) {
                    l->setAccessibleName(QStringLiteral("weight_label"));
                    l->setText(name == "weight_label_5" ? QString() : tr("г"));
                } else if (name.startsWith("doserNameInDoserSet_") || name == "isworkingLabel"
                           || name == "gpuStateLabel") {
                    l->setText(QString());
                } else if (name == "plus_label" || name == "minus_label") {
                    // The sign labels get an empty accessible name. Their visible "+" and "-" come
                    // from the caption step that follows.
                    l->setAccessibleName(QString());
                }
            }
            // Runs after the kind-specific step. For objects with a caption entry, such as
            // plus_label, the caption is the text they end up with.
            caption(o.name);
        }
        // These grid buttons are not among the page's objects, so the loop above never reaches
        // them. They are captioned on this page's pass.
        if (qstrcmp(page.name, "k730_work_conf") == 0) {
            for (const char *name : subConfigurationButtons)
                caption(name);
        }
        // Translates the page's tabText and applies it to the tab at the running index before
        // moving to the next page.
        tabWidget->setTabText(index++, tr(page.tabText));
    }
    // The navigation buttons sit outside every page, so they are captioned once after the page
    // loop.
    for (const char *name : navigationButtons)
        caption(name);
}
