/*
 * Runs one recipe creation at a time. saveReceipt checks the name, creates the file and hands its
 * path to the owner; the dialog then waits, with both buttons disabled, until receiptWasSaved,
 * receiptWasNotSaved or the time-out ends the wait through endWaiting. The flag waitingForOwner
 * orders all of this: saves and cancels are ignored while it is set, and each ending acts only
 * while it is set, so one ending takes effect per save. The description arrows step the scroll bar
 * through scrollSteps and repeat while held.
 */
#include "savereceiptdialog.h"

#include "arrowrepeat.h"
#include "lineeditembedded.h"
#include "receiptdialog.h"
#include "recipestore.h"
#include "recipetiming.h"
#include "scrollsteps.h"
#include "texteditembedded.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

SaveReceiptDialog::SaveReceiptDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    setupUi(this);
    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    // After each use the dialog is hidden, not deleted, and the next creation reuses it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    descriptionTextEdit->setPlainText(recipestore::placeholder());

    warningBox = new QMessageBox(this);
    warningBox->setFont(font());
    warningBox->setTextFormat(Qt::RichText);
    warningBox->setIcon(QMessageBox::Warning);
    okButton = warningBox->addButton(QStringLiteral("Ok"), QMessageBox::YesRole);
    // Points at the shared value and is read anew at every step, so a change made elsewhere
    // applies from the next step.
    descriptionRepeatSpeedRef = &RecipeTiming::descriptionrepeatspeed;
    repeat = new ArrowRepeat(this);
    // Fires once per save; endWaiting stops it when the owner answers first.
    ownerAnswerTimer.setSingleShot(true);
    connect(&ownerAnswerTimer, &QTimer::timeout, this, &SaveReceiptDialog::ownerDidNotAnswer);

    connect(cancelButton, &QPushButton::clicked, this, &SaveReceiptDialog::cancelCreation);
    connect(saveButton, &QPushButton::clicked, this, &SaveReceiptDialog::saveReceipt);
    connect(descriptionTextEdit->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &SaveReceiptDialog::enableDescrScrollButtons);
    connect(upDescrButton, &QPushButton::pressed, this, &SaveReceiptDialog::upDescrButtonPressed);
    connect(upDescrButton, &QPushButton::released, this, &SaveReceiptDialog::upDescrButtonReleased);
    connect(downDescrButton, &QPushButton::pressed, this, &SaveReceiptDialog::downDescrButtonPressed);
    connect(downDescrButton, &QPushButton::released, this, &SaveReceiptDialog::downDescrButtonReleased);
    // setText does not emit textEdited, so this connection does not call itself again.
    connect(receiptNamelineEdit, &QLineEdit::textEdited, this, &SaveReceiptDialog::setReceiptname);
}

SaveReceiptDialog::~SaveReceiptDialog() = default;

void SaveReceiptDialog::warn(const QString &title, const QString &text)
{
    warningBox->setWindowTitle(title);
    warningBox->setText(text);
    // exec blocks in its own event loop until the operator closes the box.
    warningBox->exec();
}

void SaveReceiptDialog::saveReceipt()
{
    if (waitingForOwner)
        return;
    // Kept in a member because the owner's answer, which may come later, names the recipe from it.
    receiptName = receiptNamelineEdit->text();
    const QString title = QStringLiteral("Рецепт");
    // The name is checked before anything on disk is looked at.
    const QString refusal = recipestore::nameRefusal(receiptName);
    if (!refusal.isEmpty()) {
        // The box shows rich text, so the message is escaped to show its quote and angle
        // characters as written. The name below is escaped for the same reason, since it may hold
        // an ampersand.
        warn(title, refusal.toHtmlEscaped());
        return;
    }
    const QString folder = ReceiptDialog::storeFolder();
    const QString path = recipestore::filePath(folder, receiptName);
    if (path.isEmpty()) {
        warn(title, QStringLiteral("Папка рецептов недоступна"));
        return;
    }
    // create refuses only the exact path; this check also refuses a name that differs only in
    // letter case, or an entry of another kind.
    if (recipestore::nameTaken(folder, receiptName)) {
        warn(title, QStringLiteral("Рецепт с названием \"") + receiptName.toHtmlEscaped() + QStringLiteral("\" существует"));
        return;
    }
    if (!recipestore::create(path, descriptionTextEdit->document()->toPlainText())) {
        warn(title, QStringLiteral("Не удалось создать рецепт \"") + receiptName.toHtmlEscaped() + u'"');
        return;
    }
    // The flag and timer are set before the signal. A directly connected owner may answer inside
    // emit, and its answer counts only while waitingForOwner is true.
    saveButton->setEnabled(false);
    cancelButton->setEnabled(false);
    pendingPath = path;
    waitingForOwner = true;
    ownerAnswerTimer.start(RecipeTiming::ownerAnswerLimitMs);
    emit receiptCanBeSaved(path);
}

void SaveReceiptDialog::endWaiting()
{
    waitingForOwner = false;
    ownerAnswerTimer.stop();
    saveButton->setEnabled(true);
    cancelButton->setEnabled(true);
}

void SaveReceiptDialog::receiptWasSaved()
{
    // An answer that comes when none is awaited (after the time-out) changes nothing:
    // its recipe file is gone already, and a device's save makes no new one.
    if (!waitingForOwner)
        return;
    endWaiting();
    emit receiptSaved(receiptName);
    // Only the edits are cleared; receiptName keeps the saved name until the next save.
    clearReceiptForm();
    hide();
}

void SaveReceiptDialog::receiptWasNotSaved()
{
    if (!waitingForOwner)
        return;
    endWaiting();
    // A recipe without its device parameters is no recipe: it is not left in the list.
    recipestore::remove(pendingPath);
    warn(QStringLiteral("Рецепт"),
         QStringLiteral("Рецепт \"") + receiptName.toHtmlEscaped() + QStringLiteral("\" не сохранен"));
    clearReceiptForm();
    hide();
}

void SaveReceiptDialog::ownerDidNotAnswer()
{
    if (!waitingForOwner)
        return;
    endWaiting();
    // The created file is removed, as when the owner refuses.
    recipestore::remove(pendingPath);
    // The name and description stay, so that the operator can try again.
    warn(QStringLiteral("Рецепт"),
         QStringLiteral("Нет ответа: рецепт \"") + receiptName.toHtmlEscaped() + QStringLiteral("\" не сохранен"));
}

void SaveReceiptDialog::cancelCreation()
{
    // While the owner is awaited, the created file is left to an answer or the time-out, so a
    // cancel is ignored.
    if (waitingForOwner)
        return;
    clearReceiptForm();
    hide();
}

void SaveReceiptDialog::clearReceiptForm()
{
    receiptNamelineEdit->clear();
    // The placeholder goes back in, so the next recipe starts with it as its description.
    descriptionTextEdit->setPlainText(recipestore::placeholder());
}

void SaveReceiptDialog::setReceiptname(QString name)
{
    receiptNamelineEdit->setText(name);
}

void SaveReceiptDialog::enableDescrScrollButtons(int, int max)
{
    upDescrButton->setEnabled(false);
    // Down is enabled only when the text is taller than the view, meaning a maximum above zero. Up
    // starts disabled.
    downDescrButton->setEnabled(max > 0);
}

bool SaveReceiptDialog::scrollDescriptionUp()
{
    // step returns false at the end of the text. A release also clears autoRepeatActive, so either
    // one makes this step answer false.
    if (!scrollSteps::step(descriptionTextEdit->verticalScrollBar(), false, upDescrButton,
                           downDescrButton))
        autoRepeatActive = false;
    return autoRepeatActive;
}

bool SaveReceiptDialog::scrollDescriptionDown()
{
    if (!scrollSteps::step(descriptionTextEdit->verticalScrollBar(), true, upDescrButton,
                           downDescrButton))
        autoRepeatActive = false;
    return autoRepeatActive;
}

void SaveReceiptDialog::upDescrButtonPressed()
{
    autoRepeatActive = true;
    // The speed is read through a lambda at each step, so it is always the current value. The
    // step's answer is the one scrollDescriptionUp gives.
    repeat->start(nullptr, nullptr, [this] { return *descriptionRepeatSpeedRef; },
                  [this] { return scrollDescriptionUp(); });
}

void SaveReceiptDialog::upDescrButtonReleased()
{
    // Cleared as well as stopped, so any step run after the release answers false.
    autoRepeatActive = false;
    repeat->stop();
}

void SaveReceiptDialog::downDescrButtonPressed()
{
    autoRepeatActive = true;
    repeat->start(nullptr, nullptr, [this] { return *descriptionRepeatSpeedRef; },
                  [this] { return scrollDescriptionDown(); });
}

void SaveReceiptDialog::downDescrButtonReleased()
{
    autoRepeatActive = false;
    repeat->stop();
}
