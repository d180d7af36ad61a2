/*
 * Implements ReceiptButton. The constructor creates the management dialog with no parent and
 * points lastReceiptFile at lastreceipt.dat in the recipe folder. It then wires the dialogs'
 * signals either to the button's own signals or to the slots that update its text. The owner's
 * answers arrive through the public slots, which hand them unchanged to the management or creation
 * dialog. The button's text is the current recipe name; the placeholder text stands for none.
 */
#include "receiptbutton.h"

#include "receiptdialog.h"
#include "recipestore.h"
#include "recipetiming.h"
#include "savereceiptdialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

// Shared by every button and dialog: the repeat delay, the list step and the description step, in
// milliseconds. A button's three properties read and write these statics, so setting one on any
// button changes it for all.
unsigned int RecipeTiming::repeatdelay = 300;
unsigned int RecipeTiming::repeatspeed = 100;
unsigned int RecipeTiming::descriptionrepeatspeed = 5;
// How long a load or rewrite request waits for the owner's answer before the dialog gives its
// buttons back.
int RecipeTiming::ownerAnswerLimitMs = 30000;

ReceiptButton::ReceiptButton(QWidget *parent)
    : QPushButton(parent)
{
    setText(noReceiptText());
    // No parent, so the dialog is its own top-level window; the destructor deletes it.
    receiptDialog = new ReceiptDialog(nullptr);
    receiptDialog->hide();
    // The dialog has settled the recipe folder by now.
    const QString folder = ReceiptDialog::storeFolder();
    // Without a recipe folder, the file gets an empty name. writeLastReceiptName and
    // readLastReceiptName treat that as having no file.
    lastReceiptFile = new QFile(folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("lastreceipt.dat")));

    SaveReceiptDialog *creation = receiptDialog->creationDialog();
    // Loads, rewrites and new saves all go through setReceiptName, which sets the text and records
    // it in lastreceipt.dat.
    connect(receiptDialog, &ReceiptDialog::receiptLoaded, this, &ReceiptButton::setReceiptName);
    connect(receiptDialog, &ReceiptDialog::receiptRewrited, this, &ReceiptButton::setReceiptName);
    connect(receiptDialog, &ReceiptDialog::receiptRenamed, this, &ReceiptButton::setReceiptNameAfterRenamed);
    connect(creation, &SaveReceiptDialog::receiptSaved, this, &ReceiptButton::setReceiptName);
    // These three connect signals to signals. A request raised by a dialog is re-emitted by the
    // button with the same path, for the owner to act on.
    connect(creation, &SaveReceiptDialog::receiptCanBeSaved, this, &ReceiptButton::receiptCanBeSaved);
    connect(receiptDialog, &ReceiptDialog::receiptCanBeRewrited, this, &ReceiptButton::receiptCanBeRewrited);
    connect(receiptDialog, &ReceiptDialog::receiptCanBeLoaded, this, &ReceiptButton::receiptCanBeLoaded);
    connect(receiptDialog->closeButton, &QPushButton::clicked, this, &ReceiptButton::receiptDialogClosed);
    connect(receiptDialog->createReceiptButton, &QPushButton::clicked, this,
            &ReceiptButton::createReceiptButtonClicked);
    // A click only emits receiptDialogOpened; it does not show the dialog itself.
    connect(this, &QPushButton::clicked, this, &ReceiptButton::receiptDialogOpened);
}

ReceiptButton::~ReceiptButton()
{
    delete receiptDialog;
    delete lastReceiptFile;
}

QString ReceiptButton::noReceiptText()
{
    return QStringLiteral("рецепт отсутствует");
}

// Each property reads or writes a shared static rather than a member of this button.
uint ReceiptButton::repeatDelay() const { return RecipeTiming::repeatdelay; }
void ReceiptButton::setRepeatDelay(uint ms) { RecipeTiming::repeatdelay = ms; }
uint ReceiptButton::repeatSpeed() const { return RecipeTiming::repeatspeed; }
void ReceiptButton::setRepeatSpeed(uint ms) { RecipeTiming::repeatspeed = ms; }
uint ReceiptButton::descriptionRepeatSpeed() const { return RecipeTiming::descriptionrepeatspeed; }
void ReceiptButton::setDescriptionRepeatSpeed(uint ms) { RecipeTiming::descriptionrepeatspeed = ms; }

void ReceiptButton::closeAllForms()
{
    receiptDialog->creationDialog()->hide();
    receiptDialog->hide();
}

void ReceiptButton::showReceiptDialog()
{
    const QString factory = recipestore::filePath(ReceiptDialog::storeFolder(), recipestore::factoryName());
    // The missing factory recipe is only warned about; the dialog opens anyway.
    if (factory.isEmpty() || !QFileInfo::exists(factory)) {
        QMessageBox::warning(this, QStringLiteral("Рецепт"),
                             QStringLiteral("При вводе в эксплуатацию создайте рецепт \"заводские установки\""),
                             QMessageBox::Ok);
    }
    receiptDialog->show();
    // The placeholder text is passed as an empty name, so the dialog selects its first row
    // instead.
    receiptDialog->selectCurrentReceipt(text() == noReceiptText() ? QString() : text());
}

void ReceiptButton::showCreateReceiptDialog() { receiptDialog->showCreateReceiptDialog(); }

void ReceiptButton::enableOrDisableReceiptsManageButtons(bool enable)
{
    // Only the disabling half acts; true does nothing here.
    if (!enable)
        desableChangeLoadReceiptButtons();
}

void ReceiptButton::enableChangeLoadReceiptButtons() { receiptDialog->enableChangeLoadReceiptButtons(); }
void ReceiptButton::desableChangeLoadReceiptButtons() { receiptDialog->desableChangeLoadReceiptButtons(); }
void ReceiptButton::desableLoadReceiptButton() { receiptDialog->desableLoadReceiptButton(); }
void ReceiptButton::receiptWasSaved() { receiptDialog->creationDialog()->receiptWasSaved(); }
void ReceiptButton::receiptWasNotSaved() { receiptDialog->creationDialog()->receiptWasNotSaved(); }
void ReceiptButton::receiptWasRewrited() { receiptDialog->receiptWasRewrited(); }
void ReceiptButton::receiptWasNotRewrited() { receiptDialog->receiptWasNotRewrited(); }
void ReceiptButton::receiptWasLoaded(QString receipt_name) { receiptDialog->receiptWasLoaded(receipt_name); }
void ReceiptButton::receiptWasNotLoaded() { receiptDialog->receiptWasNotLoaded(); }

void ReceiptButton::setReceiptName(QString name)
{
    setText(name);
    writeLastReceiptName(name);
}

void ReceiptButton::setReceiptNameAfterRenamed(QString oldName, QString newName)
{
    // A rename of any recipe other than the one shown leaves the text and lastreceipt.dat as they
    // are.
    if (text() != oldName)
        return;
    setText(newName);
    writeLastReceiptName(newName);
}

void ReceiptButton::writeLastReceiptName(const QString &name)
{
    // With no recipe folder, nothing is written.
    if (!lastReceiptFile->fileName().isEmpty())
        recipestore::writeLastName(lastReceiptFile->fileName(), name);
}

QString ReceiptButton::readLastReceiptName()
{
    if (lastReceiptFile->fileName().isEmpty())
        return QString();
    return recipestore::readLastName(lastReceiptFile->fileName(), ReceiptDialog::storeFolder());
}

QString ReceiptButton::lastReceiptPath()
{
    const QString name = readLastReceiptName();
    // Empty when no valid name is stored; otherwise the name is turned into a file path in the
    // current recipe folder.
    return name.isEmpty() ? QString() : recipestore::filePath(ReceiptDialog::storeFolder(), name);
}

void ReceiptButton::adjustDialogsSize()
{
    receiptDialog->adjustDialogsSize();
}
