#pragma once

#include "k730panelform.h"
#include "zelk21device.h"

#include <QPalette>
#include <QString>
#include <QTimer>

#include <initializer_list>

class ComboBoxEmbedded;
class QEvent;
class QLabel;

// The box text for an operator's entry that `device`'s command (`code`, `param`) cannot
// carry (not a number, or out of its range); empty when it can be written. The main
// window's fields and the doser panel's entries refuse alike.
QString entryRefusal(const ZELK21Device &device, quint8 code, quint8 param, const QString &value);

// One K730 doser of the line: a bus device whose widget is at the same time the doser's
// ten-page panel. It knows the controller's 70 commands, its error and state texts and
// what its replies mean for the panel (working state, load receptor, software version,
// weight decimals and unit, the parts that depend on the output functions and the
// dosing algorithm); it writes the panel's entries (refusing with a box what a command
// cannot carry) and command buttons, runs the manual controls and the hold-to-run
// hopper unload, mirrors page changes on every other doser panel and gates its
// configuration pages by the applied access level. GUI thread only.
class K730 : public ZELK21Device
{
    Q_OBJECT
public:
    enum DisplayMode { WeighingDoser = 0, PieceDoser = 10 };
    // Weight decimals until the controller reports its own.
    static constexpr int DefaultWeightDecimals = 3;
    // Tick of the hopper unload while its button is held.
    static constexpr int HopperUnloadIntervalMs = 300;

    K730(SerialPort *port, int address0, int address1, int address2, int address3,
         bool pathAddressing, bool active, bool needToBeChecked, QWidget *parent);
    ~K730() override;

    // The weight decimals the controller last reported (0x40/0), 3 until then; every
    // weight command writes with them.
    int weightDecimals() const { return weightDecimalCount; }
    QString maxWeightText() const;
    QString weightUnitText() const;
    QString weightFormatMask() const;
    QString versionText() const { return softwareVersion; }
    void setDisplayMode(int mode);
    void initDeviceTexts();

    void initCommands() override;
    // Levels 0 to 2 may open the work-parameter, configuration and calibration pages.
    void applyAccessLevel(int level) override;

public slots:
    void showMain();
    void showK730WorkParam();

private slots:
    void showK730WorkConf();
    void showK730Calibration();
    void showK730Service();
    void k730DownloadDose();
    void k730UploadDose();
    void k730DoCycle();
    void k730StopButton();
    void k730ErrorReset();
    void uploadBunker();
    void stopUploadBunker();
    void uploadBunkerPressed();
    void uploadBunkerReleased();
    void showK730BlindConfiguration();
    void showK730ThroughWeightConfiguration();
    void showK730AttivatoreConfiguration();
    void showK730RoughDownloadConfiguration();
    void showK730TechOperationConfiguration();
    void changeK730Name(const QString &name);
    // An operator's entry on the panel (a field, a list): written when the command can
    // carry it, else refused with a box the operator sees and nothing sent.
    void writePanelEntry(const Command *command, QString value);
    // A command button's release: a button that carries no value sends its command
    // with the value 0.
    void pressPanelButton(const Command *command, QString value);

protected:
    void changeEvent(QEvent *event) override;
    void processDeviceReply(const ZELK21DataPacket &reply, const quint32 &replyNumber,
                            const quint32 &expectedCount) override;

private:
    using PageSlot = void (K730::*)();

    QWidget *widget(const char *name) const;
    ComboBoxEmbedded *combo(const char *name) const;
    void setShown(std::initializer_list<const char *> names, bool shown) const;

    // Selects the page on this panel and, through the slot, on every other doser panel.
    void showMirrored(int page, PageSlot slot);
    void syncOtherK730Panels(PageSlot slot);
    bool accessAllowsConfiguration() const;
    // Writes the manual command `code` with the value through the device's own command.
    void sendManualCommand(quint8 code, int value);
    // Shows `text` in the panel's notice box, the kind the main window warns in.
    void showRefusal(const QString &text);

    void showWorkingState(quint8 status);
    void applyOutputFunction(bool triac4, int value);
    void applyAlgorithm(int value);
    void applyWeightDecimals(int decimals);
    void retypeWeightCommands();
    void applyWeightUnit(int unit);

    int weightUnit = -1;
    int totalsUnit = -1;
    int weightDecimalCount = DefaultWeightDecimals;
    int totalsDecimalCount = -1;
    QString softwareVersion = QStringLiteral("--");
    double softwareVersionNumber = 0.0;
    Ui_K730UiClass ui;
    QPalette workingPalette;
    // The status bits that showWorkingState last put on the panel; -1 when none are.
    int shownStatusBits = -1;
    int mainPageIndex = 0;
    int displayMode = WeighingDoser;
    QTimer uploadBunkerTimer;
    // No level has been applied yet: the configuration pages stay closed.
    int accessLevel = NoAccessLevel;

    static constexpr int NoAccessLevel = 4;             // ACCESS_DENY
    static constexpr int LastConfiguringLevel = 2;      // ACCESS_TECHNOLOGIST
    static bool syncingPanels;
};
