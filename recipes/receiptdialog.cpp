/*
 * Implements the recipe management dialog: a list of recipe names from the recipe folder, plus a
 * name field and a description box for the selected recipe. Deletes, renames and description edits
 * go straight to recipestore. Loads and rewrites are only asked of the owner through
 * receiptCanBeLoaded and receiptCanBeRewrited. The dialog then waits, with its action buttons off,
 * for a receiptWas answer or for ownerAnswerTimer. The arrows step the selection or scroll the
 * description through ArrowRepeat. The recipe folder is kept in statics shared by all instances.
 */
#include "receiptdialog.h"

#include "arrowrepeat.h"
#include "lineeditembedded.h"
#include "recipestore.h"
#include "recipetiming.h"
#include "savereceiptdialog.h"
#include "scrollsteps.h"
#include "texteditembedded.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

// Set by createReceiptsStoreDir whenever a dialog is built. storeFolder reads it for any instance
// and for ReceiptButton.
QString ReceiptDialog::receiptsStorePath;
QDir ReceiptDialog::receiptsStoreDir;

namespace {

// A name shown inside a rich-text box, between quotation marks.
QString quoted(const QString &name)
{
    // Escaped so that a name holding < or & shows as text in the rich-text message boxes.
    return u'"' + name.toHtmlEscaped() + u'"';
}

} // namespace

ReceiptDialog::ReceiptDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    // Starts false; enableScrollButtons sets it from the list's scroll range.
    listScrollable = false;
    setupUi(this);
    // Recipe names are shown as written, never read as markup.
    currentReceiptNameLabel->setTextFormat(Qt::PlainText);
    setModal(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_DeleteOnClose, false);

    questionBox = new QMessageBox(this);
    questionBox->setFont(font());
    questionBox->setTextFormat(Qt::RichText);
    questionBox->setIcon(QMessageBox::Question);
    QPushButton *noButton = questionBox->addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    // No is the default, and confirm counts anything but the Yes button as a refusal.
    questionBox->setDefaultButton(noButton);
    yesButton = questionBox->addButton(QStringLiteral("Да"), QMessageBox::YesRole);

    warningBox = new QMessageBox(this);
    warningBox->setFont(font());
    warningBox->setTextFormat(Qt::RichText);
    warningBox->setIcon(QMessageBox::Warning);
    okButton = warningBox->addButton(QStringLiteral("Ok"), QMessageBox::YesRole);

    // Pointers to the shared statics, read at each pause, so a change through any ReceiptButton
    // property applies at once.
    repeatDelayRef = &RecipeTiming::repeatdelay;
    repeatSpeedRef = &RecipeTiming::repeatspeed;
    descriptionRepeatSpeedRef = &RecipeTiming::descriptionrepeatspeed;
    loadEnabled = true;
    changeEnabled = true;
    repeat = new ArrowRepeat(this);
    // Armed by startRequest and stopped by finishRequest. On timeout, ownerDidNotAnswer runs.
    ownerAnswerTimer.setSingleShot(true);
    connect(&ownerAnswerTimer, &QTimer::timeout, this, &ReceiptDialog::ownerDidNotAnswer);

    // Parentless like this dialog; the destructor deletes it.
    saveReceiptDialog = new SaveReceiptDialog(nullptr);
    saveReceiptDialog->hide();

    // Made through connectSelection so the handle is kept. The list arrows can then cut and
    // restore just this connection.
    connectSelection();
    connect(receiptListWidget->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ReceiptDialog::enableScrollButtons);
    connect(descriptionTextEdit->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ReceiptDialog::enableDescrScrollButtons);
    connect(deleteReceiptButton, &QPushButton::clicked, this, &ReceiptDialog::deleteReceipt);
    connect(loadReceiptButton, &QPushButton::clicked, this, &ReceiptDialog::loadReceipt);
    connect(changeReceiptButton, &QPushButton::clicked, this, &ReceiptDialog::rewriteReceipt);
    connect(receiptNamelineEdit, &QLineEdit::textEdited, this, &ReceiptDialog::renameReceipt);
    connect(descriptionTextEdit, &TextEditEmbedded::descriptionChanged, this,
            &ReceiptDialog::saveReceiptDescription);
    connect(saveReceiptDialog, &SaveReceiptDialog::receiptSaved, this, &ReceiptDialog::addNewReceipt);
    connect(closeButton, &QPushButton::clicked, this, &ReceiptDialog::closeWindow);
    connect(upButton, &QPushButton::pressed, this, &ReceiptDialog::upButtonPressed);
    connect(upButton, &QPushButton::released, this, &ReceiptDialog::upButtonReleased);
    connect(downButton, &QPushButton::pressed, this, &ReceiptDialog::downButtonPressed);
    connect(downButton, &QPushButton::released, this, &ReceiptDialog::downButtonReleased);
    connect(upDescrButton, &QPushButton::pressed, this, &ReceiptDialog::upDescrButtonPressed);
    connect(upDescrButton, &QPushButton::released, this, &ReceiptDialog::upDescrButtonReleased);
    connect(downDescrButton, &QPushButton::pressed, this, &ReceiptDialog::downDescrButtonPressed);
    connect(downDescrButton, &QPushButton::released, this, &ReceiptDialog::downDescrButtonReleased);

    // Runs last, after all widgets exist; it sets the shared folder for every dialog.
    createReceiptsStoreDir();
}

ReceiptDialog::~ReceiptDialog()
{
    delete saveReceiptDialog;
}

// ---- The recipe folder ----

void ReceiptDialog::createReceiptsStoreDir()
{
    receiptsStorePath = recipestore::settleFolder();
    const QString folder = storeFolder();
    // When there is no usable folder, receiptsStoreDir keeps its previous path.
    if (!folder.isEmpty())
        receiptsStoreDir.setPath(folder);
}

QString ReceiptDialog::storeFolder()
{
    // Mapped at each use: the folder follows the data prefix.
    const QString folder = recipestore::hostFolder(receiptsStorePath);
    // An empty result means there is no recipe folder. Callers then get an empty list and empty
    // file paths.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

// ---- List, selection and description ----

QString ReceiptDialog::receiptNameFromItem(QString text)
{
    // Each item holds the name plus a newline (see fillReceiptsList), so dropping the last
    // character gives the name back: "Mix\n" becomes "Mix".
    text.chop(1);
    return text;
}

int ReceiptDialog::currentRow() const
{
    return receiptListWidget->currentRow();
}

void ReceiptDialog::connectSelection()
{
    // The check keeps a second connect from running the handler twice per change.
    // disconnectSelection resets the handle so that the next call connects again.
    if (!selectionConnection)
        selectionConnection = connect(receiptListWidget, &QListWidget::itemSelectionChanged, this,
                                      &ReceiptDialog::itemSelectionChangedAction);
}

void ReceiptDialog::disconnectSelection()
{
    disconnect(selectionConnection);
    selectionConnection = QMetaObject::Connection();
}

void ReceiptDialog::fillReceiptsList()
{
    receiptListWidget->clear();
    // Without a recipe folder the list stays empty rather than show another folder.
    for (const QString &name : recipestore::list(storeFolder()))
        receiptListWidget->addItem(name + u'\n');
    // Sorting is on the item text, newline included.
    receiptListWidget->sortItems(Qt::AscendingOrder);
}

void ReceiptDialog::selectCurrentReceipt(const QString &name)
{
    // clearReceiptForm turns every action off. Selecting a row turns them back on through
    // itemSelectionChangedAction.
    clearReceiptForm();
    fillReceiptsList();
    if (!name.isEmpty()) {
        // The label shows the name even when no listed recipe matches it. In that case nothing is
        // selected and the form stays disabled.
        currentReceiptNameLabel->setText(name);
        for (int row = 0; row < receiptListWidget->count(); ++row) {
            if (receiptNameFromItem(receiptListWidget->item(row)->text()) == name) {
                descriptionTextEdit->setEnabled(true);
                receiptListWidget->setCurrentRow(row);
                return;
            }
        }
        return;
    }
    // With no name given, the first row is selected when there is one.
    if (receiptListWidget->count() == 0)
        return;
    descriptionTextEdit->setEnabled(true);
    receiptListWidget->setCurrentRow(0);
}

void ReceiptDialog::clearReceiptForm()
{
    receiptListWidget->clear();
    receiptNamelineEdit->clear();
    descriptionTextEdit->clear();
    deleteReceiptButton->setEnabled(false);
    changeReceiptButton->setEnabled(false);
    loadReceiptButton->setEnabled(false);
    receiptNamelineEdit->setEnabled(false);
    descriptionTextEdit->setEnabled(false);
}

void ReceiptDialog::itemSelectionChangedAction()
{
    QListWidgetItem *item = receiptListWidget->currentItem();
    if (!item)
        return;
    // Runs on every selection change, except while a list arrow is held and the connection is cut.
    setUpDownButtonsState();
    const QString name = receiptNameFromItem(item->text());
    receiptNamelineEdit->setEnabled(true);
    receiptNamelineEdit->clear();
    receiptNamelineEdit->insert(name);
    descriptionTextEdit->setEnabled(true);
    descriptionTextEdit->clear();
    showReceiptDescription(name);
    // While a request awaits the owner the action buttons stay as it left them.
    if (requestPending)
        return;
    deleteReceiptButton->setEnabled(true);
    // Load and change follow loadEnabled and changeEnabled, which the owner's calls set. Delete is
    // offered here but checked again by mayModify.
    loadReceiptButton->setEnabled(loadEnabled);
    changeReceiptButton->setEnabled(changeEnabled);
}

void ReceiptDialog::showReceiptDescription(QString name)
{
    if (name.isEmpty())
        return;
    descriptionTextEdit->setPlainText(
        recipestore::readDescription(recipestore::filePath(storeFolder(), name)));
}

bool ReceiptDialog::mayModify(const QString &name) const
{
    // The factory recipe can never be rewritten, renamed, deleted or re-described. Any other
    // recipe needs a writable file.
    if (recipestore::isFactoryName(name))
        return false;
    return recipestore::isWritable(recipestore::filePath(storeFolder(), name));
}

void ReceiptDialog::saveReceiptDescription(QString text)
{
    const QString name = receiptNamelineEdit->text();
    const QString title = QStringLiteral("Описание рецепта");
    if (!mayModify(name)) {
        // The field already shows the new text: put the stored one back.
        showReceiptDescription(name);
        warn(title, QStringLiteral("Описание рецепта ") + quoted(name) + QStringLiteral(" изменять нельзя"));
        return;
    }
    if (!recipestore::writeDescription(recipestore::filePath(storeFolder(), name), text)) {
        showReceiptDescription(name);
        warn(title, QStringLiteral("Описание рецепта ") + quoted(name) + QStringLiteral(" не сохранено"));
    }
}

void ReceiptDialog::addNewReceipt(QString name)
{
    // The new item is added without rereading the folder. After it is selected, closeWindow resets
    // the selection and closes the dialog.
    receiptListWidget->addItem(name + u'\n');
    receiptListWidget->sortItems(Qt::AscendingOrder);
    receiptNamelineEdit->setText(name);
    for (int row = 0; row < receiptListWidget->count(); ++row) {
        if (receiptNameFromItem(receiptListWidget->item(row)->text()) == receiptNamelineEdit->text()) {
            receiptListWidget->setCurrentRow(row);
            break;
        }
    }
    closeWindow();
}

void ReceiptDialog::closeWindow()
{
    // Row 0 is made current with the selection signal connected, so the form is filled for row 0.
    // The current row is then cleared with the signal cut, so the form keeps those values while no
    // row is current.
    if (receiptListWidget->count() > 0)
        receiptListWidget->setCurrentRow(0);
    disconnectSelection();
    receiptListWidget->setCurrentRow(-1);
    connectSelection();
    // With no current row and a scrollable list, this leaves up off and down on.
    setUpDownButtonsState();
    close();
}

void ReceiptDialog::showCreateReceiptDialog()
{
    saveReceiptDialog->show();
}

void ReceiptDialog::adjustDialogsSize()
{
    adjustSize();
    saveReceiptDialog->adjustSize();
}

// ---- Enable and disable ----

void ReceiptDialog::enableChangeLoadReceiptButtons()
{
    loadEnabled = true;
    changeEnabled = true;
    // The buttons come on only when a row is selected; otherwise the flags take effect at the next
    // selection.
    if (currentRow() >= 0) {
        loadReceiptButton->setEnabled(true);
        changeReceiptButton->setEnabled(true);
    }
    createReceiptButton->setEnabled(true);
}

void ReceiptDialog::desableLoadReceiptButton()
{
    // Change keeps whatever state it had; create is turned on.
    loadEnabled = false;
    loadReceiptButton->setEnabled(false);
    createReceiptButton->setEnabled(true);
}

void ReceiptDialog::desableChangeLoadReceiptButtons()
{
    loadEnabled = false;
    changeEnabled = false;
    changeReceiptButton->setEnabled(false);
    loadReceiptButton->setEnabled(false);
    createReceiptButton->setEnabled(false);
}

// ---- Load, rewrite, rename, delete ----

bool ReceiptDialog::confirm(const QString &title, const QString &text)
{
    questionBox->setWindowTitle(title);
    questionBox->setText(text);
    questionBox->exec();
    // Closing the box in any way other than the Yes button counts as no.
    return questionBox->clickedButton() == yesButton;
}

void ReceiptDialog::warn(const QString &title, const QString &text)
{
    warningBox->setWindowTitle(title);
    warningBox->setText(text);
    warningBox->exec();
}

void ReceiptDialog::setActionButtonsEnabled(bool enabled)
{
    createReceiptButton->setEnabled(enabled);
    // Close is included, so the dialog cannot be left through its own button while a request
    // waits.
    closeButton->setEnabled(enabled);
    loadReceiptButton->setEnabled(enabled);
    changeReceiptButton->setEnabled(enabled);
    deleteReceiptButton->setEnabled(enabled);
}

void ReceiptDialog::startRequest(Request request, const QString &name)
{
    // Kept for the answer slots: they take the name only when pendingRequest matches their kind.
    pendingName = name;
    pendingRequest = request;
    requestPending = true;
    setActionButtonsEnabled(false);
    ownerAnswerTimer.start(RecipeTiming::ownerAnswerLimitMs);
}

void ReceiptDialog::finishRequest()
{
    requestPending = false;
    pendingRequest = Request::None;
    pendingName.clear();
    ownerAnswerTimer.stop();
    setActionButtonsEnabled(true);
}

void ReceiptDialog::ownerDidNotAnswer()
{
    // A timeout arriving after finishRequest finds no request and does nothing.
    if (!requestPending)
        return;
    // The buttons come back; a late answer is still taken for the same recipe.
    requestPending = false;
    setActionButtonsEnabled(true);
    warn(QStringLiteral("Рецепт"), QStringLiteral("Нет ответа на запрос по рецепту ") + quoted(pendingName));
}

void ReceiptDialog::loadReceipt()
{
    const QString name = receiptNamelineEdit->text();
    const QString path = recipestore::filePath(storeFolder(), name);
    // An empty path stops the load before any question is asked.
    if (path.isEmpty())
        return;
    if (!confirm(QStringLiteral("Загрузка рецепта"), QStringLiteral("Загрузить рецепт ") + quoted(name)))
        return;
    startRequest(Request::Load, name);
    // Nothing is loaded here. The owner answers with receiptWasLoaded or receiptWasNotLoaded, or
    // the timer runs out.
    emit receiptCanBeLoaded(path);
}

void ReceiptDialog::rewriteReceipt()
{
    const QString name = receiptNamelineEdit->text();
    // A refused name returns without a message. Load skips mayModify, so the factory recipe can be
    // loaded but never rewritten.
    if (!mayModify(name))
        return;
    if (!confirm(QStringLiteral("Изменение рецепта"), QStringLiteral("Перезаписать рецепт ") + quoted(name)))
        return;
    startRequest(Request::Rewrite, name);
    emit receiptCanBeRewrited(recipestore::filePath(storeFolder(), name));
}

void ReceiptDialog::deleteReceipt()
{
    const QString name = receiptNamelineEdit->text();
    if (!mayModify(name))
        return;
    if (!confirm(QStringLiteral("Удаление рецепта"), QStringLiteral("Удалить рецепт ") + quoted(name)))
        return;
    // The item goes only once the file is gone, so the list never hides a recipe that
    // is still there.
    if (!recipestore::remove(recipestore::filePath(storeFolder(), name))) {
        warn(QStringLiteral("Удаление рецепта"), QStringLiteral("Рецепт ") + quoted(name) + QStringLiteral(" не удален"));
        return;
    }
    // Removing the last item clears the whole form, which also disables the actions. Otherwise
    // only the current item goes.
    if (receiptListWidget->count() == 1)
        clearReceiptForm();
    else
        delete receiptListWidget->takeItem(currentRow());
}

void ReceiptDialog::renameReceipt(QString newName)
{
    const QString oldName = receiptNamelineEdit->text();
    if (!mayModify(oldName))
        return;
    // A change of letter case alone is not taken as a rename.
    if (newName.compare(oldName, Qt::CaseInsensitive) == 0)
        return;
    const QString title = QStringLiteral("Переименовать рецепт");
    if (receiptExistsInList(newName)) {
        warn(title, QStringLiteral("Рецепт с названием ") + quoted(newName) + QStringLiteral(" существует"));
        return;
    }
    // A non-empty refusal is the reason the name cannot be used, shown escaped in the rich-text
    // box.
    const QString refusal = recipestore::nameRefusal(newName);
    if (!refusal.isEmpty()) {
        warn(QStringLiteral("Рецепт"), refusal.toHtmlEscaped());
        return;
    }
    if (recipestore::isFactoryName(newName)) {
        warn(title, QStringLiteral("Название ") + quoted(recipestore::factoryName())
                        + QStringLiteral(" принадлежит заводскому рецепту"));
        return;
    }
    if (!confirm(title, QStringLiteral("Переименовать ") + quoted(oldName) + QStringLiteral(" в ") + quoted(newName)))
        return;
    const QString folder = storeFolder();
    const QString from = recipestore::filePath(folder, oldName);
    const QString to = recipestore::filePath(folder, newName);
    // QFile::rename never replaces an existing file.
    if (to.isEmpty() || recipestore::nameTaken(folder, newName) || !QFile::rename(from, to)) {
        warn(title, QStringLiteral("Рецепт ") + quoted(oldName) + QStringLiteral(" не переименован"));
        return;
    }
    // Emitted before the list is updated. ReceiptButton renames its text and lastreceipt.dat only
    // when it showed the old name.
    emit receiptRenamed(oldName, newName);
    if (currentReceiptNameLabel->text() == oldName)
        currentReceiptNameLabel->setText(newName);
    for (int row = 0; row < receiptListWidget->count(); ++row) {
        QListWidgetItem *item = receiptListWidget->item(row);
        if (receiptNameFromItem(item->text()) == oldName) {
            item->setText(newName + u'\n');
            // Sorting may move the item, so the row is searched for again in the next loop.
            receiptListWidget->sortItems(Qt::AscendingOrder);
            receiptNamelineEdit->setText(newName);
            break;
        }
    }
    for (int row = 0; row < receiptListWidget->count(); ++row) {
        if (receiptNameFromItem(receiptListWidget->item(row)->text()) == receiptNamelineEdit->text()) {
            receiptListWidget->setCurrentRow(row);
            break;
        }
    }
}

bool ReceiptDialog::receiptExistsInList(const QString &name) const
{
    // Letter case does not tell two recipe files apart on the panel's file system.
    for (int row = 0; row < receiptListWidget->count(); ++row)
        if (receiptNameFromItem(receiptListWidget->item(row)->text()).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- The owner's answers ----

void ReceiptDialog::receiptWasLoaded(QString receipt_name)
{
    // Read before finishRequest clears it. The pending name counts only when the pending request
    // was a load.
    const QString requested = pendingRequest == Request::Load ? pendingName : QString();
    finishRequest();
    // A name from the owner wins over the requested one. With neither, the recipe loaded before
    // stays current and is emitted again.
    if (!receipt_name.isEmpty())
        currentReceiptName = receipt_name;
    else if (!requested.isEmpty())
        currentReceiptName = requested;
    currentReceiptNameLabel->setText(currentReceiptName);
    emit receiptLoaded(currentReceiptName);
    closeWindow();
}

void ReceiptDialog::receiptWasLoaded()
{
    receiptWasLoaded(QString());
}

void ReceiptDialog::receiptWasNotLoaded()
{
    // Taken whatever the pending request was, so the warning names whichever recipe was asked for.
    const QString requested = pendingName;
    finishRequest();
    // The label names the recipe really loaded; while none was, it keeps what it showed
    // before the load ("отсутствует") rather than going blank.
    if (!currentReceiptName.isEmpty())
        currentReceiptNameLabel->setText(currentReceiptName);
    if (!requested.isEmpty())
        warn(QStringLiteral("Загрузка рецепта"), QStringLiteral("Рецепт ") + quoted(requested) + QStringLiteral(" не загружен"));
    closeWindow();
}

void ReceiptDialog::receiptWasRewrited()
{
    // As for loads: the pending name counts only for a pending rewrite.
    const QString requested = pendingRequest == Request::Rewrite ? pendingName : QString();
    finishRequest();
    if (!requested.isEmpty())
        currentReceiptName = requested;
    // The button shows this name and writes it to lastreceipt.dat, even when it is unchanged.
    emit receiptRewrited(currentReceiptName);
    closeWindow();
}

void ReceiptDialog::receiptWasNotRewrited()
{
    const QString requested = pendingName;
    finishRequest();
    if (!requested.isEmpty())
        warn(QStringLiteral("Изменение рецепта"), QStringLiteral("Рецепт ") + quoted(requested) + QStringLiteral(" не перезаписан"));
    closeWindow();
}

// ---- Arrows ----

void ReceiptDialog::enableScrollButtons(int, int max)
{
    // max is the scroll bar's maximum. 0 means every row fits, so both arrows go off and
    // setUpDownButtonsState then does nothing.
    if (max <= 0) {
        listScrollable = false;
        upButton->setEnabled(false);
        downButton->setEnabled(false);
        return;
    }
    listScrollable = true;
    // Arrows are only turned on here, never off; setUpDownButtonsState sets both at once.
    if (currentRow() > 0)
        upButton->setEnabled(true);
    if (currentRow() < receiptListWidget->count() - 1)
        downButton->setEnabled(true);
}

void ReceiptDialog::setUpDownButtonsState()
{
    if (!listScrollable)
        return;
    const int row = currentRow();
    // With 10 rows: row 9 gives up on and down off; row 4 gives both on; row 0 or no row gives up
    // off and down on.
    if (row == receiptListWidget->count() - 1) {
        upButton->setEnabled(true);
        downButton->setEnabled(false);
    } else if (row > 0) {
        upButton->setEnabled(true);
        downButton->setEnabled(true);
    } else {
        upButton->setEnabled(false);
        downButton->setEnabled(true);
    }
}

void ReceiptDialog::enableDescrScrollButtons(int, int max)
{
    // A new range shows the description from the top. Up therefore starts off, and down is on only
    // when the text does not fit.
    upDescrButton->setEnabled(false);
    downDescrButton->setEnabled(max > 0);
}

bool ReceiptDialog::moveSelectionDown()
{
    // The return value decides whether the repeat goes on. Reaching the last row ends it, after
    // reconnecting the selection and filling the form that the held arrow skipped.
    const int last = receiptListWidget->count() - 1;
    int row = currentRow();
    if (row < last) {
        row = row + 1;
        receiptListWidget->setCurrentRow(row);
        if (!upButton->isEnabled() && row > 0)
            upButton->setEnabled(true);
    }
    if (row == last) {
        downButton->setEnabled(false);
        connectSelection();
        itemSelectionChangedAction();
        autoRepeatActive = false;
    }
    return autoRepeatActive;
}

bool ReceiptDialog::moveSelectionUp()
{
    int row = currentRow();
    // With no current row, up does nothing. Down instead moves to row 0, since -1 is below the
    // last row.
    if (row < 0)
        return autoRepeatActive;
    if (row > 0) {
        row = row - 1;
        receiptListWidget->setCurrentRow(row);
        if (!downButton->isEnabled())
            downButton->setEnabled(true);
    }
    if (row == 0) {
        upButton->setEnabled(false);
        connectSelection();
        itemSelectionChangedAction();
        autoRepeatActive = false;
    }
    return autoRepeatActive;
}

void ReceiptDialog::listArrowPressed(bool down)
{
    // Stays true until the delay has passed and the first step has run. A release before that
    // moves one row by hand.
    firstStepPending = true;
    autoRepeatActive = true;
    // Rows passed while the arrow is held do not load their name and description.
    disconnectSelection();
    // With the defaults, a one-second hold moves a row at 300 ms and every 100 ms after that,
    // about eight rows in all.
    repeat->start(
        [this] { return *repeatDelayRef; },
        [this, down] {
            firstStepPending = false;
            if (down) {
                descriptionTextEdit->setEnabled(true);
                receiptNamelineEdit->setEnabled(true);
            }
            // Passing rows do not fill the name and description, so they are emptied rather than
            // left showing the starting recipe.
            descriptionTextEdit->clear();
            receiptNamelineEdit->clear();
        },
        [this] { return *repeatSpeedRef; },
        [this, down] { return down ? moveSelectionDown() : moveSelectionUp(); });
}

void ReceiptDialog::listArrowReleased(bool down)
{
    autoRepeatActive = false;
    repeat->stop();
    connectSelection();
    // Released before the delay: one row is moved, as for a single click. The selection is
    // connected again, so the move fills the form.
    if (firstStepPending) {
        firstStepPending = false;
        if (down)
            moveSelectionDown();
        else
            moveSelectionUp();
    }
    if (down && currentRow() == 0)
        return;
    // Fills the form for the row where the arrow stopped.
    itemSelectionChangedAction();
}

void ReceiptDialog::upButtonPressed()
{
    listArrowPressed(false);
}

void ReceiptDialog::upButtonReleased()
{
    listArrowReleased(false);
}

void ReceiptDialog::downButtonPressed()
{
    listArrowPressed(true);
}

void ReceiptDialog::downButtonReleased()
{
    listArrowReleased(true);
}

bool ReceiptDialog::scrollDescriptionUp()
{
    // A false return from scrollSteps::step ends the repeat.
    if (!scrollSteps::step(descriptionTextEdit->verticalScrollBar(), false, upDescrButton,
                           downDescrButton))
        autoRepeatActive = false;
    return autoRepeatActive;
}

bool ReceiptDialog::scrollDescriptionDown()
{
    if (!scrollSteps::step(descriptionTextEdit->verticalScrollBar(), true, upDescrButton,
                           downDescrButton))
        autoRepeatActive = false;
    return autoRepeatActive;
}

void ReceiptDialog::descriptionArrowPressed(bool down)
{
    autoRepeatActive = true;
    // No delay and no first step: the first scroll happens within this call, then one every
    // descriptionrepeatspeed milliseconds (5 by default).
    repeat->start(nullptr, nullptr, [this] { return *descriptionRepeatSpeedRef; },
                  [this, down] { return down ? scrollDescriptionDown() : scrollDescriptionUp(); });
}

void ReceiptDialog::descriptionArrowReleased()
{
    // Cleared before stop, so a step already under way returns false and does not re-arm the
    // timer.
    autoRepeatActive = false;
    repeat->stop();
}

void ReceiptDialog::upDescrButtonPressed()
{
    descriptionArrowPressed(false);
}

void ReceiptDialog::upDescrButtonReleased()
{
    descriptionArrowReleased();
}

void ReceiptDialog::downDescrButtonPressed()
{
    descriptionArrowPressed(true);
}

void ReceiptDialog::downDescrButtonReleased()
{
    descriptionArrowReleased();
}
