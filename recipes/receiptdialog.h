#pragma once

#include "recipeforms.h"

#include <QDialog>
#include <QDir>
#include <QTimer>

class ArrowRepeat;
class QMessageBox;
class QPushButton;
class SaveReceiptDialog;

// The recipe management dialog: lists the recipes of the recipe folder, shows and
// stores the selected recipe's description, and loads, rewrites, renames and deletes
// recipes. Load and rewrite are requests to the owner (`receiptCanBeLoaded`,
// `receiptCanBeRewrited`), who answers through the answer slots; until then the five
// action buttons are disabled, and when no answer comes within the owner limit they
// are given back with a warning. The label and the recipe button name only a recipe
// that was really loaded or rewritten. The factory recipe and read-only files are not
// changed. GUI thread only.
class ReceiptDialog : public QDialog, public Ui::receiptDialogForm
{
    Q_OBJECT
public:
    explicit ReceiptDialog(QWidget *parent);
    ~ReceiptDialog() override;

    // The recipe folder as a Windows path ("D://programs//" or "C://programs//") once
    // settled, and the folder object used for the listing.
    static QString receiptsStorePath;
    static QDir receiptsStoreDir;
    // The recipe folder on this machine; empty when it could not be made.
    static QString storeFolder();

    void selectCurrentReceipt(const QString &name);
    void adjustDialogsSize();
    SaveReceiptDialog *creationDialog() const { return saveReceiptDialog; }
    QMessageBox *question() const { return questionBox; }
    QMessageBox *warning() const { return warningBox; }
    // The name of the recipe last loaded or rewritten as the owner confirmed.
    QString currentReceipt() const { return currentReceiptName; }
    bool isRequestPending() const { return requestPending; }

signals:
    void receiptCanBeRewrited(QString path);
    void receiptCanBeLoaded(QString path);
    void receiptLoaded(QString name);
    void receiptRewrited(QString name);
    void receiptRenamed(QString oldName, QString newName);

public slots:
    void receiptWasRewrited();
    void receiptWasNotRewrited();
    void receiptWasLoaded(QString receipt_name);
    void receiptWasLoaded();
    void receiptWasNotLoaded();
    void enableChangeLoadReceiptButtons();
    void desableLoadReceiptButton();
    void desableChangeLoadReceiptButtons();
    void showCreateReceiptDialog();
    static void createReceiptsStoreDir();

private slots:
    void renameReceipt(QString newName);
    void saveReceiptDescription(QString text);
    void itemSelectionChangedAction();
    void setUpDownButtonsState();
    void deleteReceipt();
    void loadReceipt();
    void rewriteReceipt();
    void enableScrollButtons(int min, int max);
    void enableDescrScrollButtons(int min, int max);
    void upButtonPressed();
    void upButtonReleased();
    void downButtonPressed();
    void downButtonReleased();
    void upDescrButtonPressed();
    void upDescrButtonReleased();
    void downDescrButtonPressed();
    void downDescrButtonReleased();
    void addNewReceipt(QString name);
    void closeWindow();

private:
    enum class Request { None, Load, Rewrite };

    void fillReceiptsList();
    void clearReceiptForm();
    void showReceiptDescription(QString name);
    static QString receiptNameFromItem(QString text);
    bool receiptExistsInList(const QString &name) const;
    bool mayModify(const QString &name) const;
    bool confirm(const QString &title, const QString &text);
    void warn(const QString &title, const QString &text);
    void setActionButtonsEnabled(bool enabled);
    void startRequest(Request request, const QString &name);
    void finishRequest();
    void ownerDidNotAnswer();
    void connectSelection();
    void disconnectSelection();
    bool moveSelectionUp();
    bool moveSelectionDown();
    bool scrollDescriptionUp();
    bool scrollDescriptionDown();
    void listArrowPressed(bool down);
    void listArrowReleased(bool down);
    void descriptionArrowPressed(bool down);
    void descriptionArrowReleased();
    int currentRow() const;

    SaveReceiptDialog *saveReceiptDialog;
    const unsigned int *repeatDelayRef;
    const unsigned int *repeatSpeedRef;
    const unsigned int *descriptionRepeatSpeedRef;
    bool autoRepeatActive = false;
    bool firstStepPending = false;
    bool loadEnabled = true;
    bool changeEnabled = true;
    bool listScrollable = false;
    QMessageBox *questionBox;
    QMessageBox *warningBox;
    QPushButton *yesButton;
    QPushButton *okButton;
    QString currentReceiptName;
    // The recipe of the request awaiting the owner's answer; kept past the time-out, so
    // that a late answer still names the right recipe.
    QString pendingName;
    Request pendingRequest = Request::None;
    bool requestPending = false;
    QTimer ownerAnswerTimer;
    QMetaObject::Connection selectionConnection;
    ArrowRepeat *repeat;
};
