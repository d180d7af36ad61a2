#pragma once

// The owner window that places the recipe button, as a panel would: it opens the
// dialogs when the button asks, and answers the save, rewrite and load requests with
// a real bus device on the simulated K730 (a fresh read of the doser, then the
// device's recipe save; or the device's recipe load). It can answer at once, late or
// never. GUI thread only.

#include "receiptbutton.h"
#include "zelk21device.h"

#include <QTimer>
#include <QWidget>

#include <functional>

// Three recipe commands of doser 1: one and two decimals, and an integer.
class RecipeDevice : public ZELK21Device
{
    Q_OBJECT
public:
    explicit RecipeDevice(SerialPort *port, QWidget *parent)
        : ZELK21Device(port, 1, 0, 0, 0, false, true, false, parent)
    {
        addCommand(0x40, 0, true, 0, 0, 0, Command_Types::FIXED_POINT_1, ZELK21Command::RW, 0, QString());
        addCommand(0x41, 0, true, 0, 0, 0, Command_Types::FIXED_POINT_2, ZELK21Command::RW, 0, QString());
        addCommand(0x41, 1, true, 0, 0, 0, Command_Types::RAW_INT32, ZELK21Command::RW, 0, QString());
        setReceiptTableName(QStringLiteral("дозатор 1"));
        hide();
    }

protected:
    void processDeviceReply(const ZELK21DataPacket &, const quint32 &, const quint32 &) override {}
};

class RecipeOwner : public QWidget
{
    Q_OBJECT
public:
    enum class Answer { AtOnce, Late, Never };

    explicit RecipeOwner(SerialPort *port)
        : button(new ReceiptButton(this)), device(new RecipeDevice(port, this))
    {
        connect(button, &ReceiptButton::receiptDialogOpened, button, &ReceiptButton::showReceiptDialog);
        connect(button, &ReceiptButton::createReceiptButtonClicked, button,
                &ReceiptButton::showCreateReceiptDialog);
        connect(button, &ReceiptButton::receiptCanBeSaved, this, [this](const QString &path) {
            ++requests;
            respond([this, path] {
                if (storeParameters(path))
                    button->receiptWasSaved();
                else
                    button->receiptWasNotSaved();
            });
        });
        connect(button, &ReceiptButton::receiptCanBeRewrited, this, [this](const QString &path) {
            ++requests;
            respond([this, path] {
                if (storeParameters(path))
                    button->receiptWasRewrited();
                else
                    button->receiptWasNotRewrited();
            });
        });
        connect(button, &ReceiptButton::receiptCanBeLoaded, this, [this](const QString &path) {
            ++requests;
            respond([this, path] {
                if (device->loadReceiptInformation(path))
                    button->receiptWasLoaded();
                else
                    button->receiptWasNotLoaded();
            });
        });
    }

    ReceiptButton *const button;
    RecipeDevice *const device;
    Answer answer = Answer::AtOnce;
    int lateMs = 300;
    int requests = 0;
    // The answer held back by `Answer::Never`, for a test that gives it after all.
    std::function<void()> heldBack;

    // The doser's current parameters, read afresh, into the recipe file; a test may play
    // an owner's save that comes late.
    bool storeParameters(const QString &path)
    {
        device->updateAllInformation(true);
        return device->saveReceiptInformation(path);
    }

private:
    void respond(const std::function<void()> &act)
    {
        switch (answer) {
        case Answer::AtOnce:
            act();
            break;
        case Answer::Late:
            QTimer::singleShot(lateMs, this, act);
            break;
        case Answer::Never:
            heldBack = act;
            break;
        }
    }
};
