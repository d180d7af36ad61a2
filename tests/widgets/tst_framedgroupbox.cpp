#include "framedgroupbox.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <memory>

namespace {

// A style that counts its group box drawings; with `fillInside`, it also paints the
// inside of every group box, as some styles do.
class CountingStyle : public QProxyStyle
{
public:
    CountingStyle(QStyle *base, bool fillInside) : QProxyStyle(base), fillInside(fillInside) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control == CC_GroupBox) {
            ++groupBoxDrawings;
            if (fillInside)
                painter->fillRect(option->rect.adjusted(4, 4, -4, -4), QColor(0, 0, 255, 40));
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    mutable int groupBoxDrawings = 0;

private:
    const bool fillInside;
};

// A window of the panel's kind: a titled group box holding a value field and its
// caption, the box either a plain QGroupBox or a FramedGroupBox.
struct Panel
{
    Panel(QStyle *style, bool framed)
    {
        window.setStyle(style);
        window.setFixedSize(420, 220);
        box = framed ? new FramedGroupBox(&window) : new QGroupBox(&window);
        box->setStyle(style);
        box->setGeometry(10, 10, 400, 200);
        box->setTitle(QStringLiteral("набор веса (режим измерения)"));
        box->setAlignment(Qt::AlignHCenter);
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        caption = new QLabel(QStringLiteral("в ковше, кг"), box);
        caption->setStyle(style);
        caption->setGeometry(20, 60, 150, 40);
        field = new QLineEdit(box);
        field->setStyle(style);
        field->setGeometry(200, 60, 150, 40);
        field->setAlignment(Qt::AlignCenter);
        field->setText(QStringLiteral("0.000"));
        window.show();
    }

    // What the screen shows of the window: the backing store, as the repaints left it.
    QImage screen() const { return window.screen()->grabWindow(window.winId()).toImage(); }

    QWidget window;
    QGroupBox *box = nullptr;
    QLabel *caption = nullptr;
    QLineEdit *field = nullptr;
};

QStyle *panelStyle()
{
    return QStyleFactory::create(QStringLiteral("Plastique"));
}

// Waits until the window's pending repaints are done.
void settle()
{
    QTest::qWait(20);
}

} // namespace

// The group box that skips repainting the inside it leaves to its children.
class FramedGroupBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyInsideIsNotDrawn_data();
    void emptyInsideIsNotDrawn();
    void fieldChangesLookAsInAPlainBox_data();
    void fieldChangesLookAsInAPlainBox();
    void fieldChangesSkipTheBoxOnly();
    void styleDrawingInsideIsNeverSkipped();
};

void FramedGroupBoxTest::initTestCase()
{
    // A blinking text cursor would put the clock into the screens compared: it stays on.
    QApplication::setCursorFlashTime(0);
}

void FramedGroupBoxTest::emptyInsideIsNotDrawn_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("flat");
    for (const char *style : {"Plastique", "Fusion", "Windows"}) {
        QTest::addRow("%s, titled", style) << QString::fromLatin1(style) << QStringLiteral("информация") << false;
        QTest::addRow("%s, untitled", style) << QString::fromLatin1(style) << QString() << false;
        QTest::addRow("%s, flat", style) << QString::fromLatin1(style) << QStringLiteral("информация") << true;
    }
}

void FramedGroupBoxTest::emptyInsideIsNotDrawn()
{
    QFETCH(QString, styleName);
    QFETCH(QString, title);
    QFETCH(bool, flat);
    std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    if (!style)
        QSKIP("style not installed");
    FramedGroupBox box;
    box.setStyle(style.get());
    box.setTitle(title);
    box.setFlat(flat);
    box.resize(300, 160);

    const QRect inside = box.emptyInside();
    QImage drawn(box.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    box.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());

    int drawnInside = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            drawnInside += qAlpha(drawn.pixel(x, y)) != 0;
    }
    QCOMPARE(drawnInside, 0);
    if (styleName == QLatin1String("Plastique")) {
        // The panel's style draws a frame and a title, nothing inside.
        QVERIFY(!inside.isEmpty());
        QVERIFY(inside.contains(QRect(20, 40, 260, 100)));
    }
}

void FramedGroupBoxTest::fieldChangesLookAsInAPlainBox_data()
{
    QTest::addColumn<bool>("fillInside");
    QTest::newRow("frame and title only") << false;
    QTest::newRow("style fills the inside") << true;
}

void FramedGroupBoxTest::fieldChangesLookAsInAPlainBox()
{
    QFETCH(bool, fillInside);
    QStyle *base = panelStyle();
    if (!base)
        QSKIP("Plastique style not installed");
    CountingStyle style(base, fillInside);

    // The screens after the same changes, with a plain box and with a framed one, one
    // window at a time (the active window is drawn in other colours). Values come and
    // go as a weight does while the doser fills and unloads; then the title and the
    // caption change, which the box must draw; last, the window is painted afresh.
    const auto screens = [&style](bool framed) {
        Panel panel(&style, framed);
        QList<QImage> shown;
        if (!QTest::qWaitForWindowExposed(&panel.window))
            return shown;
        settle();
        for (int i = 0; i < 30; ++i) {
            panel.field->setText(QString::number(i * 0.137, 'f', 3));
            settle();
        }
        shown << panel.screen();
        panel.box->setTitle(QStringLiteral("проходные весы (постоянный период)"));
        panel.caption->setText(QStringLiteral("за смену, кг"));
        settle();
        shown << panel.screen();
        panel.window.repaint();
        settle();
        shown << panel.screen();
        return shown;
    };
    const QList<QImage> plain = screens(false);
    const QList<QImage> framed = screens(true);
    QCOMPARE(plain.size(), 3);
    QCOMPARE(framed.size(), 3);
    QCOMPARE(framed.at(0), plain.at(0));
    QCOMPARE(framed.at(1), plain.at(1));
    QCOMPARE(framed.at(1), framed.at(2));
}

void FramedGroupBoxTest::fieldChangesSkipTheBoxOnly()
{
    QStyle *base = panelStyle();
    if (!base)
        QSKIP("Plastique style not installed");
    CountingStyle style(base, false);
    Panel framed(&style, true);
    QVERIFY(QTest::qWaitForWindowExposed(&framed.window));
    settle();

    style.groupBoxDrawings = 0;
    for (int i = 0; i < 5; ++i) {
        framed.field->setText(QString::number(i));
        settle();
        QCOMPARE(framed.field->text(), QString::number(i));
    }
    QCOMPARE(style.groupBoxDrawings, 0);

    // A new title is drawn.
    framed.box->setTitle(QStringLiteral("другой заголовок"));
    settle();
    QVERIFY(style.groupBoxDrawings > 0);
}

void FramedGroupBoxTest::styleDrawingInsideIsNeverSkipped()
{
    QStyle *base = panelStyle();
    if (!base)
        QSKIP("Plastique style not installed");
    CountingStyle style(base, true);
    Panel framed(&style, true);
    QVERIFY(QTest::qWaitForWindowExposed(&framed.window));
    settle();

    QVERIFY(static_cast<FramedGroupBox *>(framed.box)->emptyInside().isEmpty());
    style.groupBoxDrawings = 0;
    framed.field->setText(QStringLiteral("1.000"));
    settle();
    QVERIFY(style.groupBoxDrawings > 0);
}

QTEST_MAIN(FramedGroupBoxTest)
#include "tst_framedgroupbox.moc"
