/*
 * A modal service dialog that sends one request on the ZELK21 bus over the main window's serial
 * port and shows the replies to it. sendCommand builds requestPacket from the hexadecimal form
 * fields and hands it to the owned ZELK21Link. The link answers through replyPacketReceived, which
 * fills the reply groups. A repeat timer can resend the request, using the static sendFinished
 * flag as its gate. A decimal entry converts into the four data bytes, and edits of the bytes
 * convert back into integer and fixed-point views. Sending and the tool launchers need the
 * adjuster level or higher. Closing waits for the bus to be free, emits closeWasClicked and then
 * only hides the dialog.
 */
#include "zelk21testgui.h"

#include "accesslevel.h"
#include "diagnostics.h"
#include "lineeditembedded.h"
#include "process.h"
#include "serialport.h"
#include "usersimple.h"
#include "zelk21link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <cmath>

// The flag is static, so every instance shares it. It is false while sendCommand builds and sends
// a request, and a timer tick that finds it false logs "busy" instead of sending.
bool zelk21testgui::sendFinished = false;

const QString zelk21testgui::ScreenKeyboardProgram = QStringLiteral("C:\\WINDOWS\\system32\\osk.exe");
const QString zelk21testgui::TaskManagerProgram = QStringLiteral("C:\\WINDOWS\\system32\\taskmgr.exe");
const QString zelk21testgui::CalibrationProgram =
    QStringLiteral("C:\\Program Files\\PenMount Universal Driver\\DMCCtrl.exe");
const QString zelk21testgui::CommandProgram = QStringLiteral("C:\\WINDOWS\\system32\\cmd.exe");
// cmd /k keeps the console open after the command ends. chkdsk runs on drive D: with /f to repair
// and /x to force a dismount first.
const QStringList zelk21testgui::DiskCheckArguments = {QStringLiteral("/k"), QStringLiteral("chkdsk.exe"),
                                                       QStringLiteral("d:"), QStringLiteral("/f"),
                                                       QStringLiteral("/x")};

namespace {

// A form field as one bus byte: hexadecimal, its low 8 bits; a text that is no number
// is 0.
quint8 hexByte(const QLineEdit *field)
{
    // Example: "1ff" parses as 511 and becomes 0xff, and "-1" also ends as 0xff.
    return quint8(field->text().toInt(nullptr, 16));
}

QString hexText(quint8 byte)
{
    // Lower-case hexadecimal without padding: 10 gives "a" and 0 gives "0".
    return QString::number(byte, 16);
}

QString fixedPointText(const ZELK21DataPacket &packet)
{
    // The number of decimals is taken from the packet's data3 byte, not from the form.
    return QString::number(packet.value(), 'f', packet.data3);
}

// Replies beyond the fifth have no group.
constexpr quint32 ShownReplies = zelk21testguiClass::ReceivedGroups;
// Bits on the wire for one byte: start, 8 data, stop.
constexpr int BitsPerByte = 10;

// The accepted range covers both the signed and the unsigned reading of 32 bits. convertData
// stores either one as the same bit pattern.
constexpr qint64 RawMin = -2147483648LL; // the lowest 32-bit signed value
constexpr qint64 RawMax = 4294967295LL;  // the highest 32-bit unsigned value

} // namespace

zelk21testgui::zelk21testgui(SerialPort *port, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    // Qt 5 has no process-wide C-string codec to set: the texts are UTF-8 QStrings.
    ui.setupUi(this);
    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Closing must not delete the object, as it only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(zelk21testguiClass::NarrowWidth, zelk21testguiClass::Height);

    // The port belongs to the main window, so the name box holds a single fixed entry and stays
    // disabled.
    ui.comPortNameComboBox->clear();
    ui.comPortNameComboBox->addItem(QStringLiteral("COM port"));
    ui.comPortNameComboBox->setCurrentIndex(0);
    ui.comPortNameComboBox->setEnabled(false);

    ui.dataFlags[ReceivedGroup::CS]->hide();
    // Address fields 1 to 3 stay hidden until the sub-address or expand mode shows them, and
    // sendCommand sends a hidden field as 0.
    for (int k = 1; k < 4; ++k)
        ui.addresLineEdit[k]->hide();
    ui.goodSignalLabel->hide();
    ui.badSignalLabel->hide();
    for (const ReceivedGroup &group : ui.received)
        for (QCheckBox *flag : group.flags)
            flag->hide();

    // The dialog owns the link and deletes it in the destructor.
    link = new ZELK21Link(port);
    repeatTimer.setSingleShot(false);

    connect(this, &zelk21testgui::hasSysMes, ui.errorTextEdit, &QTextEdit::append);
    connect(ui.closePushButton, &QPushButton::clicked, this, &zelk21testgui::closeZelk21Test);
    connect(ui.chkdsk, &QPushButton::clicked, this, &zelk21testgui::showChkdsk);
    connect(ui.scrKbrd, &QPushButton::clicked, this, &zelk21testgui::showScreenKbrd);
    connect(ui.taskMgr, &QPushButton::clicked, this, &zelk21testgui::showTaskMgr);
    connect(ui.screenCalibr, &QPushButton::clicked, this, &zelk21testgui::screenCalibrStart);
    // The lambda reads the combo box's text rather than the index the signal carries.
    connect(ui.comPortRatecomboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { setCOMPortRate(currentPortRate()); });
    connect(ui.comPortWaitSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &zelk21testgui::setCOMPortReadTimeout);

    // The dialog always works on the main window's port: the name only has to exist.
    openCOMPort(QStringLiteral("COM1"));

    connect(link, &ZELK21Link::hasSysMes, ui.errorTextEdit, &QTextEdit::append);
    connect(link, &ZELK21Link::replyPacketReceived, this, &zelk21testgui::replyPacketReceived);
    // The send first, then the cyclic timer: a press sends at once.
    connect(ui.sendCommandButton, &QPushButton::clicked, this, &zelk21testgui::sendCommand);
    connect(ui.sendCommandButton, &QPushButton::clicked, this, &zelk21testgui::startSendCommandTimer);
    connect(ui.stopPushButton, &QPushButton::clicked, this, &zelk21testgui::stopSendCommandTimer);
    connect(ui.repeatSendGroupBox, &QGroupBox::clicked, this, &zelk21testgui::stopSendCommandTimer);
    connect(&repeatTimer, &QTimer::timeout, this, &zelk21testgui::sendTimerCommand);
    connect(ui.subLAddress, &QCheckBox::stateChanged, this, &zelk21testgui::showHideAddresses);
    connect(ui.md, &QCheckBox::stateChanged, this, &zelk21testgui::showHideExpandMdMode);
    connect(ui.expandCheckBox, &QCheckBox::stateChanged, this, &zelk21testgui::showHideExpandMode);
    connect(ui.dataSum, &QLineEdit::textEdited, this, &zelk21testgui::convertData);
    connect(ui.floatDigitsSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &zelk21testgui::setFloatDigits);
    // textChanged comes with every edit and with every setText, so it alone keeps the
    // views up to date.
    for (int k = ReceivedGroup::Data0; k <= ReceivedGroup::Data3; ++k)
        connect(ui.dataFields[k], &QLineEdit::textChanged, this, &zelk21testgui::convertDataOnFly);
    // This seeds the decimals that refuseValue falls back to before any value has been accepted.
    acceptedDigits = ui.floatDigitsSpinBox->value();
}

zelk21testgui::~zelk21testgui()
{
    // The timer is stopped first, so no tick can send during teardown.
    repeatTimer.stop();
    writeDiagnostic(QStringLiteral("\n ~zelk21testgui begin"));
    // First, while the port and everything the link reports to still exist: the
    // link's destructor waits for its thread.
    delete link;
    link = nullptr;
    writeDiagnostic(QStringLiteral("\n ~zelk21testgui end"));
}

// ---- Port ----

void zelk21testgui::openCOMPort(const QString &name)
{
    if (name.isEmpty()) {
        sendSysMes(QStringLiteral("Предупреждение: COM порты в системе отсутствуют либо заняты другими приложениями. "
                                  "Закройте все приложения которые могут использовать COM порты (либо перезагрузите "
                                  "компьютер) и перезапустите данную программу"));
        disableSendControls();
        return;
    }
    // The link reports whether the port is open; if it is not, sending stays disabled.
    if (!link->isPortOpen()) {
        disableSendControls();
        return;
    }
    enableSendControls();
    // Applying the rate and the time-out goes through portSettingApplied, which ends by enabling
    // or disabling the send controls.
    setCOMPortRate(currentPortRate());
    setCOMPortReadTimeout(currentPortReadTimeout().toInt());
}

void zelk21testgui::setCOMPortRate(const QString &text)
{
    // A text that is not a number gives 0, and the status the link returns decides what happens
    // next.
    portSettingApplied(link->setBaudRate(text.toInt()));
}

void zelk21testgui::setCOMPortReadTimeout(int ms)
{
    portSettingApplied(link->setReadTimeout(ms));
}

void zelk21testgui::portSettingApplied(int status)
{
    // Any status other than Success disables every send control.
    if (status != SerialSchedule::Success) {
        disableSendControls();
        return;
    }
    enableSendControls();
    // A slower line or a longer read time-out lengthens every transaction: a running
    // cycle takes the new floor at once.
    if (repeatTimer.isActive() && repeatTimer.interval() < minimumIntervalMs())
        repeatTimer.start(flooredInterval());
}

void zelk21testgui::disableSendControls()
{
    for (QWidget *control : std::initializer_list<QWidget *>{ui.sendCommandButton, ui.stopPushButton,
                                                             ui.repeatSendGroupBox, ui.addressGroupBox,
                                                             ui.dataGroupBox})
        control->setEnabled(false);
}

void zelk21testgui::enableSendControls()
{
    ui.addressGroupBox->setEnabled(true);
    ui.dataGroupBox->setEnabled(true);
    // The send button is usable only while the CS flag is unchecked, and the stop button only
    // while repeating is chosen.
    ui.sendCommandButton->setEnabled(!ui.dataFlags[ReceivedGroup::CS]->isChecked());
    ui.repeatSendGroupBox->setEnabled(true);
    ui.stopPushButton->setEnabled(ui.repeatSendGroupBox->isChecked());
}

QString zelk21testgui::currentPortRate() const
{
    return ui.comPortRatecomboBox->currentText();
}

QString zelk21testgui::currentPortReadTimeout() const
{
    return QString::number(ui.comPortWaitSpinBox->value());
}

QString zelk21testgui::currentPortName() const
{
    return ui.comPortNameComboBox->currentText();
}

// ---- Address fields and widths ----

void zelk21testgui::showHideAddresses(int state)
{
    if (state == Qt::Checked) {
        for (int k = 1; k < 4; ++k)
            ui.addresLineEdit[k]->show();
    } else if (state == Qt::Unchecked && !ui.expandCheckBox->isChecked()) {
        for (int k = 1; k < 4; ++k)
            ui.addresLineEdit[k]->hide();
    }
}

void zelk21testgui::showHideExpandMode(int state)
{
    if (state == Qt::Checked) {
        for (int k = 1; k < 4; ++k)
            ui.addresLineEdit[k]->show();
        resize(zelk21testguiClass::WideWidth, zelk21testguiClass::Height);
    } else if (state == Qt::Unchecked) {
        if (!ui.subLAddress->isChecked())
            for (int k = 1; k < 4; ++k)
                ui.addresLineEdit[k]->hide();
        // The form narrows only when MD mode is off as well, since MD also needs the wide form.
        if (!ui.md->isChecked())
            resize(zelk21testguiClass::NarrowWidth, zelk21testguiClass::Height);
    }
}

void zelk21testgui::showHideExpandMdMode(int state)
{
    if (state == Qt::Checked)
        resize(zelk21testguiClass::WideWidth, zelk21testguiClass::Height);
    else if (state == Qt::Unchecked && !ui.expandCheckBox->isChecked())
        resize(zelk21testguiClass::NarrowWidth, zelk21testguiClass::Height);
}

// ---- Sending ----

bool zelk21testgui::serviceAllowed(const QString &refusal)
{
    // Levels at or below ACCESS_ADJUSTER in value pass; any other level is refused, and the
    // refusal is logged.
    if (UserSimple::GetAccessLevel() <= AccessLevel::ACCESS_ADJUSTER)
        return true;
    sendSysMes(refusal);
    return false;
}

void zelk21testgui::sendCommand()
{
    if (!serviceAllowed(QStringLiteral("Ошибка: команда не отправлена, недостаточно прав доступа"))) {
        // Stopping the timer keeps a refused cycle from logging the same refusal on every tick.
        repeatTimer.stop();
        return;
    }
    sendFinished = false;
    // Replies of the previous request that are still queued are shown first, so that
    // clearing below leaves nothing of that request behind.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    for (const ReceivedGroup &group : ui.received)
        clearReceivedData(group);
    ui.goodSignalLabel->hide();
    ui.badSignalLabel->hide();

    // The packet is reset first, so the control bits below are ORed onto zero and not onto the
    // previous request.
    requestPacket.reset();
    ZELK21DestAddressPacket &address = requestPacket.address;
    if (ui.md->isChecked())
        address.addressControl |= ZELK21DestAddressPacket::MD;
    if (ui.subLAddress->isChecked())
        address.addressControl |= ZELK21DestAddressPacket::SubL;
    if (ui.time->isChecked())
        address.addressControl |= ZELK21DestAddressPacket::Time;
    // A hidden address field is sent as 0 whatever it holds.
    const auto addressByte = [this](int k) {
        return ui.addresLineEdit[k]->isVisibleTo(this) ? hexByte(ui.addresLineEdit[k]) : quint8(0);
    };
    address.address0 = hexByte(ui.addresLineEdit[0]);
    address.address1 = addressByte(1);
    address.address2 = addressByte(2);
    address.address3 = addressByte(3);

    // The order of FlagBits follows the index order of the dataFlags check boxes.
    static constexpr quint8 FlagBits[ReceivedGroup::FlagCount] = {
        ZELK21DataPacket::SubL, ZELK21DataPacket::SD, ZELK21DataPacket::LG,
        ZELK21DataPacket::CS,   ZELK21DataPacket::IC, ZELK21DataPacket::WTS};
    for (int f = 0; f < ReceivedGroup::FlagCount; ++f)
        if (ui.dataFlags[f]->isChecked())
            requestPacket.dataControl |= FlagBits[f];
    // The pointers follow the order of the dataFields entries, from ao up to data3.
    quint8 *const fields[ReceivedGroup::FieldCount] = {
        &requestPacket.ao,    &requestPacket.ntxt,  &requestPacket.code,  &requestPacket.index, &requestPacket.status,
        &requestPacket.data0, &requestPacket.data1, &requestPacket.data2, &requestPacket.data3};
    for (int k = 0; k < ReceivedGroup::FieldCount; ++k)
        *fields[k] = hexByte(ui.dataFields[k]);

    // Failures reach the log through the link's own lines.
    link->sendCommandPacket(requestPacket);
    // The flag is set only once the send call has returned.
    sendFinished = true;
}

void zelk21testgui::sendTimerCommand()
{
    if (sendFinished)
        sendCommand();
    else
        sendSysMes(QStringLiteral("Предупреждение: невозможно отослать команду, ресурс занят."));
}

int zelk21testgui::minimumIntervalMs() const
{
    // qMax keeps a rate of 0 from dividing by zero.
    const int rate = qMax(1, link->baudRate());
    const int wireBits = (ZELK21DataPacket::FrameSize + int(ShownReplies) * ZELK21DataPacket::WireSize) * BitsPerByte;
    // The time-out is added to the wire time rounded up. Example: at 9600 with a 100 ms time-out
    // and 700 bits, the result is 100 + (700000 + 9599) / 9600 = 100 + 73 = 173 ms.
    return link->readTimeout() + (wireBits * 1000 + rate - 1) / rate;
}

int zelk21testgui::flooredInterval()
{
    // A shorter interval would send into the previous request's answer, and 0 would
    // keep the GUI thread busy with sends that the bus refuses.
    const int floor = minimumIntervalMs();
    // A value below the floor is raised in the spin box itself and the change is logged, so the
    // operator sees the interval that actually runs.
    if (ui.intervalSpinBox->value() < floor) {
        ui.intervalSpinBox->setValue(floor);
        sendSysMes(QStringLiteral("Предупреждение: интервал увеличен до %1 мс, чтобы шина успевала передать ответ")
                       .arg(floor));
    }
    return ui.intervalSpinBox->value();
}

void zelk21testgui::startSendCommandTimer()
{
    if (!ui.repeatSendGroupBox->isChecked())
        return;
    // sendCommand, connected before this slot, has already refused and logged, so the timer stays
    // off.
    if (UserSimple::GetAccessLevel() > AccessLevel::ACCESS_ADJUSTER)
        return; // sendCommand has said why
    // Stopping first restarts a running period from this press.
    repeatTimer.stop();
    repeatTimer.start(flooredInterval());
}

void zelk21testgui::stopSendCommandTimer()
{
    repeatTimer.stop();
}

void zelk21testgui::denyRepeatSend(int state)
{
    // A checked state stops the cycle and locks the repeat group. An unchecked state unlocks the
    // group only if it was locked.
    if (state == Qt::Checked) {
        stopSendCommandTimer();
        ui.repeatSendGroupBox->setChecked(false);
        ui.repeatSendGroupBox->setEnabled(false);
        ui.stopPushButton->setEnabled(false);
    } else if (state == Qt::Unchecked && !ui.repeatSendGroupBox->isEnabled()) {
        ui.repeatSendGroupBox->setEnabled(true);
    }
}

// ---- Value conversion ----

void zelk21testgui::refuseValue(const QString &text)
{
    QMessageBox::warning(this, QStringLiteral("Данные"), text);
    // Back to what the value bytes hold, without a second conversion.
    ui.dataSum->setText(acceptedSum);
    // Without the blocker, valueChanged would call setFloatDigits, and that would call convertData
    // again.
    const QSignalBlocker blocker(ui.floatDigitsSpinBox);
    ui.floatDigitsSpinBox->setValue(acceptedDigits);
}

void zelk21testgui::convertData(const QString &text)
{
    bool number = false;
    // A comma is accepted as the decimal separator, so "1,5" becomes 1.5.
    const double x = QString(text).replace(u',', u'.').trimmed().toDouble(&number);
    // Texts such as "inf" or "nan" parse but are not finite, so they are refused.
    if (!number || !std::isfinite(x)) {
        refuseValue(QStringLiteral("Значение \"%1\" не является числом").arg(text));
        return;
    }
    const int digits = ui.floatDigitsSpinBox->value();
    if (ui.floatDigitsEnable->isChecked()) {
        // In fixed-point mode the value is scaled by 10 to the power of digits and must fit
        // between MantissaMin and MantissaMax. The message states those limits divided back by the
        // same scale.
        const qint64 mantissa = ZELK21DataPacket::scaledMantissa(x, quint8(digits));
        const double scale = std::pow(10.0, digits);
        if (mantissa < ZELK21DataPacket::MantissaMin || mantissa > ZELK21DataPacket::MantissaMax
            || std::fabs(x * scale) > 1e18) {
            refuseValue(QStringLiteral("Значение %1 не помещается в 24 бита данных: при %2 знаках после запятой "
                                       "допустимо от %3 до %4")
                            .arg(text)
                            .arg(digits)
                            .arg(QString::number(ZELK21DataPacket::MantissaMin / scale, 'f', digits),
                                 QString::number(ZELK21DataPacket::MantissaMax / scale, 'f', digits)));
            return;
        }
        requestPacket.setValue(x, quint8(digits));
    } else {
        // Raw mode drops the fraction toward zero, so -2.7 becomes -2 and 3.9 becomes 3.
        const double whole = std::trunc(x);
        if (whole < double(RawMin) || whole > double(RawMax)) {
            refuseValue(QStringLiteral("Значение %1 не помещается в 32 бита: допустимо от %2 до %3")
                            .arg(text)
                            .arg(RawMin)
                            .arg(RawMax));
            return;
        }
        // Example: 4294967295 becomes quint32 0xffffffff and is stored as qint32 -1. -5 passes
        // through as 0xfffffffb, which is -5 again.
        requestPacket.setRawValue(qint32(quint32(qint64(whole))));
    }
    // These are the values that refuseValue restores after a later rejected entry.
    acceptedSum = ui.dataSum->text();
    acceptedDigits = digits;
    const quint8 bytes[4] = {requestPacket.data0, requestPacket.data1, requestPacket.data2, requestPacket.data3};
    // Each setText emits textChanged, so convertDataOnFly refreshes the integer and fixed-point
    // views.
    for (int k = 0; k < 4; ++k)
        ui.dataFields[ReceivedGroup::Data0 + k]->setText(hexText(bytes[k]));
}

void zelk21testgui::convertDataOnFly()
{
    // Only the four data bytes are filled; the fixed-point view takes its decimals from data3.
    ZELK21DataPacket packet;
    packet.data0 = hexByte(ui.dataFields[ReceivedGroup::Data0]);
    packet.data1 = hexByte(ui.dataFields[ReceivedGroup::Data1]);
    packet.data2 = hexByte(ui.dataFields[ReceivedGroup::Data2]);
    packet.data3 = hexByte(ui.dataFields[ReceivedGroup::Data3]);
    ui.data4_13->clear();
    ui.data4_13->setText(QString::number(packet.rawValue()));
    ui.data4_12->clear();
    ui.data4_12->setText(fixedPointText(packet));
}

void zelk21testgui::setFloatDigits(int)
{
    // The digits are read from the spin box rather than from the signal's argument.
    const int digits = ui.floatDigitsSpinBox->value();
    // An empty entry is 0 in the new decimals.
    bool number = false;
    const double x = QString(ui.dataSum->text()).replace(u',', u'.').trimmed().toDouble(&number);
    // Example: "1,5" with 3 decimals becomes "1.500". convertData then checks it, and if it is
    // refused, the last accepted text and decimals come back.
    ui.dataSum->setText(QString::number(number ? x : 0.0, 'f', digits));
    convertData(ui.dataSum->text());
}

// ---- Replies ----

void zelk21testgui::clearReceivedData(const ReceivedGroup &group)
{
    for (QLineEdit *field : group.fields)
        field->clear();
    group.integerView->clear();
    group.fixedPointView->clear();
    // A flag is shown again only when a reply sets it.
    for (QCheckBox *flag : group.flags) {
        flag->setChecked(false);
        flag->hide();
    }
}

void zelk21testgui::showReceivedData(const ReceivedGroup &group, const ZELK21DataPacket &packet)
{
    const quint8 bytes[ReceivedGroup::FieldCount] = {packet.ao,    packet.ntxt,  packet.code,
                                                     packet.index, packet.status, packet.data0,
                                                     packet.data1, packet.data2, packet.data3};
    for (int k = 0; k < ReceivedGroup::FieldCount; ++k)
        group.fields[k]->setText(hexText(bytes[k]));
    group.integerView->clear();
    group.integerView->setText(QString::number(packet.rawValue()));
    group.fixedPointView->clear();
    group.fixedPointView->setText(fixedPointText(packet));
    for (int f = 0; f < ReceivedGroup::FlagCount; ++f) {
        // Flags in the order SubL (bit 5) down to WTS (bit 0).
        const bool set = packet.dataControl & (0x20 >> f);
        group.flags[f]->setChecked(set);
        // Only the set flags are shown; f = 0 tests 0x20 and f = 5 tests 0x01.
        group.flags[f]->setVisible(set);
    }
}

void zelk21testgui::showIndicator(bool answered)
{
    ui.goodSignalLabel->setVisible(answered);
    ui.badSignalLabel->setVisible(!answered);
}

void zelk21testgui::replyPacketReceived(ZELK21DataPacket packet, quint32 replyNumber, quint32 expectedCount)
{
    // The groups were cleared when the request went out; those beyond the expected
    // count stay empty.
    if (replyNumber == 0) {
        if (expectedCount < 1 || expectedCount > ShownReplies)
            return;
        showReceivedData(ui.received[0], packet);
        showIndicator(false);
        for (quint32 n = 2; n <= expectedCount; ++n)
            showReceivedData(ui.received[n - 1], packet);
        return;
    }
    // Reply n goes to group n - 1, and numbers beyond the shown groups are dropped.
    if (replyNumber > ShownReplies)
        return;
    showReceivedData(ui.received[replyNumber - 1], packet);
    // Only the first reply sets the indicator. The reply flag is read as a signed byte, so 0x00 or
    // 0x80 shows good and 0x01 shows bad.
    if (replyNumber == 1)
        showIndicator(qint8(packet.replyFlag) <= 0);
}

// ---- Closing ----

void zelk21testgui::closeZelk21Test()
{
    repeatTimer.stop();
    // The main window sets the port back and polls at once: the dialog's transaction
    // must have ended, however late its thread runs, and the kernel's first request
    // must find the bus free. Bounded by the lock time, which the dialog's read
    // time-out set, so a stuck thread cannot hold the panel.
    link->waitBusFree();
    // The signal comes only after the bus is free, so the main window's first poll does not meet
    // the dialog's transaction.
    emit closeWasClicked();
    // The base class's reject hides the dialog and ends a modal run, without coming
    // back here.
    QDialog::reject();
}

// The Esc key and the title-bar close both arrive here, so every way out waits for the bus and
// emits closeWasClicked.
void zelk21testgui::reject()
{
    closeZelk21Test();
}

// ---- Log and tools ----

void zelk21testgui::sendSysMes(const QString &text)
{
    // Each line gets a date and time prefix down to milliseconds, plus a trailing newline.
    emit hasSysMes(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy (hh:mm:ss:zzz) ")) + text
                   + u'\n');
}

void zelk21testgui::startTool(const QString &program, const QStringList &arguments)
{
    if (!serviceAllowed(QStringLiteral("Ошибка: программа не запущена, недостаточно прав доступа")))
        return;
    // Detached: the dialog neither waits for the tool nor for its start.
    if (!platform::startProgram(program, arguments))
        sendSysMes(QStringLiteral("Ошибка: невозможно запустить %1").arg(program));
}

void zelk21testgui::showScreenKbrd()
{
    startTool(ScreenKeyboardProgram, {});
}

void zelk21testgui::showTaskMgr()
{
    startTool(TaskManagerProgram, {});
}

void zelk21testgui::showChkdsk()
{
    startTool(CommandProgram, DiskCheckArguments);
}

void zelk21testgui::screenCalibrStart()
{
    startTool(CalibrationProgram, {});
}
