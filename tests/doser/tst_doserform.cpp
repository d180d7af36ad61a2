#include "comboboxembedded.h"
#include "helpbutton.h"
#include "k730panelform.h"
#include "lineeditembedded.h"
#include "pushbuttonembedded.h"
#include "resources.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QStyleFactory>
#include <QTabWidget>
#include <QtTest>

// The doser panel form: every bound widget by name, binding, class, keyboard and
// description; each page rendered for a person to look at.
class TestDoserForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void page_data();
    void page();
    void boundWidget_data();
    void boundWidget();
    void itemList_data();
    void itemList();
    void unitLabel_data();
    void unitLabel();
    void helpText_data();
    void helpText();
    void caption_data();
    void caption();
    void manualFrameCoversButtons();
    void retranslateKeepsBindings();
    void renderPages();

private:
    QWidget panel;
    K730PanelForm form;
};

void TestDoserForm::initTestCase()
{
    lineResources::init();
    form.setupUi(&panel);
}

void TestDoserForm::page_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("tabText");
    QTest::addColumn<QString>("header");

    QTest::newRow("main") << 0 << QStringLiteral("main_discret") << QStringLiteral("doserNameInDoserSet_11");
    QTest::newRow("k730_conf") << 1 << QStringLiteral("k730_conf") << QStringLiteral("doserNameInDoserSet_4");
    QTest::newRow("k730_work_conf") << 2 << QStringLiteral("k730_work_conf") << QStringLiteral("doserNameInDoserSet_3");
    QTest::newRow("adc") << 3 << QStringLiteral("adc") << QStringLiteral("doserNameInDoserSet_2");
    QTest::newRow("k730_hand_mode") << 4 << QStringLiteral("k730_hand_mode") << QStringLiteral("doserNameInDoserSet_10");
    QTest::newRow("tab") << 5 << QStringLiteral("k730_blind_conf") << QStringLiteral("doserNameInDoserSet_5");
    QTest::newRow("k730_through_conf") << 6 << QStringLiteral("k730_through_conf") << QStringLiteral("doserNameInDoserSet_6");
    QTest::newRow("k730_attivatore_conf") << 7 << QStringLiteral("k730_attivatore_conf") << QStringLiteral("doserNameInDoserSet_7");
    QTest::newRow("k730_rough_conf") << 8 << QStringLiteral("k730_rough_conf") << QStringLiteral("doserNameInDoserSet_8");
    QTest::newRow("k730_tech_oper") << 9 << QStringLiteral("k730_tech_oper") << QStringLiteral("doserNameInDoserSet_9");
}

void TestDoserForm::page()
{
    QFETCH(int, index);
    QFETCH(QString, tabText);
    QFETCH(QString, header);
    QTabWidget *tabs = panel.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    QCOMPARE(tabs->widget(index)->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(tabs->tabText(index), tabText);
    auto *label = tabs->widget(index)->findChild<QLabel *>(header);
    QVERIFY(label);
    QVERIFY(label->text().isEmpty());
}

void TestDoserForm::boundWidget_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<uint>("code");
    QTest::addColumn<uint>("param");
    QTest::addColumn<int>("keyboard");
    QTest::addColumn<QString>("description");

    const QString none;
    const int numeric = Keyboard::NumericKeyboard;
    const int noKeyboard = Keyboard::None;
    const QString le = QStringLiteral("LineEditEmbedded");
    const QString cb = QStringLiteral("ComboBoxEmbedded");
    const QString pb = QStringLiteral("PushButtonEmbedded");
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    row("command2000") << le << 0x20u << 0u << numeric << QStringLiteral("Вес дозы НЕТТО");
    row("command2100") << le << 0x21u << 0u << numeric << QStringLiteral("Погрешность набора \"+\"");
    row("command2200") << le << 0x22u << 0u << numeric << QStringLiteral("Погрешность набора \"-\"");
    row("command0101") << le << 0x01u << 1u << noKeyboard << QStringLiteral("Версия ПО.");
    row("command0008") << le << 0x00u << 8u << noKeyboard << QStringLiteral("доз/мин");
    row("command0000") << le << 0x00u << 0u << noKeyboard << QStringLiteral("текущий вес");
    row("command6200") << le << 0x62u << 0u << numeric << QStringLiteral("Скорость подачи (0 - 255)");
    row("command3600") << cb << 0x36u << 0u << -1 << none;
    row("command3100") << cb << 0x31u << 0u << -1 << none;
    row("command3400") << cb << 0x34u << 0u << -1 << none;
    row("command3300") << cb << 0x33u << 0u << -1 << none;
    row("command3500") << cb << 0x35u << 0u << -1 << none;
    row("command3200") << cb << 0x32u << 0u << -1 << none;
    row("command3800") << cb << 0x38u << 0u << -1 << none;
    row("command3900") << cb << 0x39u << 0u << -1 << none;
    row("command3A00") << cb << 0x3Au << 0u << -1 << none;
    row("command5900") << le << 0x59u << 0u << numeric
                       << QStringLiteral("Номинальный период автотары, сек.");
    row("command3B00") << cb << 0x3Bu << 0u << -1 << none;
    row("command3E00") << cb << 0x3Eu << 0u << -1 << none;
    row("command3F00") << le << 0x3Fu << 0u << numeric
                       << QStringLiteral("<b>Темп набора дозы вибропитателем (1 - 16)</b><br>1 – очень "
                                         "медленно, но максимально точно. 16 – быстрая фасовка с "
                                         "высокой скоростью подачи продукта. Но точность набора – "
                                         "минимальная. ");
    row("command5000") << le << 0x50u << 0u << numeric << QStringLiteral("Время разгрузки, сек.");
    row("command4000") << cb << 0x40u << 0u << -1 << none;
    row("command4200") << le << 0x42u << 0u << numeric
                       << QStringLiteral("Наибольший предел взвешивания.");
    row("command4A00") << pb << 0x4Au << 0u << -1 << none;
    row("command4700") << le << 0x47u << 0u << noKeyboard << QStringLiteral("код АЦП");
    row("command0000_1") << le << 0x00u << 0u << noKeyboard << QStringLiteral("вес");
    row("command4900") << pb << 0x49u << 0u << -1 << none;
    row("command4300") << le << 0x43u << 0u << numeric
                       << QStringLiteral("Цена деления шкалы веса (дискретность).");
    row("command4400") << le << 0x44u << 0u << numeric
                       << QStringLiteral("Калибровочный (этолонный) вес.");
    row("command2F00") << pb << 0x2Fu << 0u << -1 << none;
    row("command4C00") << cb << 0x4Cu << 0u << -1 << none;
    row("command4B00") << le << 0x4Bu << 0u << numeric
                       << QStringLiteral("Критерий достоверности веса (шумы в единицах веса).");
    row("command3700") << cb << 0x37u << 0u << -1 << none;
    row("command6000") << le << 0x60u << 0u << numeric
                       << QStringLiteral("Шторка закрывается на последних хххх г.");
    row("command3C00") << cb << 0x3Cu << 0u << -1 << none;
    row("command3D00") << cb << 0x3Du << 0u << -1 << none;
    row("command5800") << le << 0x58u << 0u << numeric
                       << QStringLiteral("Период разгрузки проходных весов, сек.");
    row("command2C00") << le << 0x2Cu << 0u << numeric
                       << QStringLiteral("<b>Заданная производительность (вес в минуту).</b><br>"
                                         "Контроллер будет выполнять циклы дозирования таким "
                                         "образом и с такой частотой повтора, что бы в результате "
                                         "работы получилась указанная в параметре "
                                         "производительность.");
    row("command5100") << le << 0x51u << 0u << numeric
                       << QStringLiteral("Побудитель набора вкл. хх.хх сек.");
    row("command5200") << le << 0x52u << 0u << numeric
                       << QStringLiteral("Побудитель набора выкл. хх.хх сек.");
    row("command5400") << le << 0x54u << 0u << numeric
                       << QStringLiteral("Побудитель разгрузки выкл. хх.хх сек.");
    row("command5300") << le << 0x53u << 0u << numeric
                       << QStringLiteral("Побудитель разгрузки вкл. хх.хх сек.");
    row("command6100") << le << 0x61u << 0u << numeric
                       << QStringLiteral("Выключить грубый набор на последних хххх г.");
    row("command5500") << le << 0x55u << 0u << numeric
                       << QStringLiteral("Длительность грубого набора, хх.хх сек.");
    row("command5700") << le << 0x57u << 0u << numeric
                       << QStringLiteral("Длительность технологической операции 2, хх.хх сек.");
    row("command5600") << le << 0x56u << 0u << numeric
                       << QStringLiteral("Длительность технологической операции 1, хх.хх сек.");
}

void TestDoserForm::boundWidget()
{
    QFETCH(QString, className);
    QFETCH(uint, code);
    QFETCH(uint, param);
    QFETCH(int, keyboard);
    QFETCH(QString, description);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget *w = panel.findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QCOMPARE(w->property("CommandCode").toUInt(), code);
    QCOMPARE(w->property("CommandCodeParam").toUInt(), param);
    QCOMPARE(w->property("Protocol").value<Command_Types::ProtocolType>(),
             Command_Types::ZELK_2_PROTOCOL);
    // The name carries the binding: commandXXYY, upper-case hexadecimal, optional _1.
    const QString expected = QStringLiteral("command%1%2")
                                 .arg(code, 2, 16, QLatin1Char('0'))
                                 .arg(param, 2, 16, QLatin1Char('0'))
                                 .toUpper()
                                 .replace(QStringLiteral("COMMAND"), QStringLiteral("command"));
    QCOMPARE(name.section(QLatin1Char('_'), 0, 0), expected);
    if (auto *e = qobject_cast<LineEditEmbedded *>(w)) {
        QCOMPARE(int(e->keyboardType()), keyboard);
        QCOMPARE(e->readOnlyMode(), keyboard == Keyboard::None);
        QCOMPARE(e->isReadOnly(), keyboard == Keyboard::None && name != QStringLiteral("command0101"));
        QCOMPARE(e->property("Description").toString(), description);
        QVERIFY(e->text().isEmpty());
    }
    if (auto *c = qobject_cast<ComboBoxEmbedded *>(w))
        QCOMPARE(c->currentIndex(), -1);
}

void TestDoserForm::itemList_data()
{
    QTest::addColumn<QString>("items"); // separated by "|"

    QTest::newRow("command3600") << QStringLiteral(
        "набор заданного веса|по убыванию веса на ГПУ|дозирование клапаном для ДНД|проходные весы");
    QTest::newRow("command3100") << QStringLiteral(
        "вибропитатель|шнек с частотным преобразователем|шнек|клапан|шибер");
    QTest::newRow("command3200") << QStringLiteral(
        "разгрузка|начать разгрузку|фиксация тары|дистанцеры/автоподгрузка");
    QTest::newRow("command3300") << QStringLiteral(
        "набор грубо|конец набора|верхний каскад вибропитателя|---|---|вибротранспортер");
    QTest::newRow("command3400") << QStringLiteral(
        "побудитель набора|побудитель разгрузки|шторка|конец разгрузки|тех. операция № 1");
    QTest::newRow("command3500") << QStringLiteral(
        "побудитель набора|побудитель разгрузки|автоподгрузка продукта|сигнал готовности|"
        "тех. операция № 2");
    QTest::newRow("command3700") << QStringLiteral(
        "отключена|крупнокусковой продукт|полностью закрывает тракт подачи");
    QTest::newRow("command3800") << QStringLiteral("разгрузка -> набор|набор -> разгрузка");
    QTest::newRow("command3900") << QStringLiteral("по времени|контроль веса в ГПУ");
    QTest::newRow("command3A00") << QStringLiteral("каждый цикл|через 10 циклов|через 50 циклов");
    QTest::newRow("command3B00") << QStringLiteral("подается быстро|медленная подача|нет контроля");
    QTest::newRow("command3C00") << QStringLiteral("режим измерения|постоянный период|вес в минуту");
    QTest::newRow("command3D00") << QStringLiteral(
        "нет контроля|запаздывание на 4 цикла - останов|запаздывание на 2 цикла - останов");
    QTest::newRow("command3E00") << QStringLiteral(
        "выполнено - вкл.|выполнено - импульс|останов по ошибке - вкл.|работы ведутся - вкл.|"
        "погрешность набора - вкл.|выполнено - вкл., ошибка - импульсы");
    QTest::newRow("command4000") << QStringLiteral("0|1|2|3");
    QTest::newRow("command4C00") << QStringLiteral("25 Гц|12,5 Гц|6,5 Гц|3 Гц|Авто");
}

void TestDoserForm::itemList()
{
    QFETCH(QString, items);
    auto *c = panel.findChild<ComboBoxEmbedded *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(c);
    QStringList shown;
    for (int i = 0; i < c->count(); ++i)
        shown.append(c->itemText(i));
    QCOMPARE(shown, items.split(QLatin1Char('|')));
}

void TestDoserForm::unitLabel_data()
{
    QTest::addColumn<QString>("text");
    const QString gram = QStringLiteral("г");
    QTest::newRow("weight_label_1") << gram;
    QTest::newRow("weight_label_2") << gram;
    QTest::newRow("weight_label_3") << gram;
    QTest::newRow("weight_label_4") << gram;
    QTest::newRow("weight_label_5") << QString();
    QTest::newRow("weight_label_6") << gram;
    QTest::newRow("weight_label_7") << gram;
    QTest::newRow("weight_label_8") << gram;
    QTest::newRow("weight_label_9") << gram;
}

void TestDoserForm::unitLabel()
{
    QFETCH(QString, text);
    auto *l = panel.findChild<QLabel *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(l);
    QCOMPARE(l->accessibleName(), QStringLiteral("weight_label"));
    QCOMPARE(l->text(), text);
}

void TestDoserForm::helpText_data()
{
    QTest::addColumn<QString>("exact"); // empty: the wording is free, the text must be there

    const QString free;
    for (const char *name : {"helpButton", "helpButton_2", "helpButton_3", "helpButton_4",
                             "helpButton_5", "helpButton_6", "helpButton_7", "helpButton_12",
                             "helpButton_23", "helpButton_25"})
        QTest::newRow(name) << free;
    QTest::newRow("helpButton_9") << QStringLiteral(
        "<b>Периодичность контроля нуля и обнуление тары:<br>Каждый цикл<br>Через 10 циклов<br>"
        "Через 50 циклов</b><br>Параметр используется для повышения производительности работы "
        "дозатора в тех случаях, когда вес грузоприемного устройства не меняется от цикла к "
        "циклу.");
    QTest::newRow("helpButton_14") << QStringLiteral(
        "<b>Контроль подачи продукта при дозировании:<br>Подаётся быстро<br>Медленная подача<br>"
        "Нет контроля</b><br> Изменяет тайм-аут набора дозы или полностью его отменяет. ");
    QTest::newRow("helpButton_8") << QStringLiteral(
        "<b>Сигнал готовности:</b><br>Включен, когда задание выполнено.<br>Импульс, когда "
        "задание выполнено.<br> Выключен при остановке по ошибке.<br>Включен, когда ведутся "
        "работы.<br>Включен, когда погрешность набора.<br>Включен – задание выполнено, импульсы "
        "при ошибке в работе. ");
    QTest::newRow("helpButton_26") << QStringLiteral(
        "<b>Операция \"Тара\".</b><br>Текущий вес грузоприемного устройства (вместе с тарой) "
        "будет считаться равным нулю.");
    QTest::newRow("helpButton_24") << QStringLiteral("Контроль производительности");
}

void TestDoserForm::helpText()
{
    QFETCH(QString, exact);
    auto *h = panel.findChild<HelpButton *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(h);
    if (exact.isEmpty())
        QVERIFY(!h->helpText().isEmpty());
    else
        QCOMPARE(h->helpText(), exact);
}

void TestDoserForm::caption_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("command2000Label") << QStringLiteral("вес дозы НЕТТО,");
    QTest::newRow("command2100Label") << QStringLiteral("погрешность набора,");
    QTest::newRow("poVerLabel") << QStringLiteral("v. ");
    QTest::newRow("k730HandMode") << QStringLiteral("ручное управление (функции доступны при простое)");
    QTest::newRow("k730DownloadDose") << QStringLiteral("набрать");
    QTest::newRow("k730UploadDose") << QStringLiteral("разгрузить");
    QTest::newRow("k730UploadBunker") << QStringLiteral("разгрузить бункер");
    QTest::newRow("k730DoCycle") << QStringLiteral("выполнить цикл");
    QTest::newRow("k730StopButton") << QStringLiteral("стоп");
    QTest::newRow("k730ErrorReset") << QStringLiteral("сброс ошибки");
    QTest::newRow("plus_label") << QStringLiteral("+");
    QTest::newRow("minus_label") << QStringLiteral("-");
    QTest::newRow("command0008Label") << QStringLiteral("доз/мин");
    QTest::newRow("command0000Label") << QStringLiteral("текущий вес,");
    QTest::newRow("command6200Label") << QStringLiteral("скорость подачи");
    QTest::newRow("command3600GroupBox") << QStringLiteral("способ дозирования");
    QTest::newRow("groupBox_3") << QStringLiteral("тип привода TRIAC1");
    QTest::newRow("groupBox_6") << QStringLiteral("ключ TRIAC4");
    QTest::newRow("groupBox_5") << QStringLiteral("ключ TRIAC3");
    QTest::newRow("groupBox_7") << QStringLiteral("ключ TRIAC5");
    QTest::newRow("groupBox_4") << QStringLiteral("ключ TRIAC2");
    QTest::newRow("workLineGroupBox") << QStringLiteral("последовательность работ");
    QTest::newRow("groupBox_11") << QStringLiteral("режим разгрузки");
    QTest::newRow("command3A00GroupBox") << QStringLiteral("контроль нуля");
    QTest::newRow("label_26") << QStringLiteral("автотара, сек");
    QTest::newRow("command3B00GroupBox") << QStringLiteral("контроль подачи");
    QTest::newRow("command3E00GroupBox") << QStringLiteral("сигнал готовности");
    QTest::newRow("label_3F00") << QStringLiteral("темп набора (1 - 16)");
    QTest::newRow("label_30") << QStringLiteral("время разгрузки, сек.");
    QTest::newRow("k730BlindConfiguration") << QStringLiteral("шторка");
    QTest::newRow("k730ThroughWeightConfiguration") << QStringLiteral("проходные весы");
    QTest::newRow("k730AttivatoreConfiguration") << QStringLiteral("побудитель");
    QTest::newRow("k730RoughDownloadConfiguration") << QStringLiteral("грубый набор");
    QTest::newRow("k730TechOperationConfiguration") << QStringLiteral("технологическая\nоперация");
    QTest::newRow("label_12") << QStringLiteral("НПВ,");
    QTest::newRow("command4A00") << QStringLiteral("эталон");
    QTest::newRow("groupBox") << QStringLiteral("код АЦП");
    QTest::newRow("groupBox_2") << QStringLiteral("вес");
    QTest::newRow("command4900") << QStringLiteral("ноль");
    QTest::newRow("label_14") << QStringLiteral("цена деления,");
    QTest::newRow("label_15") << QStringLiteral("эталонный вес,");
    QTest::newRow("label_16") << QStringLiteral("знаков после запятой");
    QTest::newRow("command2F00") << QStringLiteral("операция \"Тара\"");
    QTest::newRow("label_24") << QStringLiteral("частота среза фильтра, Гц");
    QTest::newRow("label_25") << QStringLiteral("критерий достоверности,");
    QTest::newRow("groupBox_9") << QStringLiteral("режим работы");
    QTest::newRow("label_27") << QStringLiteral("шторка закрывается на последних хххх г.");
    QTest::newRow("groupBox_15") << QStringLiteral("режим работы");
    QTest::newRow("groupBox_16") << QStringLiteral("контроль производительности");
    QTest::newRow("label_29") << QStringLiteral("период разгрузки проходных весов, сек.");
    QTest::newRow("label_39") << QStringLiteral("заданная производительность (вес в минуту),");
    QTest::newRow("downloadAttivatoreGroupBox") << QStringLiteral("побудитель набора");
    QTest::newRow("label_31") << QStringLiteral("включен хх.хх сек.");
    QTest::newRow("label_32") << QStringLiteral("выключен хх.хх сек.");
    QTest::newRow("uploadAttivatoreGroupBox") << QStringLiteral("побудитель разгрузки");
    QTest::newRow("label_33") << QStringLiteral("выключен хх.хх сек.");
    QTest::newRow("label_34") << QStringLiteral("включен хх.хх сек.");
    QTest::newRow("label_35") << QStringLiteral("выключить грубый набор на последних хххх г.");
    QTest::newRow("label_36") << QStringLiteral("длительность грубого набора, хх.хх сек.");
    QTest::newRow("label_37") << QStringLiteral("длительность технологической операции 2, хх.хх сек.");
    QTest::newRow("label_38") << QStringLiteral("длительность технологической операции 1, хх.хх сек.");
    QTest::newRow("k730Main") << QStringLiteral("параметры\nдозирования");
    QTest::newRow("k730WorkParam") << QStringLiteral("параметры\nработы");
    QTest::newRow("k730Calibration") << QStringLiteral("калибровка");
    QTest::newRow("k730WorkConfiguration") << QStringLiteral("конфигурация");
    QTest::newRow("k730Service") << QStringLiteral("разное");
}

void TestDoserForm::caption()
{
    QFETCH(QString, text);
    QObject *o = panel.findChild<QObject *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(o);
    if (auto *g = qobject_cast<QGroupBox *>(o))
        QCOMPARE(g->title(), text);
    else
        QCOMPARE(o->property("text").toString(), text);
}

void TestDoserForm::manualFrameCoversButtons()
{
    auto *frame = panel.findChild<QFrame *>(QStringLiteral("handControlFrame"));
    QVERIFY(frame);
    QVERIFY(!frame->isHidden());
    const QObjectList &siblings = frame->parentWidget()->children();
    const int frameAt = siblings.indexOf(frame);
    QCOMPARE(siblings.indexOf(panel.findChild<QWidget *>(QStringLiteral("k730StopButton"))),
             frameAt + 1);
    for (const char *below : {"k730DownloadDose", "k730UploadDose", "k730UploadBunker",
                              "k730DoCycle", "k730ErrorReset"})
        QVERIFY2(siblings.indexOf(panel.findChild<QWidget *>(QString::fromLatin1(below))) < frameAt,
                 below);
}

void TestDoserForm::retranslateKeepsBindings()
{
    auto *edit = panel.findChild<LineEditEmbedded *>(QStringLiteral("command2000"));
    auto *combo = panel.findChild<ComboBoxEmbedded *>(QStringLiteral("command3600"));
    QVERIFY(edit && combo);
    edit->setText(QStringLiteral("12.5"));
    form.retranslateUi(&panel);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(edit->commandCode(), 0x20u);
    QCOMPARE(edit->property("Description").toString(), QStringLiteral("Вес дозы НЕТТО"));
    QCOMPARE(combo->commandCode(), 0x36u);
    QCOMPARE(combo->currentText(), QStringLiteral("набор заданного веса"));
}

void TestDoserForm::renderPages()
{
    // The application owns the style, and every widget of the panel takes it, as at start-up.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Plastique")));
    QWidget window;
    window.resize(1024, 600);
    QWidget doser(&window);
    K730PanelForm pagesForm;
    pagesForm.setupUi(&doser);
    doser.resize(751, 545);
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/doser-pages");
    QVERIFY(QDir().mkpath(dir));
    for (int i = 0; i < pagesForm.tabWidget->count(); ++i) {
        pagesForm.tabWidget->setCurrentIndex(i);
        const QString file = dir
                             + QStringLiteral("/page%1-%2.png")
                                   .arg(i)
                                   .arg(pagesForm.tabWidget->widget(i)->objectName());
        QVERIFY2(window.grab().save(file), qPrintable(file));
    }
}

QTEST_MAIN(TestDoserForm)
#include "tst_doserform.moc"
