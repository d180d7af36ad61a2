#pragma once

#include <QString>

class LineEditEmbedded;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;

// One group that shows a received reply: its flag boxes, its fields and its two value
// views, each named after the data block's widget with the group's suffix ("ao_2").
struct ReceivedGroup
{
    // The bits of the data control byte, highest first, as the flag boxes stand for them.
    enum Flag { SubLData, SD, LG, CS, IC, WTS, FlagCount };
    // The packet fields in packet order: source address, error or phase, code,
    // parameter, status, value bytes 0 to 3.
    enum Field { AO, NTXT, Code, Index, Status, Data0, Data1, Data2, Data3, FieldCount };

    QGroupBox *group = nullptr;
    QCheckBox *flags[FlagCount] = {};
    QLineEdit *fields[FieldCount] = {};
    QLineEdit *integerView = nullptr;
    QLineEdit *fixedPointView = nullptr;
};

// The service form: address and data blocks of the packet to send, five received
// groups, cyclic sending, port settings, log view, indicators and tool buttons, at
// absolute places for the touch screen. Builds and labels only; the dialog connects
// its own slots. GUI thread only.
class zelk21testguiClass
{
public:
    static constexpr int ReceivedGroups = 5;
    static constexpr int NarrowWidth = 335;
    static constexpr int WideWidth = 645;
    static constexpr int Height = 575;
    // The longest read time-out the form offers: the reply collection ends after
    // 1000 ms anyway, and twice it stays a valid bus lock time.
    static constexpr int MaxReadTimeoutMs = 1000;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    // Address block.
    QGroupBox *addressGroupBox = nullptr;
    QCheckBox *subLAddress = nullptr;
    QCheckBox *md = nullptr;
    QCheckBox *time = nullptr;
    QLabel *addressLabels[4] = {};
    LineEditEmbedded *addresLineEdit[4] = {};

    // Data block.
    QGroupBox *dataGroupBox = nullptr;
    QCheckBox *dataFlags[ReceivedGroup::FlagCount] = {};
    QLabel *dataLabels[ReceivedGroup::FieldCount] = {};
    LineEditEmbedded *dataFields[ReceivedGroup::FieldCount] = {};
    QLineEdit *data4_13 = nullptr; // integer view
    QLineEdit *data4_12 = nullptr; // fixed-point view
    QLabel *label_73 = nullptr;
    QLabel *label_74 = nullptr;
    QCheckBox *floatDigitsEnable = nullptr;
    QLabel *floatDigitsLabel = nullptr;
    QSpinBox *floatDigitsSpinBox = nullptr;
    QLabel *label_63 = nullptr;
    LineEditEmbedded *dataSum = nullptr;

    ReceivedGroup received[ReceivedGroups];
    QLabel *receivedLabels[ReceivedGroups][ReceivedGroup::FieldCount + 2] = {};

    // Sending.
    QPushButton *sendCommandButton = nullptr;
    QGroupBox *repeatSendGroupBox = nullptr;
    QLabel *label_15 = nullptr;
    QSpinBox *intervalSpinBox = nullptr;
    QPushButton *stopPushButton = nullptr;

    // Log.
    QGroupBox *groupBox_4 = nullptr;
    QTextEdit *errorTextEdit = nullptr;

    // Port settings.
    QGroupBox *groupBox_3 = nullptr;
    QCheckBox *expandCheckBox = nullptr;
    QLabel *label_13 = nullptr;
    QLabel *label_14 = nullptr;
    QComboBox *comPortNameComboBox = nullptr;
    QComboBox *comPortRatecomboBox = nullptr;
    QLabel *label_61 = nullptr;
    QSpinBox *comPortWaitSpinBox = nullptr;

    // Indicators, tools and closing.
    QLabel *badSignalLabel = nullptr;
    QLabel *goodSignalLabel = nullptr;
    QPushButton *closePushButton = nullptr;
    QPushButton *scrKbrd = nullptr;
    QPushButton *taskMgr = nullptr;
    QPushButton *screenCalibr = nullptr;
    QPushButton *chkdsk = nullptr;
};
