/*
 * Checks the main window's form on one shown `Line` window that `initTestCase` builds and all
 * tests share. Each widget's role is an integer in its accessible name, and `roles`/`noOtherRoles`
 * check those roles together. Most checks are data-driven: a `_data` table names widgets, and the
 * matching slot looks each one up by object name. Because the window is shared, state a test
 * changes carries into later tests, such as the access level set by `pageButtons`.
 * `captionsFit_data` reads the live window, so it depends on `initTestCase` having built it first.
 */
#include "line.h"

#include "appearance.h"
#include "comboboxembedded.h"
#include "doserrecords.h"
#include "lineeditembedded.h"
#include "pushbuttonembedded.h"
#include "tabshowbuttonembedded.h"
#include "testprefix.h"
#include "usersimple.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

// The main window's form: every doser widget by its role, the page buttons, the
// entries and the pictures, on real widgets offscreen, with the program's own fonts.
class TestLineForm : public QObject
{
    Q_OBJECT

private:
    // Must be valid before the window is built; `initTestCase` checks this before anything else.
    TestPrefix prefix; // the access level button reads the data prefix
    // Created in `initTestCase` and deleted in `cleanupTestCase`; every data function and test
    // reads this one instance.
    Line *window = nullptr;

    // `findChild` searches all descendants by object name and returns null when no widget has that
    // name.
    QWidget *child(const QString &name) const { return window->findChild<QWidget *>(name); }
    // The page (or the window, for the top bar) that holds the widget.
    QString pageOf(QWidget *widget) const
    {
        // Walks from the widget itself up through its parents, and the first name ending in "_tab"
        // wins; a button inside `main_tab` gives "main_tab".
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (w->objectName().endsWith(QLatin1String("_tab")))
                return w->objectName();
        }
        // Widgets outside any page, such as the top bar, give an empty string.
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        // Fonts and styling are set before construction, so widgets measure text with the panel's
        // fonts, which `captionsFit` relies on.
        setUpPanelAppearance();
        window = new Line;
        window->show();
        // Waiting for exposure lets layouts settle before sizes and positions are compared.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Deleting the window also deletes every child widget.
    void cleanupTestCase() { delete window; }

    void window_()
    {
        QCOMPARE(window->size(), QSize(1024, 600));
        QCOMPARE(window->windowTitle(), QStringLiteral("Линия"));
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("lineTabWidget"));
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->currentIndex(), 0);
        // The tab widget is 30 px wider than the 1024 px window, so the loop below checks that no
        // form widget reaches past the window's right edge.
        QCOMPARE(tabs->size(), QSize(1054, 600));
        // The tab bar lies below the window, so pages change only through the buttons.
        QVERIFY(tabs->tabBar()->mapTo(window, QPoint(0, 0)).y() >= window->height());
        for (int i = 0; i < tabs->count(); ++i) {
            // Expected page names by tab index.
            const QString page = QStringList{QStringLiteral("main_tab"), QStringLiteral("doser_tab"),
                                             QStringLiteral("line_tab")}[i];
            QCOMPARE(tabs->widget(i)->objectName(), page);
            // The form's own widgets, not the parts Qt builds inside them.
            const QRegularExpression formName(QStringLiteral("^(?!qt_)\\w+$"));
            // The regex skips names starting with "qt_" as well as unnamed widgets. Mapping
            // (width, 0) gives the widget's right edge in window coordinates; a widget at x=900
            // that is 150 px wide reaches 1050 and fails.
            for (QWidget *w : tabs->widget(i)->findChildren<QWidget *>(formName))
                QVERIFY2(w->mapTo(window, QPoint(w->width(), 0)).x() <= 1024, qPrintable(w->objectName()));
        }
    }

    void roles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("page");
        // Each row's tag is the widget name, so a failure reports which widget it was.
        const auto row = [](const char *name, int role, const char *className, const char *page) {
            QTest::newRow(name) << QString::fromLatin1(name) << role << QString::fromLatin1(className)
                                << QString::fromLatin1(page);
        };
        row("doserGroupBox_1", 1, "QGroupBox", "main_tab");
        // All seven unit labels share role 2, which `noOtherRoles` counts.
        for (const char *unit : {"weightlabel_6", "weightlabel_7", "weightlabel_8", "weightlabel_9",
                                 "weightlabel_12", "weightlabel_13", "weightlabel_14"})
            row(unit, 2, "QLabel", "main_tab");
        row("weightInHopperLineEdit", 3, "LineEditEmbedded", "main_tab");
        row("doseWeightLineEdit", 4, "LineEditEmbedded", "main_tab");
        row("error_1", 5, "QLabel", "main_tab");
        row("work_1", 6, "QLabel", "main_tab");
        // The only role widget here on `line_tab` that leads to another page; `showLineTab` sits
        // on `main_tab`.
        row("showDoserTab", 7, "TabShowButtonEmbedded", "line_tab");
        row("startWork_1", 8, "PushButtonEmbedded", "main_tab");
        row("stopWork_1", 9, "PushButtonEmbedded", "main_tab");
        row("resetShiftResult_1", 10, "PushButtonEmbedded", "main_tab");
        row("productivityLineEdit", 11, "LineEditEmbedded", "main_tab");
        row("uploadPeriodLineEdit", 12, "LineEditEmbedded", "main_tab");
        row("uploadedWeightInShift", 13, "LineEditEmbedded", "main_tab");
        row("uploadedCountInShift", 14, "LineEditEmbedded", "main_tab");
        row("weightlabel_11", 15, "QLabel", "main_tab");
        row("weightInHopperLineEdit_2", 16, "LineEditEmbedded", "main_tab");
        row("uploadedWeightInShift_2", 17, "LineEditEmbedded", "main_tab");
        row("showLineTab", 18, "TabShowButtonEmbedded", "main_tab");
        row("doseFaultLineEdit", 19, "LineEditEmbedded", "main_tab");
        row("downloadDoseTempLineEdit", 20, "LineEditEmbedded", "line_tab");
        row("uploadDoseTimeLineEdit", 21, "LineEditEmbedded", "line_tab");
        row("productivityControlMode", 22, "ComboBoxEmbedded", "line_tab");
        row("workAlgorithmLabel", 23, "QLabel", "line_tab");
        row("setDoserAlgorithm", 24, "PushButtonEmbedded", "line_tab");
        row("doserMode", 25, "ComboBoxEmbedded", "line_tab");
    }
    void roles()
    {
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, className);
        QFETCH(QString, page);
        QWidget *widget = child(name);
        QVERIFY(widget);
        // `toInt` gives 0 for empty or non-numeric text, so a widget without a role fails against
        // any row, since every row's role is at least 1.
        QCOMPARE(widget->accessibleName().toInt(), role);
        QCOMPARE(widget->accessibleDescription().toInt(), 1);
        // `inherits` matches by meta-object class name, so subclasses of the named class pass too.
        QVERIFY(widget->inherits(className.toLatin1().constData()));
        QCOMPARE(pageOf(widget), page);
        // Role widgets must also refuse focus, independently of `noKeyboardFocus`.
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    }

    // A touch panel without a keyboard: no button, entry, list or view of the form takes
    // the keyboard focus, the access level button included.
    void noKeyboardFocus()
    {
        const QRegularExpression formName(QStringLiteral("^(?!qt_)\\w+$"));
        int checked = 0;
        for (QWidget *widget : window->findChildren<QWidget *>(formName)) {
            // Only these four kinds are counted; labels and group boxes are skipped.
            if (!qobject_cast<QPushButton *>(widget) && !qobject_cast<QLineEdit *>(widget) &&
                !qobject_cast<QComboBox *>(widget) && !qobject_cast<QTextBrowser *>(widget))
                continue;
            QVERIFY2(widget->focusPolicy() == Qt::NoFocus, qPrintable(widget->objectName()));
            ++checked;
        }
        // Adding or removing any such widget changes the count and fails the test, even if its
        // focus policy is correct.
        QCOMPARE(checked, 29); // 14 buttons (two on the top bar), 11 entries, 2 lists, 2 views
    }

    // Every caption and unit shows its last character: with the panel's font, each text a
    // label of the form shows, the unit labels' every unit included, fits the label's width.
    void captionsFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QRegularExpression formName(QStringLiteral("^(?!qt_)\\w+$"));
        // Runs on the window built in `initTestCase`, which runs before any data function.
        for (QLabel *label : window->findChildren<QLabel *>(formName)) {
            QStringList texts{label->text()};
            // Unit labels are tried with every text `unitsText` gives for 0 to 2, not only the one
            // currently shown.
            if (label->accessibleName().toInt() == 2) {
                for (int unit = 0; unit < 3; ++unit)
                    texts << unitsText(unit);
            } else if (label->accessibleName().toInt() == 23) {
                // The algorithm label is tried with all four texts that `workAlgorithmText` gives.
                for (int algorithm = 0; algorithm < 4; ++algorithm)
                    texts << workAlgorithmText(algorithm);
            }
            for (const QString &text : qAsConst(texts)) {
                // Empty texts have nothing to fit and would only add empty rows; each row's tag is
                // "name: text".
                if (!text.isEmpty())
                    QTest::addRow("%s: %s", qPrintable(label->objectName()), qPrintable(text))
                        << label->objectName() << text;
            }
        }
    }
    void captionsFit()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        auto *label = window->findChild<QLabel *>(name);
        QVERIFY(label);
        // With word wrap the text would break rather than clip, so the single-line arithmetic
        // below would not apply.
        QVERIFY(!label->wordWrap());
        const QFontMetrics metrics(label->font());
        // `contentsRect` excludes the frame and margins, so it is the space actually left for
        // text.
        const QRect room = label->contentsRect();
        // Where the label sets the text, and how far the ink of its last glyph reaches.
        const QRect set = metrics.boundingRect(room, int(label->alignment()), text);
        // The rect-less `boundingRect` gives the ink extent from the text origin; shifting it to
        // `set.left()` places it where the alignment put the text.
        const QRect ink = metrics.boundingRect(text).translated(set.left(), 0);
        const QString widths = QStringLiteral("%1 px of text, %2 px of ink in %3 px (%4)")
                                   .arg(set.width())
                                   .arg(ink.width())
                                   .arg(room.width())
                                   .arg(label->font().family());
        // If the text is wider than the room, `set` spills past it; centred text 120 px wide in a
        // 100 px room starts at -10 and fails.
        QVERIFY2(set.left() >= room.left() && set.right() <= room.right(), qPrintable(widths));
        // Ink can reach past the advance width, for example through overhang, so a text whose
        // advance fits can still clip its last glyph.
        QVERIFY2(ink.right() <= room.right(), qPrintable(widths));
    }

    // Exactly the widgets of the role table carry a role: 31 of them, role 2 on seven.
    void noOtherRoles()
    {
        int count = 0;
        // With no name filter, this includes widgets Qt builds internally, so any of them with a
        // numeric accessible name would also count.
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->accessibleName().toInt() > 0)
                ++count;
        }
        // 31 is the role table: the group box, the seven unit labels, and one widget for each role
        // from 3 to 25.
        QCOMPARE(count, 31);
        // A unit-style label that must stay without a role.
        QCOMPARE(child(QStringLiteral("weightlabel_10"))->accessibleName(), QString());
    }

    void entries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description"); // empty for display-only fields
        // Row tags are the entries' role numbers from the role table.
        QTest::newRow("3") << QStringLiteral("weightInHopperLineEdit") << QString();
        QTest::newRow("4") << QStringLiteral("doseWeightLineEdit") << QStringLiteral("Масса дозы");
        QTest::newRow("11") << QStringLiteral("productivityLineEdit") << QStringLiteral("Производительность");
        QTest::newRow("12") << QStringLiteral("uploadPeriodLineEdit") << QStringLiteral("Период разгрузки");
        QTest::newRow("13") << QStringLiteral("uploadedWeightInShift") << QString();
        QTest::newRow("14") << QStringLiteral("uploadedCountInShift") << QString();
        QTest::newRow("16") << QStringLiteral("weightInHopperLineEdit_2") << QString();
        QTest::newRow("17") << QStringLiteral("uploadedWeightInShift_2") << QString();
        QTest::newRow("19") << QStringLiteral("doseFaultLineEdit") << QStringLiteral("Точность");
        QTest::newRow("20") << QStringLiteral("downloadDoseTempLineEdit")
                            << QStringLiteral("Темп набора дозы вибропитателем (1 - 16)");
        QTest::newRow("21") << QStringLiteral("uploadDoseTimeLineEdit") << QStringLiteral("Время разгрузки дозы, сек");
    }
    void entries()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        auto *edit = window->findChild<LineEditEmbedded *>(name);
        QVERIFY(edit);
        QCOMPARE(edit->protocol(), Command_Types::NONE_PROTOCOL);
        QCOMPARE(edit->description(), description);
        // The description decides the rest: an entry with a description gets the numeric keyboard
        // and is editable, while one without has no keyboard and is read-only.
        QCOMPARE(edit->keyboardType(), description.isEmpty() ? Keyboard::None : Keyboard::NumericKeyboard);
        QCOMPARE(edit->readOnlyMode(), description.isEmpty());
        // No values have been written to the form, so every entry starts empty.
        QCOMPARE(edit->text(), QString());
    }

    void pageButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("from");
        // The `from` page always differs from the target, so a click that changes nothing fails;
        // for example, `showLineTab` goes from page 0 to page 2.
        QTest::newRow("showLineTab") << QStringLiteral("showLineTab") << 2 << 0;
        QTest::newRow("showDoserTab") << QStringLiteral("showDoserTab") << 1 << 2;
        QTest::newRow("showMainTab_2") << QStringLiteral("showMainTab_2") << 0 << 1;
        QTest::newRow("showMainTab_1") << QStringLiteral("showMainTab_1") << 0 << 2;
    }
    // Each button shows its page when released.
    void pageButtons()
    {
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(int, from);
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("lineTabWidget"));
        // The access level is global and stays set for the tests that follow.
        UserSimple::SetAccessLevel(AccessLevel::ACCESS_TECHNOLOGIST); // the doser's panel needs 0 to 2
        tabs->setCurrentIndex(from);
        auto *button = window->findChild<TabShowButtonEmbedded *>(name);
        QVERIFY(button);
        // `tabNumber` is unsigned, hence the cast of the expected page.
        QCOMPARE(button->tabNumber(), uint(page));
        // `mouseClick` sends both press and release, and the page changes on release.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(tabs->currentIndex(), page);
        // Returns to page 0 so that later rows and tests start on the main page.
        tabs->setCurrentIndex(0);
    }

    void choices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("doserMode") << QStringLiteral("doserMode")
                                   << QStringList{QStringLiteral("режим измерения"), QStringLiteral("постоянный период"),
                                                  QStringLiteral("заданная производительность")};
        QTest::newRow("productivityControlMode")
            << QStringLiteral("productivityControlMode")
            << QStringList{QStringLiteral("без ошибки подачи"), QStringLiteral("запаздывание на 4 цикла - останов"),
                           QStringLiteral("запаздывание на 2 цикла - останов")};
    }
    void choices()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        auto *box = window->findChild<ComboBoxEmbedded *>(name);
        QVERIFY(box);
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        QCOMPARE(texts, items);
        // No item is chosen at start.
        QCOMPARE(box->currentIndex(), -1);
    }

    // Every picture of the form is compiled in and drawn.
    void pictures()
    {
        for (QLabel *indicator : {window->findChild<QLabel *>(QStringLiteral("error_1")),
                                  window->findChild<QLabel *>(QStringLiteral("work_1"))})
            QVERIFY(!indicator->pixmap(Qt::ReturnByValue).isNull());
        for (const char *name : {"jadriLabel", "downDescrButton", "upDescrButton", "reportsButton", "startWork_1",
                                 "stopWork_1", "resetShiftResult_1", "showLineTab", "showMainTab_2",
                                 "showMainTab_1", "showDoserTab", "setDoserAlgorithm", "accessLevel"}) {
            auto *button = window->findChild<QPushButton *>(QLatin1String(name));
            // A missing button is caught before its icon is read, and the failure message carries
            // the name.
            QVERIFY2(button && !button->icon().isNull(), name);
        }
    }

    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("jadriLabel") << QStringLiteral("jadriLabel") << QStringLiteral("v 1.44");
        QTest::newRow("clearErrorsButton") << QStringLiteral("clearErrorsButton") << QStringLiteral("обновить");
        QTest::newRow("reportsButton") << QStringLiteral("reportsButton") << QStringLiteral("отчеты");
        QTest::newRow("startWork_1") << QStringLiteral("startWork_1") << QStringLiteral("пуск");
        // The comparison is exact, so the line break inside this text must match.
        QTest::newRow("stopWork_1") << QStringLiteral("stopWork_1") << QStringLiteral("останов /\nсброс ошибки");
        QTest::newRow("setDoserAlgorithm") << QStringLiteral("setDoserAlgorithm")
                                           << QStringLiteral("установить способ дозирования - \"проходные весы\"");
    }
    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        auto *button = window->findChild<QPushButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
    }
};

// Creates the application object and runs the private slots in order, each test after its data
// function.
QTEST_MAIN(TestLineForm)
#include "tst_lineform.moc"
