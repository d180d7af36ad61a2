/*
 * Builds the service dialog's widgets at fixed places and gives them their texts. setupUi creates
 * the address block, the data block, five received-reply groups, the cyclic-sending, port-settings
 * and log boxes, the two indicators and the tool buttons, each parented to the dialog or to one of
 * its group boxes. Then it calls retranslateUi, connects a few widgets to one another and only
 * then picks the rate. retranslateUi reaches every widget through the form's pointers, so it needs
 * setupUi to have run first. Object names are built from shared stems plus a group suffix, so the
 * data block and each received group name their widgets the same way.
 */
#include "zelk21testguiform.h"

#include "lineeditembedded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// Names and positions a widget and takes keyboard focus from it, then returns it with its own type
// so that it can be created and assigned in one line.
template<typename W>
W *place(W *widget, const QString &name, const QRect &geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

// Translates in the context "zelk21testguiClass", so every text of the form is looked up under one
// translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("zelk21testguiClass", text);
}

// The indicator's picture: a disc of the colour, of which the label shows the middle
// band, centred and not scaled.
QPixmap indicatorDisc(const QColor &colour)
{
    // The label is 161 by 16, so centred and unscaled it shows a 16-pixel band through the middle
    // of this 400-pixel disc; there the disc is about 399 pixels wide, so the colour fills the
    // whole label.
    QPixmap disc(400, 400);
    // A new QPixmap holds undefined pixels; the transparent fill keeps the corners outside the
    // disc from showing.
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(disc.rect());
    return disc;
}

// Indexed by ReceivedGroup::Flag. The data block uses the bare stem ("sd"), and received group g
// adds "_" and g + 2, so group 1's SD box is "sd_3".
constexpr const char *FlagStems[ReceivedGroup::FlagCount] = {"subLData", "sd", "lg", "cs", "ic", "wts"};
// Indexed by ReceivedGroup::Field, named like the flags: "ao" in the data block, "ao_2" in the
// first received group.
constexpr const char *FieldStems[ReceivedGroup::FieldCount] = {"ao",     "ntxt",  "code",  "index", "status",
                                                               "data0", "data1", "data2", "data3"};
// Flag boxes in two rows: SubL, SD, LG above, C/S, IC, WTS below.
const QPoint FlagPlaces[ReceivedGroup::FlagCount] = {{4, 10}, {60, 10}, {110, 10}, {4, 30}, {60, 30}, {110, 30}};

// Captions of the data block's fields, in packet order.
constexpr const char *DataLabelNames[ReceivedGroup::FieldCount] = {
    "label", "label_5", "label_6", "label_7", "label_8", "label_9", "label_10", "label_11", "label_12"};
// Captions of each received group's fields in packet order, then of its two views.
constexpr const char *ReceivedLabelNames[zelk21testguiClass::ReceivedGroups][ReceivedGroup::FieldCount + 2] = {
    {"label_16", "label_17", "label_18", "label_19", "label_20", "label_21", "label_22", "label_23", "label_24",
     "label_62", "label_64"},
    {"label_25", "label_26", "label_27", "label_28", "label_29", "label_30", "label_31", "label_32", "label_33",
     "label_65", "label_67"},
    {"label_35", "label_37", "label_38", "label_34", "label_36", "label_40", "label_39", "label_41", "label_42",
     "label_66", "label_68"},
    {"label_44", "label_46", "label_47", "label_43", "label_45", "label_49", "label_48", "label_50", "label_51",
     "label_69", "label_71"},
    {"label_53", "label_55", "label_56", "label_52", "label_54", "label_58", "label_57", "label_59", "label_60",
     "label_70", "label_72"},
};
// Object names of the five received group boxes, by group index.
constexpr const char *ReceivedGroupNames[zelk21testguiClass::ReceivedGroups] = {
    "receivedData1groupBox", "receivedData2groupBox", "receivedData2groupBox_2", "receivedData2groupBox_3",
    "receivedData2groupBox_4"};
// The first group stands below the indicators at x 170. The other four form a two-by-two grid from
// x 350, beyond the 335-pixel NarrowWidth the dialog starts with. They fit within WideWidth and
// Height: 500 + 141 = 641 is at most 645, and 290 + 281 = 571 is at most 575.
const QRect ReceivedGroupPlaces[zelk21testguiClass::ReceivedGroups] = {
    {170, 30, 161, 281}, {350, 10, 141, 281}, {500, 10, 141, 281}, {350, 290, 141, 281}, {500, 290, 141, 281}};

constexpr int DefaultRateIndex = 5; // 115200 bit/s, the last of the list
// Within the wait spin box's range of 1 to MaxReadTimeoutMs.
constexpr int DefaultReadTimeoutMs = 70;
constexpr int DefaultIntervalMs = 80;

// A LineEditEmbedded placed like every other widget and bound to no protocol. The address and data
// byte fields pass true and get the full-size keyboard. dataSum passes false and keeps the
// keyboard type the field starts with.
LineEditEmbedded *touchField(QWidget *parent, const QString &name, const QRect &geometry, bool fullKeyboard)
{
    auto *field = place(new LineEditEmbedded(parent), name, geometry);
    // A bus byte typed by hand, not a controller command: it never sends one and no
    // device answer is written into it.
    field->applyProtocol(Command_Types::NONE_PROTOCOL);
    if (fullKeyboard)
        field->applyKeyboardType(Keyboard::FullsizeKeyboard);
    return field;
}

// Places flag box `flag` at its FlagPlaces point. Boxes in the third column (flag % 3 == 2, that
// is LG and WTS) take the caller's width and all others 54. With 48 in the data block, an LG box
// at x 110 ends at 158, inside the 161-wide box. With 30 in the narrow groups it ends at 140,
// inside 141.
QCheckBox *flagBox(QWidget *parent, int flag, const QString &suffix, int width)
{
    const QPoint at = FlagPlaces[flag];
    return place(new QCheckBox(parent), QLatin1String(FlagStems[flag]) + suffix,
                 {at.x(), at.y(), flag % 3 == 2 ? width : 54, 21});
}

} // namespace

void zelk21testguiClass::setupUi(QDialog *dialog)
{
    // A name the caller already set is kept; only an unnamed dialog gets the class name.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("zelk21testguiClass"));
    // Starts at 335 by 575, so only the first received group shows.
    dialog->resize(NarrowWidth, Height);

    for (int g = 0; g < ReceivedGroups; ++g) {
        ReceivedGroup &r = received[g];
        // Suffixes "_2" to "_6" for groups 0 to 4; the data block's widgets have no suffix.
        const QString suffix = QStringLiteral("_%1").arg(g + 2);
        // Group 0 is as wide as the data block and keeps its 81-pixel fields. The narrow groups
        // use 61: 70 + 61 = 131 fits their 141-pixel width.
        const int fieldWidth = g == 0 ? 81 : 61;
        const int top = g == 2 ? 48 : 50;
        r.group = place(new QGroupBox(dialog), QLatin1String(ReceivedGroupNames[g]), ReceivedGroupPlaces[g]);
        for (int f = 0; f < ReceivedGroup::FlagCount; ++f) {
            r.flags[f] = flagBox(r.group, f, suffix, g == 0 ? 48 : 30);
            // Received flags are display only; the user cannot tick them.
            r.flags[f]->setEnabled(false);
        }
        // Eleven caption rows 20 pixels apart: the nine fields, then the two views. For group 0
        // (top 50) the last row starts at 250 and ends at 270, inside the 281-pixel box.
        for (int k = 0; k < ReceivedGroup::FieldCount + 2; ++k)
            receivedLabels[g][k] = place(new QLabel(r.group), QLatin1String(ReceivedLabelNames[g][k]),
                                         {6, top + 20 * k, 62, 20});
        for (int k = 0; k < ReceivedGroup::FieldCount; ++k) {
            r.fields[k] = place(new QLineEdit(r.group), QLatin1String(FieldStems[k]) + suffix,
                                {70, top + 20 * k, fieldWidth, 20});
            r.fields[k]->setReadOnly(true);
        }
        // Integer views are named data4_2 to data4_6 and fixed-point views data4_7 to data4_11 (g
        // + 7). That leaves data4_12 and data4_13 to the data block.
        r.integerView = place(new QLineEdit(r.group), QStringLiteral("data4_%1").arg(g + 2),
                              {70, top + 20 * ReceivedGroup::FieldCount, fieldWidth, 20});
        r.fixedPointView = place(new QLineEdit(r.group), QStringLiteral("data4_%1").arg(g + 7),
                                 {70, top + 20 * (ReceivedGroup::FieldCount + 1), fieldWidth, 20});
        // Disabled and read-only: these views only show what a reply carried.
        for (QLineEdit *view : {r.integerView, r.fixedPointView}) {
            view->setEnabled(false);
            view->setReadOnly(true);
        }
    }

    // Directly below the address block, which spans y 8 to 129.
    dataGroupBox = place(new QGroupBox(dialog), QStringLiteral("dataGroupBox"), {2, 130, 161, 331});
    for (int f = 0; f < ReceivedGroup::FlagCount; ++f)
        dataFlags[f] = flagBox(dataGroupBox, f, QString(), 48);
    // Nine caption rows from y 50 in 20-pixel steps. The last ends at 230, where the data block's
    // integer view begins.
    for (int k = 0; k < ReceivedGroup::FieldCount; ++k)
        dataLabels[k] = place(new QLabel(dataGroupBox), QLatin1String(DataLabelNames[k]), {5, 50 + 20 * k, 64, 20});
    floatDigitsSpinBox = place(new QSpinBox(dataGroupBox), QStringLiteral("floatDigitsSpinBox"), {120, 270, 31, 21});
    // Zero to three decimal places; none at the start.
    floatDigitsSpinBox->setRange(0, 3);
    floatDigitsSpinBox->setValue(0);
    floatDigitsLabel = place(new QLabel(dataGroupBox), QStringLiteral("floatDigitsLabel"), {30, 270, 91, 21});
    label_63 = place(new QLabel(dataGroupBox), QStringLiteral("label_63"), {10, 300, 50, 20});
    label_74 = place(new QLabel(dataGroupBox), QStringLiteral("label_74"), {10, 250, 58, 20});
    data4_13 = place(new QLineEdit(dataGroupBox), QStringLiteral("data4_13"), {70, 230, 81, 21});
    label_73 = place(new QLabel(dataGroupBox), QStringLiteral("label_73"), {10, 230, 58, 21});
    data4_12 = place(new QLineEdit(dataGroupBox), QStringLiteral("data4_12"), {70, 250, 81, 20});
    // The data block's two views show the value and cannot be typed into.
    for (QLineEdit *view : {data4_13, data4_12}) {
        view->setEnabled(false);
        view->setReadOnly(true);
    }
    // The nine byte fields carry the bare stems ("ao", "data0") and share the caption rows above.
    for (int k = 0; k < ReceivedGroup::FieldCount; ++k)
        dataFields[k] = touchField(dataGroupBox, QLatin1String(FieldStems[k]), {70, 50 + 20 * k, 81, 20}, true);
    dataSum = touchField(dataGroupBox, QStringLiteral("dataSum"), {60, 300, 91, 20}, false);
    // The only widget made without place, so it keeps its default focus policy. It starts checked,
    // matching the spin box it enables, which starts enabled.
    floatDigitsEnable = new QCheckBox(dataGroupBox);
    floatDigitsEnable->setObjectName(QStringLiteral("floatDigitsEnable"));
    floatDigitsEnable->setGeometry(10, 270, 16, 21);
    floatDigitsEnable->setChecked(true);

    addressGroupBox = place(new QGroupBox(dialog), QStringLiteral("addressGroupBox"), {0, 8, 161, 121});
    subLAddress = place(new QCheckBox(addressGroupBox), QStringLiteral("subLAddress"), {10, 10, 51, 21});
    // The SubL caption alone gets an 8-point font, copied from its own font so the family stays.
    QFont small = subLAddress->font();
    small.setPointSize(8);
    subLAddress->setFont(small);
    md = place(new QCheckBox(addressGroupBox), QStringLiteral("md"), {60, 10, 41, 21});
    time = place(new QCheckBox(addressGroupBox), QStringLiteral("time"), {100, 10, 51, 21});
    // Of the three address flags only Time starts checked.
    time->setChecked(true);
    // Captions label_1 to label_4 and fields addresLineEdit_1 to _4, in rows 30, 50, 70 and 90.
    // The last ends at 110, inside the 121-pixel box.
    for (int k = 0; k < 4; ++k)
        addressLabels[k] = place(new QLabel(addressGroupBox), QStringLiteral("label_%1").arg(k + 1),
                                 {5, 30 + 20 * k, 45, 20});
    for (int k = 0; k < 4; ++k)
        addresLineEdit[k] = touchField(addressGroupBox, QStringLiteral("addresLineEdit_%1").arg(k + 1),
                                       {50, 30 + 20 * k, 101, 20}, true);

    sendCommandButton = place(new QPushButton(dialog), QStringLiteral("sendCommandButton"), {170, 460, 81, 21});
    repeatSendGroupBox = place(new QGroupBox(dialog), QStringLiteral("repeatSendGroupBox"), {171, 320, 161, 41});
    // The box's own check mark switches cyclic sending; it starts off.
    repeatSendGroupBox->setCheckable(true);
    repeatSendGroupBox->setChecked(false);
    label_15 = place(new QLabel(repeatSendGroupBox), QStringLiteral("label_15"), {4, 18, 80, 20});
    intervalSpinBox = place(new QSpinBox(repeatSendGroupBox), QStringLiteral("intervalSpinBox"), {90, 18, 61, 20});
    // Zero to 65535 ms, starting at DefaultIntervalMs.
    intervalSpinBox->setRange(0, 65535);
    intervalSpinBox->setValue(DefaultIntervalMs);
    stopPushButton = place(new QPushButton(dialog), QStringLiteral("stopPushButton"), {260, 460, 71, 21});
    // Starts disabled; the connection below enables it while the cyclic box is checked.
    stopPushButton->setEnabled(false);

    groupBox_4 = place(new QGroupBox(dialog), QStringLiteral("groupBox_4"), {0, 460, 161, 81});
    // The log can be read and selected but not typed into.
    errorTextEdit = place(new QTextEdit(groupBox_4), QStringLiteral("errorTextEdit"), {10, 20, 141, 51});
    errorTextEdit->setReadOnly(true);

    groupBox_3 = place(new QGroupBox(dialog), QStringLiteral("groupBox_3"), {170, 360, 161, 101});
    expandCheckBox = place(new QCheckBox(groupBox_3), QStringLiteral("expandCheckBox"), {10, 80, 141, 19});
    label_13 = place(new QLabel(groupBox_3), QStringLiteral("label_13"), {7, 20, 43, 20});
    label_14 = place(new QLabel(groupBox_3), QStringLiteral("label_14"), {7, 40, 43, 20});
    comPortNameComboBox = place(new QComboBox(groupBox_3), QStringLiteral("comPortNameComboBox"), {50, 20, 101, 20});
    comPortRatecomboBox = place(new QComboBox(groupBox_3), QStringLiteral("comPortRatecomboBox"), {50, 40, 101, 20});
    label_61 = place(new QLabel(groupBox_3), QStringLiteral("label_61"), {10, 60, 60, 20});
    comPortWaitSpinBox = place(new QSpinBox(groupBox_3), QStringLiteral("comPortWaitSpinBox"), {70, 60, 81, 20});
    // One to 1000 ms, starting at 70.
    comPortWaitSpinBox->setRange(1, MaxReadTimeoutMs);
    comPortWaitSpinBox->setValue(DefaultReadTimeoutMs);

    // Both indicators share one place. The green one, created later, lies above the red one
    // whenever both are visible.
    badSignalLabel = place(new QLabel(dialog), QStringLiteral("badSignalLabel"), {170, 10, 161, 16});
    goodSignalLabel = place(new QLabel(dialog), QStringLiteral("goodSignalLabel"), {170, 10, 161, 16});
    badSignalLabel->setPixmap(indicatorDisc(QColor(220, 30, 30)));
    goodSignalLabel->setPixmap(indicatorDisc(QColor(30, 180, 40)));
    for (QLabel *indicator : {badSignalLabel, goodSignalLabel}) {
        indicator->setAlignment(Qt::AlignCenter);
        indicator->setScaledContents(false);
    }
    closePushButton = place(new QPushButton(dialog), QStringLiteral("closePushButton"), {0, 550, 161, 21});
    scrKbrd = place(new QPushButton(dialog), QStringLiteral("scrKbrd"), {170, 480, 161, 21});
    taskMgr = place(new QPushButton(dialog), QStringLiteral("taskMgr"), {170, 500, 161, 21});
    screenCalibr = place(new QPushButton(dialog), QStringLiteral("screenCalibr"), {170, 550, 161, 21});
    chkdsk = place(new QPushButton(dialog), QStringLiteral("chkdsk"), {170, 530, 161, 21});

    QWidget::setTabOrder(closePushButton, stopPushButton);
    QWidget::setTabOrder(stopPushButton, floatDigitsSpinBox);
    QWidget::setTabOrder(floatDigitsSpinBox, sendCommandButton);

    // Must come before the rate index is set, since it fills the rate list.
    retranslateUi(dialog);

    // clicked carries the new check state, so Stop follows the cyclic box on user clicks.
    // QGroupBox emits clicked on user action, not on setChecked calls.
    QObject::connect(repeatSendGroupBox, &QGroupBox::clicked, stopPushButton, &QWidget::setEnabled);
    // setText on the field's own edit emits textChanged, not textEdited, so this cannot loop. It
    // moves the cursor to the end, clears the undo history and resets the modified flag after each
    // keystroke.
    for (LineEditEmbedded *field : addresLineEdit)
        QObject::connect(field, &QLineEdit::textEdited, field, &QLineEdit::setText);
    for (LineEditEmbedded *field : dataFields)
        QObject::connect(field, &QLineEdit::textEdited, field, &QLineEdit::setText);
    QObject::connect(dataSum, &QLineEdit::textEdited, dataSum, &QLineEdit::setText);
    // Toggling the box by hand enables or disables the decimals spin box; the box's and the spin
    // box's states start in step.
    QObject::connect(floatDigitsEnable, &QCheckBox::clicked, floatDigitsSpinBox, &QWidget::setEnabled);

    // The list is filled by retranslateUi: an index set before it would not take.
    comPortRatecomboBox->setCurrentIndex(DefaultRateIndex);
}

void zelk21testguiClass::retranslateUi(QDialog *dialog)
{
    // Every text below goes through tr, so calling this again after a language change relabels the
    // form.
    dialog->setWindowTitle(tr("zelk21testgui"));

    addressGroupBox->setTitle(tr("Блок адресов"));
    subLAddress->setText(tr("SubL"));
    subLAddress->setToolTip(tr("0 - пакет передачи данных между устройствами текущего уровня\n1 - ретрансляция данных"));
    md->setText(tr("MD"));
    md->setToolTip(tr("0 - подтверждение начинать без слежебного пакета\n1- подтверждение начинать со слежебного пакета"));
    time->setText(tr("Time"));
    time->setToolTip(tr("0 - подтверждения слать без задержки\n1 - отвечать через интервал времени t"));
    // The first caption has a Latin "c" in fifth place, as the panel always showed it.
    const QString addressTexts[4] = {tr("Адреc1"), tr("Адрес2"), tr("Адрес3"), tr("Адрес4")};
    // Each address caption also becomes its field's description through applyDescription.
    for (int k = 0; k < 4; ++k) {
        addressLabels[k]->setText(addressTexts[k]);
        addresLineEdit[k]->applyDescription(addressTexts[k]);
    }

    // Flag captions and tips in Flag order, shared by the data block and all five received groups.
    const QString flagTexts[ReceivedGroup::FlagCount] = {tr("SubL"), tr("SD"), tr("LG"), tr("C/S"), tr("IC"), tr("WTS")};
    const QString flagTips[ReceivedGroup::FlagCount] = {
        tr("0 - подтверждение от устройства текущего уровня\n1 - подтверждение от устройства другого уровня"),
        tr("0 - стандартный пакет подтверждения\n1 - служебный пакет подтверждения на запрос с битом MD=1"),
        tr("0 - блок данных фиксированной длины\n1 - расширенный блок данных"),
        tr("0 - команда\n1 - подтверждение"),
        tr("0 - обыкновенный запрос\n1 - запрос на управление интерфейсом"),
        tr("0 - запрос данных\n1 - запись данных (MASTER TO SLAVE)"),
    };
    // Field captions in Field order, shared by the data block and all received groups.
    const QString fieldTexts[ReceivedGroup::FieldCount] = {tr("Адр. отпр."), tr("Фаза/Ош."), tr("Код ком."),
                                                           tr("Параметр"),   tr("Статус"),   tr("Данные0"),
                                                           tr("Данные1"),    tr("Данные2"),  tr("Данные3")};
    // Only the five fields before Data0 have tips, so the array holds indices 0 to 4. Every lookup
    // below is guarded by k < Data0.
    const QString fieldTips[ReceivedGroup::Data0] = {tr("Адрес отправителя"), tr("Код ошибки и/или фаза работ"),
                                                     tr("Код команды"), tr("Параметр команды"),
                                                     tr("Побитовые готовности, ошибки")};

    dataGroupBox->setTitle(tr("Блок данных"));
    for (int f = 0; f < ReceivedGroup::FlagCount; ++f) {
        dataFlags[f]->setText(flagTexts[f]);
        dataFlags[f]->setToolTip(flagTips[f]);
    }
    for (int k = 0; k < ReceivedGroup::FieldCount; ++k) {
        dataLabels[k]->setText(fieldTexts[k]);
        // The guard keeps fieldTips within its five entries; the value bytes get no tip.
        if (k < ReceivedGroup::Data0)
            dataLabels[k]->setToolTip(fieldTips[k]);
        dataFields[k]->applyDescription(fieldTexts[k]);
    }
    label_73->setText(tr("UINT"));
    label_74->setText(tr("FLOAT"));
    // The caption of this box is floatDigitsLabel next to it.
    floatDigitsEnable->setText(QString());
    floatDigitsLabel->setText(tr("Знак. посл. зап."));
    label_63->setText(tr("Данные"));
    dataSum->applyDescription(tr("Данные"));

    const QString groupTitles[ReceivedGroups] = {tr("Принятые данные 1"), tr("Принятые данные 2"),
                                                 tr("Принятые данные 3"), tr("Принятые данные 4"),
                                                 tr("Принятые данные 5")};
    for (int g = 0; g < ReceivedGroups; ++g) {
        ReceivedGroup &r = received[g];
        r.group->setTitle(groupTitles[g]);
        for (int f = 0; f < ReceivedGroup::FlagCount; ++f) {
            r.flags[f]->setText(flagTexts[f]);
            r.flags[f]->setToolTip(flagTips[f]);
        }
        for (int k = 0; k < ReceivedGroup::FieldCount; ++k) {
            receivedLabels[g][k]->setText(fieldTexts[k]);
            if (k < ReceivedGroup::Data0) {
                receivedLabels[g][k]->setToolTip(fieldTips[k]);
                // Only groups 1 to 4 put the tips on their fields as well; group 0 has them on its
                // captions alone.
                if (g > 0)
                    r.fields[k]->setToolTip(fieldTips[k]);
            }
        }
        // Group 0's integer view is captioned like the data block's; the four narrow groups
        // caption theirs differently.
        receivedLabels[g][ReceivedGroup::FieldCount]->setText(g == 0 ? tr("UINT") : tr("INT"));
        receivedLabels[g][ReceivedGroup::FieldCount + 1]->setText(tr("FLOAT"));
    }

    sendCommandButton->setText(tr("Отправить"));
    repeatSendGroupBox->setTitle(tr("Циклически"));
    label_15->setText(tr("Интервал"));
    intervalSpinBox->setSuffix(tr("мс"));
    stopPushButton->setText(tr("Стоп"));

    groupBox_3->setTitle(tr("Параметры"));
    label_13->setText(tr("Порт"));
    label_14->setText(tr("Скор."));
    // Clearing first keeps a second call from doubling the list. Inserting into the emptied box
    // makes the first item, 4800, current. That is why setupUi sets DefaultRateIndex after this
    // call, and why a later call leaves 4800 selected unless the caller sets the rate again.
    comPortRatecomboBox->clear();
    // Six rates, so index 5 is 115200.
    comPortRatecomboBox->insertItems(0, {tr("4800"), tr("9600"), tr("19200"), tr("38400"), tr("57600"), tr("115200")});
    label_61->setText(tr("Задер."));
    comPortWaitSpinBox->setSuffix(tr("мс"));
    expandCheckBox->setText(tr("Расшир. режим"));

    groupBox_4->setTitle(tr("Доп. информация"));
    // The indicators carry no text: setting even an empty one would drop their pictures.

    closePushButton->setText(tr("Закрыть"));
    scrKbrd->setText(tr("Экранная клавиатура"));
    taskMgr->setText(tr("Диспетчер задач"));
    screenCalibr->setText(tr("Калибровка экрана"));
    chkdsk->setText(tr("Проверка диска D:"));
}
