#pragma once

#include <QHash>
#include <QString>

class QTabWidget;
class QWidget;

// The doser panel form: a navigation row over a tab widget of ten pages, built on
// the panel widget from tables of objects and texts. Every object is owned by its Qt
// parent; the form keeps plain pointers by object name. GUI thread only.
class Ui_K730UiClass
{
public:
    // Builds every object, runs the text pass, shows page 0 and leaves every choice
    // list without a selection. Run once per panel.
    void setupUi(QWidget *panel);
    // The text pass: captions, value lists, descriptions, help texts and unit markers.
    // Bound line edits and the status and header labels are emptied.
    void retranslateUi(QWidget *panel);

    QTabWidget *tabWidget = nullptr;
    // The object of that name, null for none.
    QWidget *object(const QString &name) const { return objects.value(name); }

private:
    QHash<QString, QWidget *> objects;
};

namespace Ui {
class K730UiClass : public Ui_K730UiClass
{
};
} // namespace Ui
