#pragma once

#include "command.h"
#include "keyboard.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class QTabWidget;
class QWidget;

// The doser panel form: a navigation row over a tab widget of ten pages, built on
// the panel widget from the object table below. Every object is owned by its Qt
// parent; the form keeps plain pointers by object name. GUI thread only.
class K730PanelForm
{
public:
    enum class Kind {
        Label,
        GroupBox,
        Frame,
        PlainButton,
        HelpButton,
        LineEdit,
        ComboBox,
        PushButton,
    };

    // One object of a page, in creation order. A bound object has a command code.
    struct Object {
        const char *name;
        Kind kind;
        const char *parent; // null: the page itself
        QRect geometry;
        int code = -1;      // -1: not bound
        int param = 0;
        bool displayOnly = false;
        int pointSize = 0;  // 0: the kind's default
    };

    struct Page {
        const char *name;
        const char *tabText;
        QVector<Object> objects;
    };

    // The ten pages in tab order.
    static const QVector<Page> &pages();
    // The protocol and keyboard every bound widget of the given row ends up with.
    static Command_Types::ProtocolType protocolOf(const Object &object);
    static Keyboard::Type keyboardOf(const Object &object);
    // The untranslated description of a bound line edit; empty for other objects.
    static QString descriptionOf(const char *objectName);
    // The translated value list of a bound combo box, item index = value sent.
    static QStringList itemsOf(const char *objectName);

    void setupUi(QWidget *panel);
    void retranslateUi(QWidget *panel);

    QTabWidget *tabWidget = nullptr;
    QWidget *object(const QString &name) const { return objects.value(name); }

private:
    QHash<QString, QWidget *> objects;
};

namespace Ui {
// The form under the name the doser class builds on itself.
using K730UiClass = K730PanelForm;
} // namespace Ui
