#pragma once

#include "recipeforms.h"

#include <QDialog>
#include <QTimer>

class ArrowRepeat;
class QMessageBox;
class QPushButton;

// The recipe creation dialog: the operator enters a name and a description; the
// dialog checks the name, creates the recipe file with its description and hands the
// file's path to the owner, who stores the device parameters into it and answers
// `receiptWasSaved` or `receiptWasNotSaved`. A refused or failed save, or an owner that
// does not answer in time, leaves no recipe file behind and says so. GUI thread only.
class SaveReceiptDialog : public QDialog, public Ui::saveReceiptDialogForm
{
    Q_OBJECT
public:
    explicit SaveReceiptDialog(QWidget *parent);
    ~SaveReceiptDialog() override;

    // While the owner's answer is awaited (both buttons disabled).
    bool isWaitingForOwner() const { return waitingForOwner; }
    QMessageBox *warning() const { return warningBox; }

signals:
    // The new recipe file; the owner stores the device parameters into it and answers.
    void receiptCanBeSaved(QString path);
    // The recipe's name, once the owner confirmed the save.
    void receiptSaved(QString name);

public slots:
    void receiptWasSaved();
    void receiptWasNotSaved();

private slots:
    void saveReceipt();
    void cancelCreation();
    void enableDescrScrollButtons(int min, int max);
    void upDescrButtonPressed();
    void upDescrButtonReleased();
    void downDescrButtonPressed();
    void downDescrButtonReleased();
    void setReceiptname(QString name);

private:
    void clearReceiptForm();
    bool scrollDescriptionUp();
    bool scrollDescriptionDown();
    void ownerDidNotAnswer();
    void endWaiting();
    void warn(const QString &title, const QString &text);

    bool autoRepeatActive = false;
    const unsigned int *descriptionRepeatSpeedRef;
    QMessageBox *warningBox;
    QPushButton *okButton;
    QString receiptName;
    QString pendingPath;
    bool waitingForOwner = false;
    QTimer ownerAnswerTimer;
    ArrowRepeat *repeat;
};
