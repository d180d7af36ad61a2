/*
 * Builds one doser's panel from its form and ties it to the device. Each row of the command table
 * becomes a device command, added to the permanent-data or check-state lists as the row says, and
 * the panel widget named in the row writes it. Entries are tested with `entryRefusal` and then go
 * to `setDeviceData`, manual buttons send their codes through a naming command, and holding the
 * hopper button sends unload ticks from a timer. Page changes are mirrored on every other K730
 * under a static guard, and the applied access level opens or shuts the configuration pages.
 */
#include "k730.h"

#include "comboboxembedded.h"
#include "k730commandtable.h"
#include "noticebox.h"
#include "pushbuttonembedded.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// The panel's pages in tab order.
enum Page {
    // These are tab indexes of `ui.tabWidget`, passed straight to `setCurrentIndex`.
    MainPage = 0,
    ConfigurationPage = 1,
    WorkParameterPage = 2,
    CalibrationPage = 3,
    ServicePage = 4,
    BlindPage = 5,
    ThroughWeigherPage = 6,
    AgitatorPage = 7,
    RoughFeedPage = 8,
    TechOperationPage = 9,
};

// The page header labels and their titles, by page.
struct Header
{
    const char *label;
    const char *title;
};

// The titles are only marked for translation here; `tr` translates them each time `changeK730Name`
// writes the labels.
const Header headers[] = {
    {"doserNameInDoserSet_11", QT_TRANSLATE_NOOP("K730", "параметры дозирования")},
    {"doserNameInDoserSet_4", QT_TRANSLATE_NOOP("K730", "конфигурация")},
    {"doserNameInDoserSet_3", QT_TRANSLATE_NOOP("K730", "параметры работы")},
    {"doserNameInDoserSet_2", QT_TRANSLATE_NOOP("K730", "калибровка")},
    {"doserNameInDoserSet_10", QT_TRANSLATE_NOOP("K730", "сервис")},
    {"doserNameInDoserSet_5", QT_TRANSLATE_NOOP("K730", "параметры шторки")},
    {"doserNameInDoserSet_6", QT_TRANSLATE_NOOP("K730", "проходные весы")},
    {"doserNameInDoserSet_7", QT_TRANSLATE_NOOP("K730", "параметры побудителя")},
    {"doserNameInDoserSet_8", QT_TRANSLATE_NOOP("K730", "грубый набор")},
    {"doserNameInDoserSet_9", QT_TRANSLATE_NOOP("K730", "технологическая операция")},
};

// Manual command codes.
constexpr quint8 DownloadDoseCode = 0x24;
constexpr quint8 UploadDoseCode = 0x26;
constexpr quint8 DoCycleCode = 0x28;
constexpr quint8 StopCode = 0x2B;
constexpr quint8 ErrorResetCode = 0x11;
// UnloadAllCode carries 1 on each hopper tick and 0 when the button is released.
constexpr quint8 UnloadAllCode = 0x63;

} // namespace

// True while one panel mirrors its page to the others. It is shared by all instances and keeps the
// slots they run from mirroring back.
bool K730::syncingPanels = false;

K730::K730(SerialPort *port, int address0, int address1, int address2, int address3,
           bool pathAddressing, bool active, bool needToBeChecked, QWidget *parent)
    : ZELK21Device(port, address0, address1, address2, address3, pathAddressing, active,
                   needToBeChecked, parent)
{
    // The form must come first, because every `widget` lookup below needs its objects.
    ui.setupUi(this);
    resize(751, 545);
    widget("k730Service")->hide();
    setDeviceName(tr("Дозатор"));
    setShown({"k730TechOperationConfiguration", "k730AttivatoreConfiguration"}, false);
    initCommands();
    collectChildWidgets();
    initDeviceTexts();
    // Hides the piece-count fields; a later call can switch to piece mode.
    setDisplayMode(WeighingDoser);

    // The doser applies the levels it is given; until then its configuration stays shut.
    setAccessControlled(true);
    for (const char *name : {"k730WorkParam", "k730WorkConfiguration", "k730Calibration"})
        widget(name)->setEnabled(false);

    connect(this, &Device::deviceNameHasChanged, this, &K730::changeK730Name);
    const struct
    {
        const char *button;
        void (K730::*slot)();
    } clicks[] = {
        {"k730WorkConfiguration", &K730::showK730WorkConf},
        {"k730WorkParam", &K730::showK730WorkParam},
        {"k730Main", &K730::showMain},
        {"k730Calibration", &K730::showK730Calibration},
        {"k730Service", &K730::showK730Service},
        {"k730BlindConfiguration", &K730::showK730BlindConfiguration},
        {"k730ThroughWeightConfiguration", &K730::showK730ThroughWeightConfiguration},
        {"k730AttivatoreConfiguration", &K730::showK730AttivatoreConfiguration},
        {"k730RoughDownloadConfiguration", &K730::showK730RoughDownloadConfiguration},
        {"k730TechOperationConfiguration", &K730::showK730TechOperationConfiguration},
        {"k730DownloadDose", &K730::k730DownloadDose},
        {"k730UploadDose", &K730::k730UploadDose},
        {"k730DoCycle", &K730::k730DoCycle},
        {"k730StopButton", &K730::k730StopButton},
        {"k730ErrorReset", &K730::k730ErrorReset},
    };
    for (const auto &click : clicks) {
        connect(qobject_cast<QAbstractButton *>(widget(click.button)), &QAbstractButton::clicked,
                this, click.slot);
    }
    auto *hopper = qobject_cast<QAbstractButton *>(widget("k730UploadBunker"));
    // A press starts the unload ticks; a release stops them and sends the stop value.
    connect(hopper, &QAbstractButton::pressed, this, &K730::uploadBunkerPressed);
    connect(hopper, &QAbstractButton::released, this, &K730::uploadBunkerReleased);
    connect(&uploadBunkerTimer, &QTimer::timeout, this, &K730::uploadBunker);

    // Through the mirroring, this also sends every other open doser panel to its main page.
    showMain();
}

K730::~K730() = default;

QWidget *K730::widget(const char *name) const
{
    QWidget *found = ui.object(QString::fromLatin1(name));
    // In debug builds a missing name aborts with the name as the message; release builds go on
    // with null.
    Q_ASSERT_X(found, "K730", name);
    return found;
}

ComboBoxEmbedded *K730::combo(const char *name) const
{
    return qobject_cast<ComboBoxEmbedded *>(widget(name));
}

void K730::setShown(std::initializer_list<const char *> names, bool shown) const
{
    for (const char *name : names)
        widget(name)->setVisible(shown);
}

// ---- Command table and texts ----

void K730::initCommands()
{
    setReceiptTableName(QString());
    deleteAllCommands();
    for (std::size_t i = 0; i < k730CommandCount; ++i) {
        const K730CommandRow &row = k730CommandRows[i];
        const Command *added =
            addCommand(row.code, row.param, row.inRecipe, 0.0, 0.0, 0.0, row.dataType,
                       ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString::fromUtf8(row.description));
        // `addCommand` gives back a const pointer, so the mutable entry is fetched by its key in
        // order to set the flags below.
        Command *command = commands.value(added->getCommandKey()); // the table's own
        // PollUse and CheckUse add the command to the device's permanent-data and check-state
        // lists. ActionUse keeps a bus command out of full-update reads.
        if (row.use & PollUse)
            addPermanentDataCommand(command);
        if (row.use & CheckUse)
            addCheckStateCommand(command);
        if ((row.use & ActionUse) && dynamic_cast<ZELK21Command *>(command))
            command->readOnFullUpdate = false;
        // Unique: a rebuilt table must not make an entry write twice.
        if (row.widget) {
            QWidget *bound = widget(row.widget);
            // Buttons go to `pressPanelButton` and every other widget to `writePanelEntry`. A
            // string-based connect is checked only at run time, so a signature mismatch gives a
            // warning, not a compile error.
            const char *const slot = qobject_cast<PushButtonEmbedded *>(bound)
                                         ? SLOT(pressPanelButton(const Command *, QString))
                                         : SLOT(writePanelEntry(const Command *, QString));
            connect(bound, SIGNAL(commandEntered(const Command *, QString)), this, slot,
                    Qt::UniqueConnection);
        }
    }
    // Written weights carry the weight decimals from the start, not only after a report.
    retypeWeightCommands();
}

void K730::initDeviceTexts()
{
    // Row n gives both the error text and the state text numbered n. Because `tr` runs at call
    // time, a later call gives the texts in the current language.
    for (std::size_t n = 0; n < k730NumberedTextCount; ++n)
        addErrorText(int(n), tr(k730NumberedTexts[n].error));
    for (std::size_t n = 0; n < k730NumberedTextCount; ++n)
        addStateText(int(n), tr(k730NumberedTexts[n].state));
}

QString K730::maxWeightText() const
{
    // Returns the maximum weight as the field shows it, not a parsed number.
    return qobject_cast<QLineEdit *>(widget("command4200"))->text();
}

QString K730::weightUnitText() const
{
    // The unit is -1 until one is reported, which gives "--".
    switch (weightUnit) {
    case 0:
        return tr("г");
    case 1:
        return tr("кг");
    case 2:
        return tr("т");
    default:
        return tr("--");
    }
}

QString K730::weightFormatMask() const
{
    // Two decimals give "0.00" and zero gives "0"; counts outside 0-3 give "--".
    if (weightDecimalCount < 0 || weightDecimalCount > 3)
        return QStringLiteral("--");
    return weightDecimalCount == 0 ? QStringLiteral("0")
                                   : QStringLiteral("0.") + QString(weightDecimalCount, u'0');
}

// ---- Display mode, pages and headers ----

void K730::setDisplayMode(int mode)
{
    displayMode = mode;
    // Other modes are stored, but they change no widget and leave `mainPageIndex` as it was.
    if (mode != WeighingDoser && mode != PieceDoser)
        return;
    mainPageIndex = MainPage;
    const bool piece = mode == PieceDoser;
    // Piece mode shows the count fields and hides the weight fields and the calibration button;
    // weighing mode does the reverse.
    setShown({"command6200Label", "command6200"}, piece);
    setShown({"command2000Label", "weight_label_6", "command2000", "command2100Label",
              "weight_label_8", "plus_label", "command2100", "minus_label", "command2200",
              "command0000Label", "command0000", "weight_label_9", "k730Calibration"},
             !piece);
}

void K730::showMain()
{
    showMirrored(mainPageIndex, &K730::showMain);
}

void K730::showK730WorkParam()
{
    // Each mirrored panel runs this slot itself and applies its own access level, so a panel whose
    // level denies the page stays where it is.
    if (accessAllowsConfiguration())
        showMirrored(WorkParameterPage, &K730::showK730WorkParam);
}

void K730::showK730WorkConf()
{
    if (accessAllowsConfiguration())
        showMirrored(ConfigurationPage, &K730::showK730WorkConf);
}

void K730::showK730Calibration()
{
    // Calibration never opens in piece mode, whatever the level.
    if (displayMode != PieceDoser && accessAllowsConfiguration())
        showMirrored(CalibrationPage, &K730::showK730Calibration);
}

void K730::showK730Service()
{
    showMirrored(ServicePage, &K730::showK730Service);
}

void K730::showK730BlindConfiguration()
{
    // These five pages change on this panel only; they are not mirrored.
    ui.tabWidget->setCurrentIndex(BlindPage);
}

void K730::showK730ThroughWeightConfiguration()
{
    ui.tabWidget->setCurrentIndex(ThroughWeigherPage);
}

void K730::showK730AttivatoreConfiguration()
{
    ui.tabWidget->setCurrentIndex(AgitatorPage);
}

void K730::showK730RoughDownloadConfiguration()
{
    ui.tabWidget->setCurrentIndex(RoughFeedPage);
}

void K730::showK730TechOperationConfiguration()
{
    ui.tabWidget->setCurrentIndex(TechOperationPage);
}

void K730::showMirrored(int page, PageSlot slot)
{
    ui.tabWidget->setCurrentIndex(page);
    syncOtherK730Panels(slot);
}

void K730::syncOtherK730Panels(PageSlot slot)
{
    if (syncingPanels)
        return;
    syncingPanels = true;
    // Every widget of the application is scanned, and qobject_cast keeps only the doser panels.
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *other : all) {
        K730 *doser = qobject_cast<K730 *>(other);
        if (doser && doser != this)
            (doser->*slot)();
    }
    syncingPanels = false;
}

void K730::changeK730Name(const QString &name)
{
    for (const Header &header : headers) {
        // Each header gets the panel name and its page title: the name D1 gives "D1 - калибровка"
        // on the calibration header.
        qobject_cast<QLabel *>(widget(header.label))
            ->setText(name + QStringLiteral(" - ") + tr(header.title));
    }
}

// ---- Access level ----

bool K730::accessAllowsConfiguration() const
{
    // Only 0, 1 and 2 allow; the initial NoAccessLevel 4 and negative levels deny.
    return accessLevel >= 0 && accessLevel <= LastConfiguringLevel;
}

void K730::applyAccessLevel(int level)
{
    accessLevel = level;
    const bool allowed = accessAllowsConfiguration();
    widget("k730WorkParam")->setEnabled(allowed);
    widget("k730WorkConfiguration")->setEnabled(allowed);
    // In piece mode the calibration button keeps its state, since it is hidden there.
    if (displayMode != PieceDoser)
        widget("k730Calibration")->setEnabled(allowed);
    // The pages the level no longer opens are left for the main page.
    if (!allowed && ui.tabWidget->currentIndex() != MainPage
        && ui.tabWidget->currentIndex() != ServicePage)
        ui.tabWidget->setCurrentIndex(mainPageIndex);
}

// ---- Entries and command buttons ----

QString entryRefusal(const ZELK21Device &device, quint8 code, quint8 param, const QString &value)
{
    bool isNumber = false;
    value.trimmed().toDouble(&isNumber);
    if (!isNumber)
        return K730::tr("Значение не записано: введите число.");
    // The device's own reason is not shown; any refusal from it becomes the range text.
    if (!device.writeRefusal(code, param, value).isEmpty())
        return K730::tr("Значение не записано: вне допустимого диапазона.");
    return QString();
}

void K730::writePanelEntry(const Command *command, QString value)
{
    // The device refuses what its command cannot carry with a diagnostics line only:
    // the operator at the panel must see that the value was not written.
    const Command *own = command ? commands.value(command->getCommandKey()) : nullptr;
    const QString refusal = own && own->enabled ? entryRefusal(*this, own->code, own->param, value) : QString();
    // The refusal is found before the write and shown after it; `setDeviceData` runs in both cases
    // and does its own refusing.
    setDeviceData(command, value);
    if (!refusal.isEmpty())
        showRefusal(refusal);
}

void K730::pressPanelButton(const Command *command, QString value)
{
    // Zero, reference and tare carry no value: the release is the command, not an
    // empty entry.
    setDeviceData(command, value.isEmpty() ? QStringLiteral("0") : value);
}

void K730::showRefusal(const QString &text)
{
    QMessageBox box(this);
    setUpNoticeBox(box);
    box.setText(text);
    // `exec` blocks in a nested event loop until the operator closes the box.
    box.exec();
}

// ---- Manual controls ----

void K730::sendManualCommand(quint8 code, int value)
{
    // Names the command only: the device's own descriptor decides the coding.
    const ZELK21Command naming(code, 0, false, 0.0, 0.0, 0.0, Command_Types::UNSET_DATA_TYPE,
                               ZELK21Command::UNCNOWNCOMANDTYPE, 0, QString(), nullptr);
    // `naming` lives only for this call, so the pointer must not outlast it.
    setDeviceData(&naming, QString::number(value), 0, 0);
}

void K730::k730DownloadDose()
{
    sendManualCommand(DownloadDoseCode, 0);
}

void K730::k730UploadDose()
{
    sendManualCommand(UploadDoseCode, 0);
}

void K730::k730DoCycle()
{
    sendManualCommand(DoCycleCode, 0);
}

void K730::k730StopButton()
{
    sendManualCommand(StopCode, 0);
}

void K730::k730ErrorReset()
{
    sendManualCommand(ErrorResetCode, 0);
}

void K730::uploadBunkerPressed()
{
    // A press while the timer is running does not restart it.
    if (needToBeChecked || uploadBunkerTimer.isActive())
        return;
    // The first unload goes out after one interval, so a press shorter than 300 ms sends only the
    // stop from the release.
    uploadBunkerTimer.start(HopperUnloadIntervalMs);
}

void K730::uploadBunker()
{
    // If the flag gets set while the button is held, the next tick stops the timer without
    // sending.
    if (needToBeChecked) {
        uploadBunkerTimer.stop();
        return;
    }
    sendManualCommand(UnloadAllCode, 1);
}

void K730::uploadBunkerReleased()
{
    // The stop value 0 goes out on every release unless needToBeChecked is set, even when no tick
    // ever sent 1.
    uploadBunkerTimer.stop();
    stopUploadBunker();
}

void K730::stopUploadBunker()
{
    if (needToBeChecked) {
        uploadBunkerTimer.stop();
        return;
    }
    sendManualCommand(UnloadAllCode, 0);
}

// ---- Language change ----

void K730::changeEvent(QEvent *event)
{
    ZELK21Device::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui.retranslateUi(this);
        // The new texts leave the state labels empty until the next reply fills them.
        shownStatusBits = -1;
        // Rebuilds the error and state texts through `tr`, so they follow the new language too.
        initDeviceTexts();
    }
}
