#pragma once

#include <QPushButton>

class QFile;
class ReceiptDialog;

// The recipe store's one point of contact for an owner window: a button showing the
// current recipe's name, owning the management dialog (which owns the creation
// dialog). It relays the dialogs' save, rewrite and load requests as its own signals
// and hands the owner's answers back; it keeps the current recipe's name in
// "lastreceipt.dat" (Windows-1251) in the recipe folder. GUI thread only.
class ReceiptButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(uint repeatdelay READ repeatDelay WRITE setRepeatDelay)
    Q_PROPERTY(uint repeatspeed READ repeatSpeed WRITE setRepeatSpeed)
    Q_PROPERTY(uint descriptionrepeatspeed READ descriptionRepeatSpeed WRITE setDescriptionRepeatSpeed)

public:
    explicit ReceiptButton(QWidget *parent);
    ~ReceiptButton() override;

    uint repeatDelay() const;
    void setRepeatDelay(uint ms);
    uint repeatSpeed() const;
    void setRepeatSpeed(uint ms);
    uint descriptionRepeatSpeed() const;
    void setDescriptionRepeatSpeed(uint ms);

    // The name in "lastreceipt.dat" when it is a safe name of a listed recipe, else empty.
    QString readLastReceiptName();
    // The last recipe's file, or empty when there is none.
    QString lastReceiptPath();
    void adjustDialogsSize();
    ReceiptDialog *dialog() const { return receiptDialog; }

signals:
    void receiptCanBeSaved(QString path);
    void receiptCanBeRewrited(QString path);
    void receiptCanBeLoaded(QString path);
    void receiptDialogOpened();
    void receiptDialogClosed();
    void createReceiptButtonClicked();

public slots:
    void closeAllForms();
    void showReceiptDialog();
    void showCreateReceiptDialog();
    void enableOrDisableReceiptsManageButtons(bool enable);
    void enableChangeLoadReceiptButtons();
    void desableChangeLoadReceiptButtons();
    void desableLoadReceiptButton();
    void receiptWasSaved();
    void receiptWasNotSaved();
    void receiptWasRewrited();
    void receiptWasNotRewrited();
    void receiptWasLoaded(QString receipt_name = QString());
    void receiptWasNotLoaded();

private slots:
    void setReceiptName(QString name);
    void setReceiptNameAfterRenamed(QString oldName, QString newName);

private:
    void writeLastReceiptName(const QString &name);
    static QString noReceiptText();

    ReceiptDialog *receiptDialog;
    QFile *lastReceiptFile;
};
