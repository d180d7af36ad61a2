#include "tabshowbuttonembedded.h"

#include <QApplication>

TabShowButtonEmbedded::TabShowButtonEmbedded(QWidget *parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::released, this, &TabShowButtonEmbedded::TabShow);
}

void TabShowButtonEmbedded::setTabWidgetObjectName(const QString &name)
{
    targetName = name;
    targetTabWidget = findTabWidget(name);
}

void TabShowButtonEmbedded::TabShow()
{
    if (!targetTabWidget)
        targetTabWidget = findTabWidget(targetName);
    if (!targetTabWidget || page >= uint(targetTabWidget->count()))
        return;
    targetTabWidget->setCurrentIndex(int(page));
}

// No events are processed during the search: a slot run in the middle could delete a
// widget of the list being walked.
QTabWidget *TabShowButtonEmbedded::findTabWidget(const QString &objectName)
{
    if (objectName.isEmpty())
        return nullptr;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets)
        if (auto *tabWidget = qobject_cast<QTabWidget *>(widget))
            if (tabWidget->objectName() == objectName)
                return tabWidget;
    return nullptr;
}
