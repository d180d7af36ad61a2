/*
 * A Qt Test suite for the kit's widgets: the help button and its window, the tab-show button, the
 * clock label and the blinking notice label. Each slot with a _data partner runs once per row it
 * adds. The clock tests put a shell script at the host path that the prefix maps the Windows
 * settings program to, then poll for the arguments file it leaves. That file shows whether, and
 * how, the clock started the program.
 */
#include "drivemap.h"
#include "helpbutton.h"
#include "jadrilabel.h"
#include "tabshowbuttonembedded.h"
#include "testprefix.h"
#include "timelabel.h"

#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

// The help button and window, the tab-show button, the clock and the notice label.
class KitWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void helpWindowShowsItsText_data();
    void helpWindowShowsItsText();
    void tabShowButtonSwitchesNamedTab_data();
    void tabShowButtonSwitchesNamedTab();
    // Qt Test runs the slots in the order they are declared, so the click test runs before the
    // level test has installed the script.
    void clockShowsTime();
    void clockClickStartsSettingsProgram();
    void clockOpensSettingsForLevelsZeroAndOne_data();
    void clockOpensSettingsForLevelsZeroAndOne();
    void noticeLabelBlinks_data();
    void noticeLabelBlinks();

private:
    // One prefix for the whole run: started programs may still read their script
    // when a test function ends.
    TestPrefix prefix;
};

void KitWidgetsTest::helpWindowShowsItsText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::newRow("text") << QStringLiteral("<b>Точность</b> дозирования, %") << QStringLiteral("Точность дозирования, %");
    // A null help text must come out as an empty text edit, not as stale or placeholder text.
    QTest::newRow("never set") << QString() << QString();
}

void KitWidgetsTest::helpWindowShowsItsText()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QWidget form;
    auto *button = new HelpButton(&form);
    // The text goes in through the property system, as a form would set it, so the property must
    // accept a QString.
    button->setProperty("helpText", html);
    form.show();
    // The window exists before any click and stays hidden until the button is pressed.
    MyHelp *help = button->helpWindow();
    QVERIFY(help->isHidden());

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(help->isVisible());
    QVERIFY(help->isModal());
    QVERIFY(help->isWindow());
    QCOMPARE(help->size(), QSize(550, 550));
    // The plain-text comparison drops the bold tag, which shows that the window renders the HTML
    // rather than printing it.
    QCOMPARE(help->helpText->toPlainText(), plain);

    // The same window object is used after closing, so the close button only hides it.
    QTest::mouseClick(help->closeBtn, Qt::LeftButton);
    QVERIFY(help->isHidden());
}

void KitWidgetsTest::tabShowButtonSwitchesNamedTab_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("page");
    QTest::addColumn<bool>("nameBeforeTabs");
    QTest::addColumn<int>("current");
    QTest::newRow("named tab") << QStringLiteral("pages") << 2u << false << 2;
    // The name is set while no widget called pages exists yet, so the button must find the tab
    // widget at click time rather than when the name is set.
    QTest::newRow("tab made after the name") << QStringLiteral("pages") << 1u << true << 1;
    // With three tabs the valid indexes are 0 to 2. An expected current index of 0 means the click
    // left the first tab in place.
    QTest::newRow("page out of range") << QStringLiteral("pages") << 3u << false << 0;
    QTest::newRow("empty name") << QString() << 2u << false << 0;
    QTest::newRow("unknown name") << QStringLiteral("other") << 2u << false << 0;
}

void KitWidgetsTest::tabShowButtonSwitchesNamedTab()
{
    QFETCH(QString, name);
    QFETCH(uint, page);
    QFETCH(bool, nameBeforeTabs);
    QFETCH(int, current);
    QWidget window;
    auto *button = new TabShowButtonEmbedded(&window);
    if (nameBeforeTabs)
        button->setProperty("tabWidgetObjectName", name);
    auto *tabs = new QTabWidget(&window);
    tabs->setObjectName(QStringLiteral("pages"));
    for (const char *title : {"Работа", "Конфигурация", "Калибровка"})
        tabs->addTab(new QWidget, QString::fromUtf8(title));
    if (!nameBeforeTabs)
        button->setProperty("tabWidgetObjectName", name);
    // The column is uint because QFETCH needs the exact type the row was stored with.
    button->setProperty("tabNumber", page);
    window.show();

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), current);
}

void KitWidgetsTest::clockShowsTime()
{
    QWidget window;
    auto *first = new TimeLabel(&window);
    auto *second = new TimeLabel(&window);
    // Before the shared timer's first tick, a new label has no text.
    QVERIFY(first->text().isEmpty());
    // Both labels follow the one shared timer.
    const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    // QTRY_VERIFY keeps processing events until both labels match or its default timeout runs out.
    // The pattern accepts a 24-hour HH:MM from 00:00 to 23:59.
    QTRY_VERIFY(time.match(first->text()).hasMatch() && time.match(second->text()).hasMatch());
}

namespace {

// Places a stand-in for the date and time applet at its Windows path in the test's
// prefix: a script that writes its arguments beside itself, aside first so that the
// file appears complete. Returns the path of that file.
QString installSettingsProgram()
{
    platform::ensureSystemDrive();
    if (!platform::makePath(QStringLiteral("C:\\WINDOWS\\system32")))
        return QString();
    const QString program = platform::mapPath(QStringLiteral("C:\\WINDOWS\\system32\\rundll32.exe"));
    QFile script(program);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write("#!/bin/sh\necho \"$@\" > \"$0.$$\" && mv \"$0.$$\" \"$0.args\"\n");
    script.close();
    // Without the owner's execute bit, the shebang line could not run the file as a program.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    return program + QStringLiteral(".args");
}

} // namespace

void KitWidgetsTest::clockOpensSettingsForLevelsZeroAndOne_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<int>("level"); // -1: no level applied yet
    QTest::addColumn<bool>("opens");
    // A clock that has never been given a level refuses, even though it is restricted by default.
    QTest::newRow("before any login") << true << -1 << false;
    for (int level = 0; level <= 4; ++level)
        QTest::addRow("restricted, level %d", level) << true << level << (level <= 1);
    // With the restriction lifted, a level that would be refused (3) opens the settings.
    QTest::newRow("unrestricted, level 3") << false << 3 << true;
}

void KitWidgetsTest::clockOpensSettingsForLevelsZeroAndOne()
{
    QFETCH(bool, restricted);
    QFETCH(int, level);
    QFETCH(bool, opens);
    const QString argsFile = installSettingsProgram();
    QVERIFY(!argsFile.isEmpty());
    // The prefix lasts for the whole run, so a file left by an earlier row would make the
    // existence check pass falsely.
    QFile::remove(argsFile);
    QWidget window;
    auto *clock = new TimeLabel(&window);
    if (!restricted)
        clock->accessRestricted = false;
    if (level >= 0)
        clock->setAccessLevel(level);
    // The result reports whether the program could be started, not whether it finished.
    QCOMPARE(clock->openDateTimeSettings(), opens);
    if (opens) // let the program finish before the prefix goes
        QTRY_VERIFY(QFile::exists(argsFile));
}

void KitWidgetsTest::clockClickStartsSettingsProgram()
{
    const QString program = platform::mapPath(QStringLiteral("C:\\WINDOWS\\system32\\rundll32.exe"));
    // Removing the program guarantees the failing start below, whatever an earlier run left in the
    // prefix.
    if (!program.isEmpty())
        QFile::remove(program);
    QWidget window;
    auto *clock = new TimeLabel(&window);
    clock->setAccessLevel(0);
    window.show();
    // Without the program, as on a machine that lacks it, the start fails.
    QVERIFY(!clock->openDateTimeSettings());

    const QString argsFile = installSettingsProgram();
    QVERIFY(!argsFile.isEmpty());
    QFile::remove(argsFile);
    // Only the file written after both clicks is checked.
    QTest::mouseClick(clock, Qt::RightButton);
    QTest::mouseClick(clock, Qt::LeftButton);
    // Started detached: the click returns at once, the program runs on its own.
    QTRY_VERIFY(QFile::exists(argsFile));
    QFile args(argsFile);
    QVERIFY(args.open(QIODevice::ReadOnly));
    // echo joins its arguments with single spaces and adds a newline, so this compares the whole
    // argument list the clock passed.
    QCOMPARE(args.readAll(), QByteArray("shell32.dll,Control_RunDLL timedate.cpl, ,0\n"));
}

void KitWidgetsTest::noticeLabelBlinks_data()
{
    QTest::addColumn<int>("colorIndex");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << 0 << QColor(212, 54, 56);
    QTest::newRow("orange") << 1 << QColor(232, 76, 0);
    QTest::newRow("green") << 2 << QColor(25, 140, 25);
    // Any index outside 0 to 2 blinks in black.
    QTest::newRow("other stays black") << 7 << QColor(Qt::black);
}

void KitWidgetsTest::noticeLabelBlinks()
{
    QFETCH(int, colorIndex);
    QFETCH(QColor, color);
    JadriLabel label(nullptr);
    const auto textColor = [&label] { return label.palette().color(QPalette::WindowText); };
    // Calling the slot by name makes each call exactly one toggle, with no waiting on the label's
    // timer.
    const auto blink = [&label] { QMetaObject::invokeMethod(&label, "blinkingSlot"); };
    label.startBlinking(colorIndex);
    // The first toggle shows the colour, the next black, and so on alternately.
    blink();
    QCOMPARE(textColor(), color);
    blink();
    QCOMPARE(textColor(), QColor(Qt::black));
    blink();
    QCOMPARE(textColor(), color);

    // A steady colour uses the same indexes, so 2 gives the green of the blink table.
    label.showSteadyColor(2);
    QCOMPARE(textColor(), QColor(25, 140, 25));
    label.stopBlinking();
    QCOMPARE(textColor(), QColor(Qt::black));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(KitWidgetsTest)
#include "tst_kitwidgets.moc"
