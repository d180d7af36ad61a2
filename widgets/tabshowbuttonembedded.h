#pragma once

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

// A push button that, when released, shows page `tabNumber` of the tab widget named
// `tabWidgetObjectName`, found anywhere in the application. GUI thread only.
class TabShowButtonEmbedded : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString tabWidgetObjectName READ tabWidgetObjectName WRITE setTabWidgetObjectName)
    Q_PROPERTY(uint tabNumber READ tabNumber WRITE setTabNumber)

public:
    explicit TabShowButtonEmbedded(QWidget *parent);

    QString tabWidgetObjectName() const { return targetName; }
    // Looks the tab widget up at once; a later release looks again while none is found.
    void setTabWidgetObjectName(const QString &name);
    uint tabNumber() const { return page; }
    void setTabNumber(uint number) { page = number; }

    // The first tab widget of the application with this object name; null for none or
    // for an empty name.
    static QTabWidget *findTabWidget(const QString &objectName);

private slots:
    void TabShow();

private:
    QPointer<QTabWidget> targetTabWidget; // null again if the tab widget is destroyed
    QString targetName;
    uint page = 0;
};
