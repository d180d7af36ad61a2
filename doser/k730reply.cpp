// What the K730's replies mean for its panel beyond the values of the bound widgets.
#include "k730.h"

#include "comboboxembedded.h"
#include "diagnostics.h"

#include <QLabel>

namespace {

constexpr quint8 WorkingBit = 0x02;
constexpr quint8 ReceptorEmptyBit = 0x10;

enum ReplyCode : quint8 {
    VersionCode = 0x01,
    Triac1Code = 0x31,
    Triac3Code = 0x33,
    Triac4Code = 0x34,
    Triac5Code = 0x35,
    AlgorithmCode = 0x36,
    DecimalsCode = 0x40,
    UnitCode = 0x41,
};

// Output function items of the TRIAC combo boxes.
constexpr int FillingAgitator = 0;
constexpr int UnloadingAgitator = 1;
constexpr int Blind = 2; // TRIAC4 only
constexpr int TechOperation = 4;
// The algorithm item of the through weigher.
constexpr int ThroughWeigher = 3;

// Timings (0x50 to 0x59, 0x5D, 0x5E) and the belt speed keep their decimals; the weights
// and weight-related values of the table follow the weight decimals.
bool followsWeightDecimals(const Command &command)
{
    if (command.dataType == Command_Types::RAW_INT32)
        return false;
    return (command.code & 0x50) != 0x50 || command.code == 0x5A || command.code == 0x5B;
}

} // namespace

void K730::processDeviceReply(const ZELK21DataPacket &reply, const quint32 &, const quint32 &)
{
    showWorkingState(reply.status);

    // The configuration values are item indexes and counts: the value bytes as an integer.
    const int raw = int(qint32(reply.rawValue()));
    switch (reply.code) {
    case VersionCode:
        if (reply.index == 1) {
            softwareVersionNumber = reply.value();
            softwareVersion = QString::number(softwareVersionNumber);
        }
        break;
    case Triac1Code:
        if (reply.index == 0)
            setShown({"label_3F00", "command3F00"}, raw == 0);
        break;
    case Triac3Code:
        if (reply.index == 0)
            setShown({"k730RoughDownloadConfiguration"}, raw == 0);
        break;
    case Triac4Code:
    case Triac5Code:
        if (reply.index == 0)
            applyOutputFunction(reply.code == Triac4Code, raw);
        break;
    case AlgorithmCode:
        if (reply.index == 0)
            applyAlgorithm(raw);
        break;
    case DecimalsCode:
        if (reply.index == 0)
            applyWeightDecimals(raw);
        else if (reply.index == 1)
            totalsDecimalCount = raw;
        break;
    case UnitCode:
        if (reply.index == 0)
            applyWeightUnit(raw);
        else if (reply.index == 1)
            totalsUnit = raw;
        break;
    default:
        break;
    }
}

void K730::showWorkingState(quint8 status)
{
    // Every reply carries the status; the panel changes only when these bits do.
    const int bits = status & (WorkingBit | ReceptorEmptyBit);
    if (bits == shownStatusBits)
        return;
    shownStatusBits = bits;
    const bool working = status & WorkingBit;
    setShown({"handControlFrame"}, working);
    workingPalette.setBrush(QPalette::All, QPalette::WindowText,
                            QBrush(working ? QColor(25, 140, 25) : QColor(0, 0, 0), Qt::SolidPattern));
    auto *workingLabel = qobject_cast<QLabel *>(widget("isworkingLabel"));
    workingLabel->setPalette(workingPalette);
    workingLabel->setText(working ? tr("работа") : tr("останов"));
    qobject_cast<QLabel *>(widget("gpuStateLabel"))
        ->setText(status & ReceptorEmptyBit ? tr("ГПУ пустое, готов к набору дозы")
                                            : tr("ГПУ с продуктом, разгрузка обязательна"));
}

// TRIAC4 and TRIAC5 share the agitator functions and the technological operation page:
// what one output gives up stays while the other one still has it. The partner's item is
// read anew at every step, since a step may move it.
void K730::applyOutputFunction(bool triac4, int value)
{
    ComboBoxEmbedded *partner = combo(triac4 ? "command3500" : "command3400");

    if (value == FillingAgitator) {
        setShown({"downloadAttivatoreGroupBox", "k730AttivatoreConfiguration"}, true);
        if (partner->currentIndex() == FillingAgitator)
            partner->setIndex(UnloadingAgitator);
    } else if (partner->currentIndex() != FillingAgitator) {
        setShown({"downloadAttivatoreGroupBox"}, false);
    }

    if (value == UnloadingAgitator) {
        setShown({"uploadAttivatoreGroupBox", "k730AttivatoreConfiguration"}, true);
        if (partner->currentIndex() == UnloadingAgitator)
            partner->setIndex(FillingAgitator);
    } else if (partner->currentIndex() != UnloadingAgitator) {
        setShown({"uploadAttivatoreGroupBox"}, false);
    }

    if (value > UnloadingAgitator && partner->currentIndex() > UnloadingAgitator)
        setShown({"k730AttivatoreConfiguration"}, false);

    if (triac4)
        setShown({"k730BlindConfiguration"}, value == Blind);

    const bool techOperation = value == TechOperation;
    if (triac4)
        setShown({"label_38", "command5600"}, techOperation);
    else
        setShown({"label_37", "command5700"}, techOperation);
    if (techOperation)
        setShown({"k730TechOperationConfiguration"}, true);
    else if (partner->currentIndex() != TechOperation)
        setShown({"k730TechOperationConfiguration"}, false);
}

void K730::applyAlgorithm(int value)
{
    const bool through = value == ThroughWeigher;
    if (through)
        combo("command3800")->setIndex(0);
    setShown({"k730ThroughWeightConfiguration"}, through);
    setShown({"workLineGroupBox"}, !through);
}

void K730::applyWeightDecimals(int decimals)
{
    // A count the fixed-point coding cannot carry is no report of decimals.
    if (decimals < 0 || decimals > 3)
        return;
    weightDecimalCount = decimals;
    retypeWeightCommands();
}

void K730::retypeWeightCommands()
{
    for (Command *command : qAsConst(commands)) {
        if (!dynamic_cast<ZELK21Command *>(command)) {
            writeDiagnostic(QStringLiteral(
                "ADC::replyPacketReceived dynamic_cast<const ZELK21Command *> ZELK21command ERROR\n"));
            continue;
        }
        if (followsWeightDecimals(*command))
            command->dataType = Command_Types::DataType(weightDecimalCount);
    }
}

void K730::applyWeightUnit(int unit)
{
    if (unit == weightUnit)
        return;
    weightUnit = unit;
    if (unit < 0 || unit > 2)
        return;
    const QString text = weightUnitText();
    for (QWidget *child : qAsConst(childWidgets)) {
        auto *label = qobject_cast<QLabel *>(child);
        if (label && label->accessibleName() == QStringLiteral("weight_label"))
            label->setText(text);
    }
}
