/*
 * Checks a generated doser panel form that initTestCase builds once into a shared widget: page
 * order and headers, per-class widget counts, exact geometry, fonts, captions, combo items, help
 * texts and the command binding each input widget carries. Most tests are data-driven, and each
 * row's data tag is also the object name passed to findChild, so a renamed widget fails as a
 * missing object. QtTest runs the slots in declaration order. retranslateKeepsBindings alters the
 * shared panel after the read-only checks, while the retranslate and render tests that need a
 * fresh state build their own form. renderPages switches the application style and writes one PNG
 * per page for inspection.
 */
#include "comboboxembedded.h"
#include "helpbutton.h"
#include "k730panelform.h"
#include "lineeditembedded.h"
#include "pushbuttonembedded.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// The doser panel form: every bound widget by name, binding, class, keyboard and
// description; each page rendered for a person to look at.
class TestDoserForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Each X_data slot fills a table that QtTest feeds to X, running X once per row. The name
    // given to newRow is read back with QTest::currentDataTag, and most tests here use it as the
    // object name to look up.
    void page_data();
    void page();
    void handModePageHoldsOnlyItsHeader();
    void objectCounts_data();
    void objectCounts();
    void geometry_data();
    void geometry();
    void unitPlacement_data();
    void unitPlacement();
    void fontAndAlignment_data();
    void fontAndAlignment();
    void boundWidget_data();
    void boundWidget();
    void everyBindingNamedAfterItsCommand();
    void itemList_data();
    void itemList();
    void unitLabel_data();
    void unitLabel();
    void onlyUnitLabelsMarked();
    void helpText_data();
    void helpText();
    void caption_data();
    void caption();
    void navigationRow_data();
    void navigationRow();
    void subConfigurationButtons_data();
    void subConfigurationButtons();
    void images_data();
    void images();
    void manualFrameCoversButtons();
    void retranslateKeepsBindings();
    void retranslateEmptiesValuesAndSendsNothing();
    void renderPages();

private:
    // Host widget for the form under test, filled once and read by most tests.
    // retranslateKeepsBindings changes it, so any check that expects the texts setupUi leaves must
    // be declared before that test.
    QWidget panel;
    // Generated form object whose pointer members, such as tabWidget, point to widgets created
    // inside panel, so setupUi must have run before any of them is used.
    Ui::K730UiClass form;
};

// Runs once before every other slot, so the panel is built a single time and every later test sees
// the same widgets.
void TestDoserForm::initTestCase()
{
    // No image registration of our own: the form must make its icons available itself.
    form.setupUi(&panel);
}

// Rows are named after each page's object name and give its index, tab caption and header label.
// The row tagged tab is a page whose object name differs from its caption.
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

// For each page, checks that the widget at the row's index has the tag as its object name and the
// expected caption, and that its header label, found anywhere under that page, is empty.
void TestDoserForm::page()
{
    QFETCH(int, index);
    QFETCH(QString, tabText);
    QFETCH(QString, header);
    QTabWidget *tabs = panel.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 0); // the panel opens on its main page
    // Comparing the object name at a fixed index pins the page order as well as the names; index
    // 4, for instance, must be the hand-mode page.
    QCOMPARE(tabs->widget(index)->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(tabs->tabText(index), tabText);
    auto *label = tabs->widget(index)->findChild<QLabel *>(header);
    QVERIFY(label);
    QVERIFY(label->text().isEmpty());
}

// findChildren searches recursively, so a size of one means the page holds its header and nothing
// else, with no widget nested under the header either.
void TestDoserForm::handModePageHoldsOnlyItsHeader()
{
    const QList<QWidget *> children = form.tabWidget->widget(4)->findChildren<QWidget *>();
    QCOMPARE(children.size(), 1);
    QCOMPARE(children.first()->objectName(), QStringLiteral("doserNameInDoserSet_10"));
}

// Expected number of objects whose exact class name equals the row tag. The five navigation and
// five sub-configuration buttons, later checked as exact QPushButton, count towards the 16 here,
// together with the six manual buttons.
void TestDoserForm::objectCounts_data()
{
    QTest::addColumn<int>("count");

    QTest::newRow("LineEditEmbedded") << 27;
    QTest::newRow("ComboBoxEmbedded") << 16;
    QTest::newRow("PushButtonEmbedded") << 3;
    QTest::newRow("HelpButton") << 15;
    QTest::newRow("QPushButton") << 16;
    QTest::newRow("QLabel") << 49;
    QTest::newRow("QGroupBox") << 19;
    QTest::newRow("QFrame") << 1;
    QTest::newRow("QTabWidget") << 1;
    QTest::newRow("QGridLayout") << 2;
}

void TestDoserForm::objectCounts()
{
    QFETCH(int, count);
    int found = 0;
    // Walks every descendant QObject, layouts included, and compares metaObject()->className()
    // with the tag using qstrcmp; only an exact match counts, so a subclass never adds to its base
    // class's count.
    for (const QObject *o : panel.findChildren<QObject *>()) {
        if (qstrcmp(o->metaObject()->className(), QTest::currentDataTag()) == 0)
            ++found;
    }
    QCOMPARE(found, count);
}

// Each row gives a widget's expected x, y, width and height relative to its parent. The row name
// is the widget's object name, or the panel's own name for the panel itself.
void TestDoserForm::geometry_data()
{
    // -1: the value is left to the form.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Appends the four ints in column order, so each row stays on one line.
    auto row = [](const char *name, int x, int y, int w, int h) {
        QTest::newRow(name) << x << y << w << h;
    };

    // The panel's position is left to its parent; only its designed size of 751 by 586 is checked.
    row("K730UiClass", -1, -1, 751, 586);
    // The tab widget starts 10 pixels left of the panel and at y 60, while the navigation row
    // fills the panel's top 62 pixels. Here -10 is a real position; only -1 is skipped.
    row("tabWidget", -10, 60, 771, 511);
    row("layoutWidget1", 0, 0, 751, 62);
    for (const char *header : {"doserNameInDoserSet_2", "doserNameInDoserSet_3", "doserNameInDoserSet_4",
                               "doserNameInDoserSet_5", "doserNameInDoserSet_6", "doserNameInDoserSet_7",
                               "doserNameInDoserSet_8", "doserNameInDoserSet_9", "doserNameInDoserSet_10",
                               "doserNameInDoserSet_11"})
        row(header, 10, 0, 741, 31);
    // Page main.
    row("command0008Label", 20, 40, -1, 31);
    row("command0008", 330, 40, 91, 31);
    row("command0000Label", 20, 80, -1, 31);
    row("command0000", 330, 80, 91, 31);
    row("command2000Label", 20, 120, -1, 31);
    row("command2000", 330, 120, 91, 31);
    row("command2100Label", 20, 160, -1, 31);
    row("command2100", 330, 160, 91, 31);
    row("command2200", 450, 160, 91, 31);
    row("command6200Label", 460, 40, -1, 31);
    row("command6200", 660, 40, -1, 31);
    row("k730HandMode", 10, 210, 741, 211);
    row("handControlFrame", 0, 20, 741, 191);
    // The six manual buttons are checked only for their size of 351 by 51; their positions are not
    // compared.
    for (const char *manual : {"k730DownloadDose", "k730UploadDose", "k730UploadBunker", "k730DoCycle",
                               "k730StopButton", "k730ErrorReset"})
        row(manual, -1, -1, 351, 51);
    // The working and state labels share y 440 and command0101 sits at y 450; none of them has its
    // x compared.
    row("isworkingLabel", -1, 440, -1, 25);
    row("gpuStateLabel", -1, 440, -1, 25);
    row("command0101", -1, 450, 51, 16);
    // Page k730_conf.
    row("command3600GroupBox", 10, 40, 741, 81);
    row("groupBox_3", 10, 120, 741, 81);
    row("groupBox_4", 10, 200, 741, 81);
    row("groupBox_5", 10, 280, 741, 81);
    row("groupBox_6", 10, 360, 361, 81);
    row("groupBox_7", 390, 360, 361, 81);
    // In box coordinates these combos start at x 60, y 30, while the help buttons listed below
    // occupy x 10 to 50 at the same y.
    for (const char *list : {"command3600", "command3100", "command3200", "command3300"})
        row(list, 60, 30, 671, 41);
    row("command3400", 60, 30, 291, 41);
    row("command3500", 60, 30, 291, 41);
    // Fourteen help buttons share the same local rectangle; helpButton_26 differs and has its own
    // row further down.
    for (const char *help : {"helpButton", "helpButton_2", "helpButton_3", "helpButton_4", "helpButton_5",
                             "helpButton_6", "helpButton_7", "helpButton_8", "helpButton_9",
                             "helpButton_12", "helpButton_14", "helpButton_23", "helpButton_24",
                             "helpButton_25"})
        row(help, 10, 30, 41, 41);
    // Page k730_work_conf.
    row("workLineGroupBox", 10, 40, 361, 81);
    row("command3800", 60, 30, 291, 41);
    row("command3E00GroupBox", 10, 120, 451, 81);
    row("command3E00", 60, 30, 381, 41);
    row("command3A00GroupBox", 10, 200, 451, 121);
    row("command3A00", 60, 30, 381, 41);
    row("label_26", 10, 80, -1, 31);
    row("command5900", 360, 80, 81, 31);
    row("label_30", 20, 330, 341, 31);
    row("command5000", 370, 330, 81, 31);
    row("label_3F00", 20, 370, 341, 31);
    row("command3F00", 370, 370, 81, 31);
    row("groupBox_11", 380, 40, 371, 81);
    row("command3900", 60, 30, 301, 41);
    row("command3B00GroupBox", 470, 120, 281, 81);
    row("command3B00", 60, 30, 211, 41);
    row("layoutWidget", 472, 210, 281, 272);
    // Page adc.
    row("label_12", 20, 40, -1, 31);
    row("command4200", 400, 40, 111, 31);
    row("label_15", 20, 80, -1, 31);
    row("command4400", 400, 80, 111, 31);
    row("label_14", 20, 120, -1, 31);
    row("command4300", 400, 120, 111, 31);
    row("label_25", 20, 160, -1, 31);
    row("command4B00", 400, 160, 111, 31);
    row("label_24", 20, 200, -1, 31);
    row("command4C00", 400, 200, 111, 31);
    row("label_16", 20, 240, -1, 31);
    row("command4000", 400, 240, 111, 31);
    row("command4900", 530, 40, 101, 51);
    row("command4A00", 650, 40, 101, 51);
    row("groupBox", 530, 110, 221, 71);
    // Only the width is fixed here; position and height are left unchecked.
    row("command4700", -1, -1, 201, -1);
    row("groupBox_2", 530, 200, 221, 71);
    row("command0000_1", -1, -1, 161, -1);
    row("helpButton_26", 10, 300, 51, 31);
    row("command2F00", 70, 290, 271, 51);
    // Page tab (blind).
    row("label_27", 20, 40, 601, 31);
    row("command6000", 640, 40, 111, 31);
    row("groupBox_9", 10, 80, 741, 81);
    row("command3700", 60, 30, -1, 41);
    // Page k730_through_conf.
    row("label_39", 20, 40, -1, 31);
    // Only x is checked here; unitPlacement covers its y against label_39.
    row("weight_label_7", 600, -1, -1, -1);
    row("command2C00", 640, 40, 111, 31);
    row("label_29", 20, 80, -1, 31);
    row("command5800", 640, 80, 111, 31);
    row("groupBox_16", 10, 120, 741, 81);
    row("command3D00", 60, 30, -1, 41);
    row("groupBox_15", 10, 210, 741, 81);
    row("command3C00", 60, 30, -1, 41);
    // Page k730_attivatore_conf.
    row("downloadAttivatoreGroupBox", 10, 40, 741, 111);
    row("label_31", 10, 30, 621, 31);
    row("command5100", 630, 30, 101, 31);
    row("label_32", 10, 70, 621, 31);
    row("command5200", 630, 70, 101, 31);
    row("uploadAttivatoreGroupBox", 10, 150, 741, 111);
    row("label_34", 10, 30, 621, 31);
    row("command5300", 630, 30, 101, 31);
    row("label_33", 10, 70, 621, 31);
    row("command5400", 630, 70, 101, 31);
    // Page k730_rough_conf.
    row("label_36", 20, 40, 631, 31);
    row("command5500", 660, 40, 91, 31);
    row("label_35", 20, 80, 631, 31);
    row("command6100", 660, 80, 91, 31);
    // Page k730_tech_oper.
    row("label_37", 20, 40, 631, 71);
    row("command5700", 660, 60, 91, 31);
    row("label_38", 20, 120, 631, 71);
    row("command5600", 660, 140, 91, 31);
}

// Looks up the widget named by the row tag and compares each given value that is not -1 against
// geometry(), which is relative to the parent widget.
void TestDoserForm::geometry()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, width);
    QFETCH(int, height);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // The panel is not one of its own children, so its row is matched on the panel's object name
    // before findChild is tried.
    QWidget *w = name == panel.objectName() ? &panel : panel.findChild<QWidget *>(name);
    QVERIFY(w);
    const QRect r = w->geometry();
    // Iterates over one pair per coordinate. A failing QCOMPARE returns from the slot, so the
    // first mismatch in x, y, width, height order is the one reported.
    for (const auto &[given, actual] : {std::pair{x, r.x()}, std::pair{y, r.y()},
                                        std::pair{width, r.width()}, std::pair{height, r.height()}}) {
        if (given != -1)
            QCOMPARE(actual, given);
    }
}

// Rows are named after a unit or sign label and give the widget to its left and, if there is one,
// the widget to its right on the same line.
void TestDoserForm::unitPlacement_data()
{
    // The marker starts right of `after`'s start and left of `before` (empty: right of
    // all of `after`).
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("before");
    auto row = [](const char *name, const char *after, const char *before) {
        QTest::newRow(name) << QString::fromLatin1(after) << QString::fromLatin1(before);
    };

    row("weight_label_9", "command0000Label", "command0000");
    row("weight_label_6", "command2000Label", "command2000");
    // weight_label_8 and plus_label are checked against each other: on command2100's line the unit
    // comes first, then the plus sign, then the tolerance field.
    row("weight_label_8", "command2100Label", "plus_label");
    row("plus_label", "weight_label_8", "command2100");
    row("minus_label", "command2100", "command2200");
    row("weight_label_1", "label_12", "command4200");
    row("weight_label_2", "label_15", "command4400");
    row("weight_label_3", "label_14", "command4300");
    row("weight_label_4", "label_25", "command4B00");
    row("weight_label_5", "command0000_1", "");
    row("weight_label_7", "label_39", "command2C00");
}

// Requires the marker to share its left neighbour's y exactly, then checks its x against the
// neighbours' x positions.
void TestDoserForm::unitPlacement()
{
    QFETCH(QString, after);
    QFETCH(QString, before);
    auto *marker = panel.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    auto *left = panel.findChild<QWidget *>(after);
    QVERIFY(marker && left);
    QCOMPARE(marker->y(), left->y());
    // geometry().right() is x + width - 1. For example, a left widget at x 400 with width 111 ends
    // at 510, so the marker must start at 511 or later.
    if (before.isEmpty()) {
        QVERIFY(marker->x() > left->geometry().right());
    } else {
        auto *right = panel.findChild<QWidget *>(before);
        QVERIFY(right);
        // Only the left widget's start is compared, so the marker may lie inside the left widget's
        // area as long as it starts after it.
        QVERIFY(marker->x() > left->x());
        QVERIFY(marker->x() < right->x());
    }
}

// Rows give point size, bold, alignment and word wrap. Alignment 0 turns off the alignment check,
// but word wrap is still compared on every row that names a label.
void TestDoserForm::fontAndAlignment_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment"); // 0: not checked
    QTest::addColumn<bool>("wordWrap");
    // Qt::AlignCenter is AlignHCenter | AlignVCenter, so centred widgets must be centred both
    // ways; field means left-aligned and vertically centred.
    const int centred = Qt::AlignCenter;
    const int field = Qt::AlignLeft | Qt::AlignVCenter;
    auto row = [](const char *name, int size, bool bold, int alignment, bool wrap = false) {
        QTest::newRow(name) << size << bold << alignment << wrap;
    };

    row("K730UiClass", 18, false, 0);
    row("tabWidget", 8, false, 0);
    row("doserNameInDoserSet_2", 16, true, centred);
    row("doserNameInDoserSet_11", 16, true, centred);
    row("command2000Label", 18, false, field);
    row("label_26", 18, false, field);
    row("label_37", 18, false, field, true);
    row("label_38", 18, false, field, true);
    row("weight_label_1", 18, false, 0);
    row("plus_label", 18, false, 0);
    row("poVerLabel", 8, false, centred);
    row("isworkingLabel", 12, false, centred);
    row("gpuStateLabel", 12, false, centred);
    row("command0101", 8, false, centred);
    row("command2000", 18, false, centred);
    row("command4700", 18, false, centred);
    row("command3600", 15, false, 0);
    row("command4900", 18, false, 0);
    row("k730HandMode", 16, true, Qt::AlignHCenter);
    row("groupBox_2", 16, true, Qt::AlignHCenter);
    row("k730StopButton", 18, false, 0);
    row("k730BlindConfiguration", 18, false, 0);
    row("k730Main", 16, false, 0);
}

// font() returns the widget's resolved font, so a row passes whether the size was set on the
// widget itself or inherited from a parent such as the 18-point panel.
void TestDoserForm::fontAndAlignment()
{
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(int, alignment);
    QFETCH(bool, wordWrap);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget *w = name == panel.objectName() ? &panel : panel.findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->font().pointSize(), pointSize);
    QCOMPARE(w->font().bold(), bold);
    // shown stays 0 for a widget that is not a label, line edit or group box, so a non-zero
    // alignment on such a row would fail.
    int shown = 0;
    if (auto *l = qobject_cast<QLabel *>(w)) {
        shown = int(l->alignment());
        QCOMPARE(l->wordWrap(), wordWrap);
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        shown = int(e->alignment());
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        // A group box's alignment is masked to its horizontal bits, so the title rows compare
        // against AlignHCenter alone.
        shown = int(g->alignment() & Qt::AlignHorizontal_Mask);
    }
    if (alignment != 0)
        QCOMPARE(shown, alignment);
}

// Rows give each bound widget's exact class, command code, parameter byte, keyboard type and the
// Description text of a line edit. Combo and button rows fill keyboard with -1 and description
// with an empty string; those columns are read only for line edits.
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
    // Returns the new row so all its columns can be streamed onto it in one statement.
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    row("command2000") << le << 0x20u << 0u << numeric << QStringLiteral("Вес дозы НЕТТО");
    row("command2100") << le << 0x21u << 0u << numeric << QStringLiteral("Погрешность набора \"+\"");
    row("command2200") << le << 0x22u << 0u << numeric << QStringLiteral("Погрешность набора \"-\"");
    // Only two rows have a non-zero parameter: 1 here and 8 for command0008. Both are display-only
    // fields with no keyboard.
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

// Checks each row's widget for its exact class, the three binding properties, a name derived from
// the binding and no focus, then adds checks specific to line edits and combos. The 46 rows match
// 27 edits, 16 combos and 3 embedded buttons.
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
    // An absent property gives an invalid QVariant, which toUInt turns into 0, so it fails only on
    // rows that expect a non-zero value.
    QCOMPARE(w->property("CommandCode").toUInt(), code);
    QCOMPARE(w->property("CommandCodeParam").toUInt(), param);
    // Every bound widget must use the same protocol, read back through QVariant::value.
    QCOMPARE(w->property("Protocol").value<Command_Types::ProtocolType>(),
             Command_Types::ZELK_2_PROTOCOL);
    // The name carries the binding: commandXXYY, upper-case hexadecimal, optional _1.
    const QString expected = QStringLiteral("command%1%2")
                                 .arg(code, 2, 16, QLatin1Char('0'))
                                 .arg(param, 2, 16, QLatin1Char('0'))
                                 .toUpper()
                                 .replace(QStringLiteral("COMMAND"), QStringLiteral("command"));
    // Worked through for code 0x3A and param 0: the arguments give 3a and 00, toUpper gives
    // COMMAND3A00, and the replace restores the lower-case prefix, giving command3A00. section up
    // to the first underscore drops the _1 of command0000_1 before the comparison.
    QCOMPARE(name.section(QLatin1Char('_'), 0, 0), expected);
    // No bound widget may take keyboard focus.
    QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    // For line edits the keyboard column decides three things together: whether a keyboard object
    // exists, readOnlyMode, and isReadOnly.
    if (auto *e = qobject_cast<LineEditEmbedded *>(w)) {
        QCOMPARE(int(e->keyboardType()), keyboard);
        // A touch opens the numeric keyboard, or none on a display-only field.
        QCOMPARE(e->keyboard() == nullptr, keyboard == Keyboard::None);
        QCOMPARE(e->readOnlyMode(), keyboard == Keyboard::None);
        // command0101 is the one field without a keyboard whose isReadOnly stays false while
        // readOnlyMode is true; every other field without a keyboard is read-only both ways.
        QCOMPARE(e->isReadOnly(), keyboard == Keyboard::None && name != QStringLiteral("command0101"));
        QCOMPARE(e->property("Description").toString(), description);
        QVERIFY(e->text().isEmpty());
    }
    // After setupUi a combo has no current item (index -1), and it must lay out left to right.
    if (auto *c = qobject_cast<ComboBoxEmbedded *>(w)) {
        QCOMPARE(c->currentIndex(), -1);
        QCOMPARE(c->layoutDirection(), Qt::LeftToRight);
    }
}

// Scans every widget whose class declares a CommandCode property, derives the expected name from
// code and parameter as boundWidget does, and collects the names and code pairs so they can be
// counted.
void TestDoserForm::everyBindingNamedAfterItsCommand()
{
    QSet<QString> names;
    QSet<QPair<uint, uint>> commands;
    for (QWidget *w : panel.findChildren<QWidget *>()) {
        // indexOfProperty finds only properties declared on the class, so a widget that sets
        // CommandCode as a dynamic property is skipped here.
        if (w->metaObject()->indexOfProperty("CommandCode") < 0)
            continue;
        const uint code = w->property("CommandCode").toUInt();
        const uint param = w->property("CommandCodeParam").toUInt();
        const QString hex = QStringLiteral("%1%2")
                                .arg(code, 2, 16, QLatin1Char('0'))
                                .arg(param, 2, 16, QLatin1Char('0'))
                                .toUpper();
        const QString name = QStringLiteral("command") + hex;
        QVERIFY2(w->objectName() == name || w->objectName() == name + QStringLiteral("_1"),
                 qPrintable(w->objectName()));
        names.insert(w->objectName());
        commands.insert(qMakePair(code, param));
    }
    // 46 names matches the 46 rows of boundWidget, so no bound widget escapes those per-widget
    // checks.
    QCOMPARE(names.size(), 46);
    // One command is bound twice: the current weight, on the main and calibration pages.
    QCOMPARE(commands.size(), 45);
    // These two names are the pair that makes the name count one higher than the pair count.
    QVERIFY(names.contains(QStringLiteral("command0000")));
    QVERIFY(names.contains(QStringLiteral("command0000_1")));
}

// Each row lists a combo's items in order, joined by |. Placeholders such as --- count as items
// and keep their positions.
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

// Reads the items by index into a list and compares it with the split row, so the order, the count
// and every text must match.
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

// Expected text of each unit label; every one except weight_label_5 shows the gram sign.
void TestDoserForm::unitLabel_data()
{
    QTest::addColumn<QString>("text");
    const QString gram = QStringLiteral("г");
    QTest::newRow("weight_label_1") << gram;
    QTest::newRow("weight_label_2") << gram;
    QTest::newRow("weight_label_3") << gram;
    QTest::newRow("weight_label_4") << gram;
    // weight_label_5 starts empty. It follows command0000_1, which unitPlacement checks without a
    // right neighbour.
    QTest::newRow("weight_label_5") << QString();
    QTest::newRow("weight_label_6") << gram;
    QTest::newRow("weight_label_7") << gram;
    QTest::newRow("weight_label_8") << gram;
    QTest::newRow("weight_label_9") << gram;
}

// Checks the marker's accessible name as well as the text; onlyUnitLabelsMarked then checks that
// no other label carries it.
void TestDoserForm::unitLabel()
{
    QFETCH(QString, text);
    auto *l = panel.findChild<QLabel *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(l);
    QCOMPARE(l->accessibleName(), QStringLiteral("weight_label"));
    QCOMPARE(l->text(), text);
}

void TestDoserForm::onlyUnitLabelsMarked()
{
    // The doser finds the labels it writes the unit into by this marker alone.
    QStringList marked;
    // Collects the object names of every label that carries the marker, so the result must be
    // exactly weight_label_1 to weight_label_9.
    for (const QLabel *l : panel.findChildren<QLabel *>()) {
        if (l->accessibleName() == QStringLiteral("weight_label"))
            marked.append(l->objectName());
    }
    // Sorting removes any dependence on the order findChildren returns; with single digits 1 to 9,
    // the sorted names line up with the list built below.
    marked.sort();
    QStringList units;
    for (int i = 1; i <= 9; ++i)
        units.append(QStringLiteral("weight_label_%1").arg(i));
    QCOMPARE(marked, units);
    // The sign labels sit beside a unit label on the tolerance line but must stay unmarked.
    QVERIFY(panel.findChild<QLabel *>(QStringLiteral("plus_label"))->accessibleName().isEmpty());
    QVERIFY(panel.findChild<QLabel *>(QStringLiteral("minus_label"))->accessibleName().isEmpty());
}

void TestDoserForm::helpText_data()
{
    // A text in our own wording is checked for its structure: the bold heading (empty:
    // none), then each option's name in bold followed by a line break, in this order.
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("options");

    const QString free;
    // free is an empty string, so every row made by this helper has no exact text and gets the
    // structural check. The lambda captures it by reference.
    auto row = [&free](const char *name, const char *heading, const QStringList &options) {
        QTest::newRow(name) << free << QString::fromUtf8(heading) << options;
    };
    row("helpButton", "",
        {QStringLiteral("Набор заданного веса"), QStringLiteral("По убыванию веса на ГПУ"),
         QStringLiteral("Дозирование клапаном для ДНД"), QStringLiteral("Проходные весы")});
    row("helpButton_3", "Тип привода, подключенного к выходу TRIAC1",
        {QStringLiteral("Вибропитатель"), QStringLiteral("Шнек с частотным преобразователем"),
         QStringLiteral("Шнек"), QStringLiteral("Клапан"), QStringLiteral("Шибер")});
    row("helpButton_2", "Назначение ключа TRIAC2: ",
        {QStringLiteral("Разгрузка"), QStringLiteral("Начать разгрузку"),
         QStringLiteral("Фиксация тары"), QStringLiteral("Дистанцеры/автоподгрузка")});
    row("helpButton_5", "Назначение ключа TRIAC3:",
        {QStringLiteral("Набор грубо"), QStringLiteral("Конец набора"),
         QStringLiteral("Верхний каскад вибропитателя"), QStringLiteral("Вибротранспортер")});
    row("helpButton_6", "Назначение ключа TRIAC4: ",
        {QStringLiteral("Побудитель набора"), QStringLiteral("Побудитель разгрузки"),
         QStringLiteral("Шторка"), QStringLiteral("Конец разгрузки")});
    row("helpButton_4", "Назначение ключа TRIAC5:",
        {QStringLiteral("Побудитель набора"), QStringLiteral("Побудитель разгрузки"),
         QStringLiteral("Автоподгрузка продукта"), QStringLiteral("Сигнал готовности"),
         QStringLiteral("Технологическая операция №2")});
    row("helpButton_7", "Последовательность работ:",
        {QStringLiteral("Сначала разгрузка -> затем набор"),
         QStringLiteral("Сначала набор -> затем разгрузка")});
    row("helpButton_12", "Режим разгрузки:",
        {QStringLiteral("По времени"), QStringLiteral("Контроль веса в ГПУ")});
    row("helpButton_23", "Режим работы шторки:",
        {QStringLiteral("Отключена"), QStringLiteral("Крупнокусковой продукт"),
         QStringLiteral("Полностью закрывает тракт подачи")});
    row("helpButton_25", "Режим работы проходных весов:",
        {QStringLiteral("Режим измерения"), QStringLiteral("Постоянный период"),
         QStringLiteral("Вес в минуту")});

    // Rows made here carry the full help text and leave heading and options empty; helpText then
    // compares the whole string and returns.
    auto exact = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << QString() << QStringList();
    };
    exact("helpButton_9", QStringLiteral(
        "<b>Периодичность контроля нуля и обнуление тары:<br>Каждый цикл<br>Через 10 циклов<br>"
        "Через 50 циклов</b><br>Параметр используется для повышения производительности работы "
        "дозатора в тех случаях, когда вес грузоприемного устройства не меняется от цикла к "
        "циклу."));
    exact("helpButton_14", QStringLiteral(
        "<b>Контроль подачи продукта при дозировании:<br>Подаётся быстро<br>Медленная подача<br>"
        "Нет контроля</b><br> Изменяет тайм-аут набора дозы или полностью его отменяет. "));
    exact("helpButton_8", QStringLiteral(
        "<b>Сигнал готовности:</b><br>Включен, когда задание выполнено.<br>Импульс, когда "
        "задание выполнено.<br> Выключен при остановке по ошибке.<br>Включен, когда ведутся "
        "работы.<br>Включен, когда погрешность набора.<br>Включен – задание выполнено, импульсы "
        "при ошибке в работе. "));
    exact("helpButton_26", QStringLiteral(
        "<b>Операция \"Тара\".</b><br>Текущий вес грузоприемного устройства (вместе с тарой) "
        "будет считаться равным нулю."));
    exact("helpButton_24", QStringLiteral("Контроль производительности"));
}

void TestDoserForm::helpText()
{
    QFETCH(QString, exact);
    QFETCH(QString, heading);
    QFETCH(QStringList, options);
    auto *h = panel.findChild<HelpButton *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(h);
    const QString text = h->helpText();
    if (!exact.isEmpty()) {
        QCOMPARE(text, exact);
        return;
    }
    // The heading opens the text, in a centred paragraph where the text centres it.
    const QString centred = QStringLiteral("<p align=\"center\">");
    // The opening paragraph tag is 18 characters long, so a text that starts with it must have its
    // heading at index 18; otherwise the heading must be at index 0.
    const int start = text.startsWith(centred) ? centred.size() : 0;
    int at = start;
    if (!heading.isEmpty()) {
        // indexOf returns the first occurrence, so the bold heading must not also appear earlier
        // in the text.
        QCOMPARE(text.indexOf(QStringLiteral("<b>") + heading + QStringLiteral("</b>")), start);
        // at moves on by the heading's own length only, not by its tags, so the option search
        // starts inside the heading's markup; options are still found only at or after that point.
        at += heading.size();
    }
    for (const QString &option : options) {
        // Each option must appear in bold followed by a line break, at or after the previous
        // match. indexOf returns -1 when an option is missing, which fails the >= check.
        const int next = text.indexOf(QStringLiteral("<b>") + option + QStringLiteral("</b><br>"), at);
        QVERIFY2(next >= at, qPrintable(option));
        // Without a heading, the first option must open the text at index 0, so a centred
        // paragraph before it would fail the row.
        if (heading.isEmpty() && option == options.first())
            QCOMPARE(next, 0);
        // Moving past the found option enforces the row's order: an option listed later must occur
        // later in the text.
        at = next + option.size();
    }
}

// Expected caption of each label, button or group box, by object name. The navigation and
// sub-configuration buttons use a line break to split their caption over two lines.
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

// Group boxes are compared by title and every other object by its text property. An object without
// that property reads an empty string.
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

// Row names are the five navigation buttons, each with the grid column it must occupy.
void TestDoserForm::navigationRow_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("k730Main") << 0;
    QTest::newRow("k730WorkParam") << 1;
    QTest::newRow("k730Calibration") << 2;
    QTest::newRow("k730WorkConfiguration") << 3;
    QTest::newRow("k730Service") << 4;
}

// Finds the grid by name and checks that it lives in layoutWidget1, directly on the panel, with no
// spacing or margins and a single row; then checks the button in the row's column.
void TestDoserForm::navigationRow()
{
    QFETCH(int, column);
    auto *grid = panel.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    QVERIFY(grid);
    QCOMPARE(grid->parentWidget()->objectName(), QStringLiteral("layoutWidget1"));
    QCOMPARE(grid->parentWidget()->parentWidget(), &panel);
    QCOMPARE(grid->spacing(), 0);
    QCOMPARE(grid->contentsMargins(), QMargins());
    QCOMPARE(grid->rowCount(), 1);
    QWidget *w = grid->itemAtPosition(0, column)->widget();
    QCOMPARE(w->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    auto *b = qobject_cast<QPushButton *>(w);
    // The exact class name is checked, so a subclass of QPushButton would fail here even though
    // the qobject_cast above succeeds.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), QStringLiteral("QPushButton"));
    QVERIFY(b->icon().isNull());
    // These buttons have no icon, keep a 32 by 32 icon size, and expand in both directions to
    // share the row.
    QCOMPARE(b->iconSize(), QSize(32, 32));
    QCOMPARE(b->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(b->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

// Row names are the five buttons of the sub-configuration column on page k730_work_conf, each with
// its grid row.
void TestDoserForm::subConfigurationButtons_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("k730BlindConfiguration") << 0;
    QTest::newRow("k730ThroughWeightConfiguration") << 1;
    QTest::newRow("k730AttivatoreConfiguration") << 2;
    QTest::newRow("k730RoughDownloadConfiguration") << 3;
    QTest::newRow("k730TechOperationConfiguration") << 4;
}

// Checks the column layout itself on every row: gridLayout_2 inside layoutWidget on page
// k730_work_conf, spacing 6, no margins, one column.
void TestDoserForm::subConfigurationButtons()
{
    QFETCH(int, row);
    auto *grid = panel.findChild<QGridLayout *>(QStringLiteral("gridLayout_2"));
    QVERIFY(grid);
    QCOMPARE(grid->parentWidget()->objectName(), QStringLiteral("layoutWidget"));
    QCOMPARE(grid->parentWidget()->parentWidget()->objectName(), QStringLiteral("k730_work_conf"));
    QCOMPARE(grid->spacing(), 6);
    QCOMPARE(grid->contentsMargins(), QMargins());
    QCOMPARE(grid->columnCount(), 1);
    // Below the five buttons a spacer keeps them at the top of the column.
    QSpacerItem *spacer = grid->itemAtPosition(5, 0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(20, 17));
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // Rows 0 to 4 hold the buttons in the order listed in the data; row 5 is the spacer checked
    // above.
    QWidget *w = grid->itemAtPosition(row, 0)->widget();
    QCOMPARE(w->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), QStringLiteral("QPushButton"));
    auto *b = qobject_cast<QPushButton *>(w);
    QVERIFY(!b->icon().isNull());
    // An icon size of 0 by 40 with a fixed vertical policy, while every one of these buttons must
    // have an icon.
    QCOMPARE(b->iconSize(), QSize(0, 40));
    QCOMPARE(b->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(b->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

// Row names are resource paths, each with whether every pixel of that image is fully transparent.
void TestDoserForm::images_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::newRow(":/images/jadri.png") << false;
    QTest::newRow(":/misc/info.png") << false;
    QTest::newRow(":/images/empty.png") << true;
}

void TestDoserForm::images()
{
    QFETCH(bool, transparent);
    // The load works only if the path resolves in the application's resource system; a null image
    // means the resource is not available to the test.
    const QImage image(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(!image.isNull());
    // clear stays true only while every pixel read has alpha 0, so a single visible pixel makes it
    // false.
    bool clear = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            clear = clear && qAlpha(image.pixel(x, y)) == 0;
    }
    QCOMPARE(clear, transparent);
    // The form hands each picture on as it found it.
    QVERIFY(!panel.windowIcon().isNull());
    // These checks do not depend on the row and so run three times: the panel needs a window icon,
    // and every HelpButton needs an icon of 32 by 32 and must be flat.
    for (const HelpButton *h : panel.findChildren<HelpButton *>()) {
        QVERIFY2(!h->icon().isNull(), qPrintable(h->objectName()));
        QCOMPARE(h->iconSize(), QSize(32, 32));
        QVERIFY(h->isFlat());
    }
}

void TestDoserForm::manualFrameCoversButtons()
{
    auto *frame = panel.findChild<QFrame *>(QStringLiteral("handControlFrame"));
    QVERIFY(frame);
    QVERIFY(!frame->isHidden());
    // The parent's child list gives the stacking order of siblings: a later child is drawn above
    // an earlier one.
    const QObjectList &siblings = frame->parentWidget()->children();
    const int frameAt = siblings.indexOf(frame);
    // The stop button must directly follow the frame, so it is drawn above the frame.
    QCOMPARE(siblings.indexOf(panel.findChild<QWidget *>(QStringLiteral("k730StopButton"))),
             frameAt + 1);
    // The other five manual buttons come before the frame, so the frame is drawn over them.
    for (const char *below : {"k730DownloadDose", "k730UploadDose", "k730UploadBunker",
                              "k730DoCycle", "k730ErrorReset"})
        QVERIFY2(siblings.indexOf(panel.findChild<QWidget *>(QString::fromLatin1(below))) < frameAt,
                 below);
}

// Changes the shared panel: an edit gets a value, retranslateUi runs on the same form, and
// afterwards the edit's binding and description and the combo's selection are checked.
void TestDoserForm::retranslateKeepsBindings()
{
    auto *edit = panel.findChild<LineEditEmbedded *>(QStringLiteral("command2000"));
    auto *combo = panel.findChild<ComboBoxEmbedded *>(QStringLiteral("command3600"));
    QVERIFY(edit && combo);
    edit->setText(QStringLiteral("12.5"));
    // retranslateUi rewrites texts on the existing widgets, so the edit and combo pointers taken
    // above stay valid for the checks below.
    form.retranslateUi(&panel);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(edit->commandCode(), 0x20u);
    QCOMPARE(edit->property("Description").toString(), QStringLiteral("Вес дозы НЕТТО"));
    QCOMPARE(combo->commandCode(), 0x36u);
    // The combo shows its first item after retranslation; the next test checks the same for combos
    // moved off index 0.
    QCOMPARE(combo->currentText(), QStringLiteral("набор заданного веса"));
}

// Builds a second form on a local widget, so the shared panel stays as it is. It fills every value
// field, header and status label, moves each combo to index 1, then retranslates and checks what
// was reset.
void TestDoserForm::retranslateEmptiesValuesAndSendsNothing()
{
    QWidget doser;
    Ui::K730UiClass texts;
    texts.setupUi(&doser);
    const QList<LineEditEmbedded *> edits = doser.findChildren<LineEditEmbedded *>();
    // 27 matches the LineEditEmbedded count of the shared panel, so the second form has the same
    // edits.
    QCOMPARE(edits.size(), 27);
    for (LineEditEmbedded *e : edits)
        e->setText(QStringLiteral("1"));
    QStringList emptied{QStringLiteral("isworkingLabel"), QStringLiteral("gpuStateLabel")};
    for (int i = 2; i <= 11; ++i)
        emptied.append(QStringLiteral("doserNameInDoserSet_%1").arg(i));
    for (const QString &name : emptied)
        doser.findChild<QLabel *>(name)->setText(QStringLiteral("дозатор 1"));
    doser.findChild<QLabel *>(QStringLiteral("weight_label_1"))->setText(QStringLiteral("кг"));
    // QSignalSpy is a QObject and cannot be copied, so each spy is held in the list through a
    // shared pointer.
    QList<QSharedPointer<QSignalSpy>> spies;
    for (ComboBoxEmbedded *c : doser.findChildren<ComboBoxEmbedded *>()) {
        c->setCurrentIndex(1);
        // Each spy is created after setCurrentIndex(1), so any emission caused by that change is
        // not counted; only emissions during retranslateUi are.
        spies.append(QSharedPointer<QSignalSpy>::create(c, &ComboBoxEmbedded::textEntered));
    }

    // The single retranslation is the step under test; everything below checks its effects.
    texts.retranslateUi(&doser);

    for (const LineEditEmbedded *e : edits)
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    for (const QString &name : emptied)
        QVERIFY2(doser.findChild<QLabel *>(name)->text().isEmpty(), qPrintable(name));
    QCOMPARE(doser.findChild<QLabel *>(QStringLiteral("weight_label_1"))->text(), QStringLiteral("г"));
    // Refilled lists show their first item and send nothing to the controller.
    for (const ComboBoxEmbedded *c : doser.findChildren<ComboBoxEmbedded *>())
        QCOMPARE(c->currentIndex(), 0);
    // A count of zero is required on each spy, which covers all 16 combos of the form.
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    // The form leaves the host widget's window title empty.
    QVERIFY(doser.windowTitle().isEmpty());
}

// Renders each page of a fresh form into a PNG beside the test binary. As the last slot, it
// changes the application style only after every other check has run.
void TestDoserForm::renderPages()
{
    // The application owns the style, and every widget of the panel takes it, as at start-up.
    QStyle *plastique = QStyleFactory::create(QStringLiteral("Plastique"));
    // QStyleFactory returns null for an unknown style key, which fails here with a message before
    // setStyle is reached.
    QVERIFY2(plastique, "the Plastique style plugin is missing");
    // QApplication takes ownership of the style passed in.
    QApplication::setStyle(plastique);
    QWidget window;
    // The doser sits inside a larger window and grab renders the whole window, so each image shows
    // the panel within a 1024 by 600 frame.
    window.resize(1024, 600);
    QWidget doser(&window);
    Ui::K730UiClass pagesForm;
    pagesForm.setupUi(&doser);
    // 545 is lower than the form's designed height of 586 checked in geometry, so anything below y
    // 545, such as the tab bar checked at the end, falls outside the panel.
    doser.resize(751, 545);
    // Pages are written to a doser-pages folder beside the executable. mkpath also returns true
    // when the folder already exists, so a rerun overwrites the files.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/doser-pages");
    QVERIFY(QDir().mkpath(dir));
    for (int i = 0; i < pagesForm.tabWidget->count(); ++i) {
        pagesForm.tabWidget->setCurrentIndex(i);
        const QString file = dir
                             + QStringLiteral("/page%1-%2.png")
                                   .arg(i)
                                   .arg(pagesForm.tabWidget->widget(i)->objectName());
        // Files are named page<index>-<object name>.png, for example page5-tab.png for the blind
        // page. save returns false when the file cannot be written.
        QVERIFY2(window.grab().save(file), qPrintable(file));
    }
    // The tab bar lies below the panel's visible height: pages change only by the buttons.
    QVERIFY(pagesForm.tabWidget->tabBar()->mapTo(&doser, QPoint(0, 0)).y() >= doser.height());
}

QTEST_MAIN(TestDoserForm)
#include "tst_doserform.moc"
