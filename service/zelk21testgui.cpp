#include "zelk21testgui.h"

#include "diagnostics.h"
#include "serialport.h"
#include "zelk21link.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

template<typename W>
W *place(W *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

// The form's defaults: the last rate of the list, 115200 bit/s, and 70 ms.
constexpr int DefaultRateIndex = 5;
constexpr int DefaultReadTimeoutMs = 70;

} // namespace

void zelk21testguiClass::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("zelk21testguiClass"));
    dialog->resize(335, 575);

    groupBox_3 = place(new QGroupBox(dialog), "groupBox_3", {170, 360, 161, 101});
    label_14 = place(new QLabel(groupBox_3), "label_14", {7, 40, 43, 20});
    comPortRatecomboBox = place(new QComboBox(groupBox_3), "comPortRatecomboBox", {50, 40, 101, 20});
    label_61 = place(new QLabel(groupBox_3), "label_61", {10, 60, 60, 20});
    comPortWaitSpinBox = place(new QSpinBox(groupBox_3), "comPortWaitSpinBox", {70, 60, 81, 20});
    comPortWaitSpinBox->setRange(1, 65535);
    comPortWaitSpinBox->setValue(DefaultReadTimeoutMs);
    closePushButton = place(new QPushButton(dialog), "closePushButton", {0, 550, 161, 21});

    retranslateUi(dialog);
    // The list is filled by retranslateUi: an index set before it would not take.
    comPortRatecomboBox->setCurrentIndex(DefaultRateIndex);
}

void zelk21testguiClass::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QStringLiteral("zelk21testgui"));
    groupBox_3->setTitle(QStringLiteral("Параметры"));
    label_14->setText(QStringLiteral("Скор."));
    comPortRatecomboBox->clear();
    comPortRatecomboBox->insertItems(0, {QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                                         QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")});
    label_61->setText(QStringLiteral("Задер."));
    comPortWaitSpinBox->setSuffix(QStringLiteral("мс"));
    closePushButton->setText(QStringLiteral("Закрыть"));
}

zelk21testgui::zelk21testgui(SerialPort *port, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    ui.setupUi(this);
    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(335, 575);

    link = new ZELK21Link(port);
    connect(ui.closePushButton, &QPushButton::clicked, this, &zelk21testgui::closeZelk21Test);
    connect(ui.comPortRatecomboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { setCOMPortRate(currentPortRate()); });
    connect(ui.comPortWaitSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &zelk21testgui::setCOMPortReadTimeout);
    // The dialog always works on the main window's port: the name only has to exist.
    openCOMPort(QStringLiteral("COM1"));
}

zelk21testgui::~zelk21testgui()
{
    writeDiagnostic(QStringLiteral("\n ~zelk21testgui begin"));
    // First, while the port and everything the link reports to still exist: the
    // link's destructor waits for its thread.
    delete link;
    link = nullptr;
    writeDiagnostic(QStringLiteral("\n ~zelk21testgui end"));
}

void zelk21testgui::openCOMPort(const QString &name)
{
    if (name.isEmpty() || !link->isPortOpen())
        return;
    setCOMPortRate(currentPortRate());
    setCOMPortReadTimeout(currentPortReadTimeout().toInt());
}

void zelk21testgui::setCOMPortRate(const QString &text)
{
    link->setBaudRate(text.toInt());
}

void zelk21testgui::setCOMPortReadTimeout(int ms)
{
    link->setReadTimeout(ms);
}

void zelk21testgui::closeZelk21Test()
{
    repeatTimer.stop();
    link->waitStopped();
    emit closeWasClicked();
    // The base class's reject hides the dialog and ends a modal run, without coming
    // back here.
    QDialog::reject();
}

void zelk21testgui::reject()
{
    closeZelk21Test();
}

QString zelk21testgui::currentPortRate() const
{
    return ui.comPortRatecomboBox->currentText();
}

QString zelk21testgui::currentPortReadTimeout() const
{
    return QString::number(ui.comPortWaitSpinBox->value());
}
