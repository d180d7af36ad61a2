#pragma once

#include <QDialog>
#include <QTimer>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class SerialPort;
class ZELK21Link;

// The service form: the port settings group (baud rate and read timeout) and the close
// button, at absolute places. Builds only; the dialog connects everything.
class zelk21testguiClass
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QGroupBox *groupBox_3 = nullptr;
    QLabel *label_14 = nullptr;
    QComboBox *comPortRatecomboBox = nullptr;
    QLabel *label_61 = nullptr;
    QSpinBox *comPortWaitSpinBox = nullptr;
    QPushButton *closePushButton = nullptr;
};

// The service dialog: works the bus through a link of its own on the port that the
// main window opened (the port must outlive the dialog and is not owned). Construction
// applies the form's baud rate and read timeout to an open port through that link,
// which also sets the bus lock time to twice the read timeout. Every way of closing
// it runs the close action, so whoever opened it always learns that it closed. Kept
// when closed. GUI thread only.
class zelk21testgui : public QDialog
{
    Q_OBJECT
public:
    explicit zelk21testgui(SerialPort *port, QWidget *parent = nullptr);
    ~zelk21testgui() override;

    // The Escape key and the title bar's close run the close action too; otherwise the
    // main window would keep its kernel stopped and the dialog's port settings.
    void reject() override;

signals:
    // The close action: cyclic sending stopped, the link's thread ended; the dialog is
    // still visible and hides right after.
    void closeWasClicked();

public slots:
    // Applies the form's port settings when the port is open; the name only says
    // whether the system has a port at all.
    void openCOMPort(const QString &name);
    // The text is a baud rate in bit/s.
    void setCOMPortRate(const QString &text);
    void setCOMPortReadTimeout(int ms);
    void closeZelk21Test();

private:
    QString currentPortRate() const;
    QString currentPortReadTimeout() const;

    QTimer repeatTimer; // cyclic sending
    ZELK21Link *link;
    zelk21testguiClass ui;
};
