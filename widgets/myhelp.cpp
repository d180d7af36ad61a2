/*
 * Builds the help dialog's fixed layout once: a read-only text view above a close button, neither
 * taking focus; showHelpText then replaces the view's HTML and shows the window. The close button
 * only hides the dialog and WA_DeleteOnClose is off, so the same instance serves every help text
 * shown later.
 */
#include "myhelp.h"

#include "resources.h"
#include "touchstyle.h"

#include <QPushButton>
#include <QTextEdit>

MyHelp::MyHelp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::CustomizeWindowHint)
{
    lineResources::init();
    setObjectName(QStringLiteral("helpForm"));
    setFixedSize(550, 550);
    setWindowIcon(QIcon(QStringLiteral(":/misc/jadri.png")));

    helpText = new QTextEdit(this);
    helpText->setObjectName(QStringLiteral("helpText"));
    // The view fills 548 x 491 pixels inside a one-pixel border; the button takes the strip from y
    // 498 to 548.
    helpText->setGeometry(1, 1, 548, 491);
    QFont textFont = helpText->font();
    textFont.setPointSize(14);
    helpText->setFont(textFont);
    helpText->setFocusPolicy(Qt::NoFocus);
    helpText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    helpText->setReadOnly(true);
    helpText->setStyleSheet(touchScrollBarStyleSheet());

    closeBtn = new QPushButton(this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setGeometry(1, 498, 548, 51);
    closeBtn->setFocusPolicy(Qt::NoFocus);
    closeBtn->setIcon(QIcon(QStringLiteral(":/misc/stop_3.png")));
    closeBtn->setIconSize(QSize(32, 32));
    connect(closeBtn, &QPushButton::released, this, &QWidget::hide);

    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral(" "));
}

void MyHelp::showHelpText(QString str)
{
    helpText->clear();
    helpText->setHtml(str);
    show();
}
