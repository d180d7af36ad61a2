/*
 * Builds, in code, the widget trees of the recipe management dialog and the recipe creation
 * dialog, in the manner of Qt's generated form classes. Each setupUi creates layouts and widgets
 * as children of the given dialog and sets their starting enabled state. It then calls
 * retranslateUi to fill every caption and What's This help through QCoreApplication::translate,
 * and last calls connectSlotsByName. The anonymous-namespace helpers give every button the same
 * form: a 32x32 resource icon, focus by click only, and an object name that slot matching relies
 * on. retranslateUi must only run after setupUi has created the widgets it writes to.
 */
#include "recipeforms.h"

#include "keyboard.h"
#include "lineeditembedded.h"
#include "resources.h"
#include "texteditembedded.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// An empty QSize lets Qt take the size from the image itself; only the Normal mode and Off state
// get a pixmap.
QIcon icon(const char *path)
{
    QIcon result;
    result.addFile(QString::fromLatin1(path), QSize(), QIcon::Normal, QIcon::Off);
    return result;
}

// The button is parented to the dialog, so Qt deletes it with the dialog and callers never free
// it. The object name must match the slot names that connectSlotsByName looks for. Captions are
// left empty here and come from retranslateUi.
QPushButton *button(QDialog *dialog, const char *name, const char *iconPath, bool enabled)
{
    auto *b = new QPushButton(dialog);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(enabled);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setIcon(icon(iconPath));
    b->setIconSize(QSize(32, 32));
    return b;
}

// Copies the dialog's font rather than the button's, so the button keeps the dialog's family and
// size and only loses bold.
void notBold(QDialog *dialog, QPushButton *b)
{
    QFont font = dialog->font();
    font.setBold(false);
    font.setWeight(50);
    b->setFont(font);
}

// A 20x40 spacer that grows only vertically; placing one above and one below a pair of arrow
// buttons keeps the pair centred in the column.
QSpacerItem *verticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// The horizontal twin of verticalSpacer: 40x20 and growing only in width.
QSpacerItem *horizontalSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Wraps text in a one-paragraph HTML body with a point size; for example, points 8 yields a span
// styled "font-size:8pt;" around the text.
QString richText(const QString &text, int points)
{
    return QStringLiteral("<html><head/><body><p><span style=\" font-size:%1pt;\">").arg(points) + text
           + QStringLiteral("</span></p></body></html>");
}

} // namespace

namespace Ui {

void receiptDialogForm::setupUi(QDialog *dialog)
{
    // Runs before any ':/' resource icon below is loaded.
    lineResources::init();
    // A name the caller has already set is kept; the default is applied only when none has been
    // set.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("receiptDialogForm"));
    dialog->resize(649, 432);
    dialog->setWindowIcon(icon(":/images/jadri.png"));

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(1, 1, 1, 1);

    horizontalLayout = new QHBoxLayout();
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    currentReceiptNameLabel = new QLabel(dialog);
    currentReceiptNameLabel->setObjectName(QStringLiteral("currentReceiptNameLabel"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addWidget(currentReceiptNameLabel);
    // Row 0 spans all three grid columns; below it, column 0 holds the list, column 1 the arrow
    // buttons and column 2 the edit fields and actions.
    gridLayout->addLayout(horizontalLayout, 0, 0, 1, 3);

    listLayout = new QVBoxLayout();
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    receiptListWidget = new QListWidget(dialog);
    receiptListWidget->setObjectName(QStringLiteral("receiptListWidget"));
    // With no focus and both scroll bars off, the list can only be scrolled by the up and down
    // arrow buttons; word wrap lets long names fit without sideways scrolling.
    receiptListWidget->setFocusPolicy(Qt::NoFocus);
    receiptListWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    receiptListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    receiptListWidget->setWordWrap(true);
    listLayout->addWidget(label_2);
    listLayout->addWidget(receiptListWidget);
    gridLayout->addLayout(listLayout, 1, 0);

    arrowsLayout = new QHBoxLayout();
    listArrowsLayout = new QVBoxLayout();
    verticalSpacer = ::verticalSpacer();
    // The list arrows start disabled and stay so until the owning dialog enables them.
    upButton = button(dialog, "upButton", ":/arrows/white_up.png", false);
    downButton = button(dialog, "downButton", ":/arrows/white_down.png", false);
    verticalSpacer_2 = ::verticalSpacer();
    listArrowsLayout->addItem(verticalSpacer);
    listArrowsLayout->addWidget(upButton);
    listArrowsLayout->addWidget(downButton);
    listArrowsLayout->addItem(verticalSpacer_2);
    // A sunken vertical rule separates the list arrows from the description arrows.
    line = new QFrame(dialog);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    descrArrowsLayout = new QVBoxLayout();
    verticalSpacer_3 = ::verticalSpacer();
    upDescrButton = button(dialog, "upDescrButton", ":/arrows/white_up.png", false);
    downDescrButton = button(dialog, "downDescrButton", ":/arrows/white_down.png", false);
    verticalSpacer_4 = ::verticalSpacer();
    descrArrowsLayout->addItem(verticalSpacer_3);
    descrArrowsLayout->addWidget(upDescrButton);
    descrArrowsLayout->addWidget(downDescrButton);
    descrArrowsLayout->addItem(verticalSpacer_4);
    arrowsLayout->addLayout(listArrowsLayout);
    arrowsLayout->addWidget(line);
    arrowsLayout->addLayout(descrArrowsLayout);
    gridLayout->addLayout(arrowsLayout, 1, 1);

    editLayout = new QVBoxLayout();
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setAlignment(Qt::AlignCenter);
    receiptNamelineEdit = new LineEditEmbedded(dialog);
    receiptNamelineEdit->setObjectName(QStringLiteral("receiptNamelineEdit"));
    // The name field starts disabled and read-only. KeyboardType and, later, Description are
    // dynamic properties left on the widget for code that reads them by name.
    receiptNamelineEdit->setEnabled(false);
    receiptNamelineEdit->setFocusPolicy(Qt::ClickFocus);
    receiptNamelineEdit->setReadOnly(true);
    receiptNamelineEdit->setProperty("KeyboardType", 1);
    label_4 = new QLabel(dialog);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setAlignment(Qt::AlignCenter);
    descriptionTextEdit = new TextEditEmbedded(dialog);
    descriptionTextEdit->setObjectName(QStringLiteral("descriptionTextEdit"));
    descriptionTextEdit->setEnabled(false);
    descriptionTextEdit->setFocusPolicy(Qt::ClickFocus);
    descriptionTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    descriptionTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    descriptionTextEdit->setReadOnly(true);
    // NoTextInteraction blocks both selecting and clicking in the text. With the scroll bars off,
    // the description moves only through its arrow buttons.
    descriptionTextEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    buttonsLayout = new QGridLayout();
    // Load, rewrite and delete start disabled because no recipe is selected yet, while create and
    // close are usable from the start.
    loadReceiptButton = button(dialog, "loadReceiptButton", ":/db/db_commit.png", false);
    changeReceiptButton = button(dialog, "changeReceiptButton", ":/db/db_update.png", false);
    createReceiptButton = button(dialog, "createReceiptButton", ":/db/db_add.png", true);
    deleteReceiptButton = button(dialog, "deleteReceiptButton", ":/db/db_remove.png", false);
    closeButton = button(dialog, "closeButton", ":/misc/stop_1.png", true);
    for (QPushButton *b : {loadReceiptButton, changeReceiptButton, createReceiptButton, deleteReceiptButton, closeButton})
        notBold(dialog, b);
    buttonsLayout->addWidget(loadReceiptButton, 0, 0);
    buttonsLayout->addWidget(changeReceiptButton, 0, 1);
    buttonsLayout->addWidget(createReceiptButton, 1, 0);
    buttonsLayout->addWidget(deleteReceiptButton, 1, 1);
    // The close button spans both columns of the last row.
    buttonsLayout->addWidget(closeButton, 2, 0, 1, 2);
    editLayout->addWidget(label_3);
    editLayout->addWidget(receiptNamelineEdit);
    editLayout->addWidget(label_4);
    editLayout->addWidget(descriptionTextEdit);
    editLayout->addLayout(buttonsLayout);
    gridLayout->addLayout(editLayout, 1, 2);

    retranslateUi(dialog);
    // Row -1 means no current item, so no recipe counts as selected when the dialog opens.
    receiptListWidget->setCurrentRow(-1);
    // This comes last so that every named child already exists when slots are matched.
    QMetaObject::connectSlotsByName(dialog);
}

void receiptDialogForm::retranslateUi(QDialog *dialog)
{
    // The context string is the form's class name, so translations stored under that context
    // apply. The null disambiguation argument means plain lookup.
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("receiptDialogForm", text, nullptr);
    };
    dialog->setWindowTitle(tr("Управление рецептами"));
    label->setText(tr("текущий рецепт:"));
    // This is only the starting text of the current recipe label; ReceiptDialog replaces it once a
    // recipe has been loaded or rewritten.
    currentReceiptNameLabel->setText(tr("отсутствует"));
    label_2->setText(tr("список рецептов"));
    receiptListWidget->setWhatsThis(richText(tr("Названия сохраненных ранее рецептов."), 8));
    const QString listHelp = richText(tr("Листать список рецептов."), 8);
    upButton->setWhatsThis(listHelp);
    downButton->setWhatsThis(listHelp);
    // The arrow buttons get empty captions, so only their icons show.
    upButton->setText(QString());
    downButton->setText(QString());
    // The description arrows get plain help text, not the 8pt rich text used for the list arrows.
    upDescrButton->setWhatsThis(tr("Листать описаие рецепта."));
    downDescrButton->setWhatsThis(tr("Листать описаие рецепта."));
    upDescrButton->setText(QString());
    downDescrButton->setText(QString());
    label_3->setText(tr("название рецепта"));
    receiptNamelineEdit->setWhatsThis(tr("Название рецепта. Для изменения названия нажмите на это поле."));
    receiptNamelineEdit->setProperty("Description", tr("Название рецепта"));
    label_4->setText(tr("описание рецепта"));
    descriptionTextEdit->setProperty("Description", tr("Описание рецепта"));
    // The newline splits each action caption over two lines next to its icon.
    loadReceiptButton->setText(tr("загрузить\nрецепт"));
    loadReceiptButton->setWhatsThis(
        richText(tr("Загрузить сохраненные заранее параметры работы устройства (рецепт)."), 8));
    changeReceiptButton->setText(tr("перезаписать\nрецепт"));
    changeReceiptButton->setWhatsThis(
        richText(tr("Перезаписать текущие параметры работы устройства (рецепт)."), 8));
    createReceiptButton->setText(tr("создать\nрецепт"));
    createReceiptButton->setWhatsThis(
        richText(tr("Сохранить текущие параметры работы устройства (рецепт)."), 8));
    deleteReceiptButton->setText(tr("удалить\nрецепт"));
    deleteReceiptButton->setWhatsThis(
        richText(tr("Удалить сохраненные заранее параметры работы устройства (рецепт)."), 8));
    closeButton->setText(tr("закрыть\nменю"));
}

// Builds the same kind of tree for the creation dialog: a single column of name, description and
// save/cancel, with the description arrows in a second grid column.
void saveReceiptDialogForm::setupUi(QDialog *dialog)
{
    lineResources::init();
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("saveReceiptDialogForm"));
    dialog->setEnabled(true);
    dialog->resize(397, 318);
    dialog->setWindowIcon(icon(":/images/jadri.png"));

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(1, 1, 1, 1);
    // Spacing is fixed at 5 pixels here, while the management dialog keeps the style's default
    // spacing.
    gridLayout->setSpacing(5);

    leftLayout = new QVBoxLayout();
    labelLayout = new QHBoxLayout();
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    // A fixed size policy stops the label from taking free width in its row.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    labelLayout->addWidget(label);
    receiptNamelineEdit = new LineEditEmbedded(dialog);
    receiptNamelineEdit->setObjectName(QStringLiteral("receiptNamelineEdit"));
    receiptNamelineEdit->setFocusPolicy(Qt::ClickFocus);
    // Unlike in the management dialog, this name field stays enabled and is not made read-only.
    receiptNamelineEdit->setProperty("KeyboardType", 1);
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    descriptionTextEdit = new TextEditEmbedded(dialog);
    descriptionTextEdit->setObjectName(QStringLiteral("descriptionTextEdit"));
    descriptionTextEdit->setFocusPolicy(Qt::ClickFocus);
    descriptionTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    descriptionTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The description starts enabled but read-only, and it keeps the default text interaction,
    // unlike the management dialog's description.
    descriptionTextEdit->setReadOnly(true);
    buttonsLayout = new QHBoxLayout();
    // Three expanding spacers share the free width equally, which keeps save and cancel centred
    // with equal gaps between them.
    horizontalSpacer = ::horizontalSpacer();
    saveButton = button(dialog, "saveButton", ":/misc/checked_v.png", true);
    horizontalSpacer_2 = ::horizontalSpacer();
    cancelButton = button(dialog, "cancelButton", ":/misc/stop_1.png", true);
    horizontalSpacer_3 = ::horizontalSpacer();
    buttonsLayout->addItem(horizontalSpacer);
    buttonsLayout->addWidget(saveButton);
    buttonsLayout->addItem(horizontalSpacer_2);
    buttonsLayout->addWidget(cancelButton);
    buttonsLayout->addItem(horizontalSpacer_3);
    leftLayout->addLayout(labelLayout);
    leftLayout->addWidget(receiptNamelineEdit);
    leftLayout->addWidget(label_2);
    leftLayout->addWidget(descriptionTextEdit);
    leftLayout->addLayout(buttonsLayout);
    gridLayout->addLayout(leftLayout, 0, 0);

    arrowsLayout = new QVBoxLayout();
    verticalSpacer = ::verticalSpacer();
    // These arrows also start disabled until the dialog finds the description can scroll.
    upDescrButton = button(dialog, "upDescrButton", ":/arrows/white_up.png", false);
    downDescrButton = button(dialog, "downDescrButton", ":/arrows/white_down.png", false);
    verticalSpacer_2 = ::verticalSpacer();
    arrowsLayout->addItem(verticalSpacer);
    arrowsLayout->addWidget(upDescrButton);
    arrowsLayout->addWidget(downDescrButton);
    arrowsLayout->addItem(verticalSpacer_2);
    gridLayout->addLayout(arrowsLayout, 0, 1);

    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void saveReceiptDialogForm::retranslateUi(QDialog *dialog)
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("saveReceiptDialogForm", text, nullptr);
    };
    dialog->setWindowTitle(tr("Создание рецепта"));
    label->setText(tr("название рецепта: "));
    receiptNamelineEdit->setWhatsThis(tr("Название рецепта. Для ввода названия нажмите на это поле."));
    receiptNamelineEdit->setProperty("Description", tr("Название рецепта"));
    label_2->setText(tr("описание рецепта"));
    // The description starts as one empty paragraph holding an 8pt span, rather than as a plain
    // empty document.
    descriptionTextEdit->setHtml(QStringLiteral(
        "<html><head/><body><p style=\"-qt-paragraph-type:empty;\"><span style=\" font-size:8pt;\"><br /></span></p></body></html>"));
    // This help text uses 14pt, where every other rich help in both forms uses 8pt.
    descriptionTextEdit->setWhatsThis(
        richText(tr("Описание рецепта. Для добавления описания рецепта нажмите на это поле."), 14));
    descriptionTextEdit->setProperty("Description", tr("Описание рецепта"));
    saveButton->setText(tr("сохранить\nрецепт"));
    saveButton->setWhatsThis(tr("Сохранить текущие параметры работы устройства."));
    cancelButton->setText(tr("закрыть\nменю"));
    cancelButton->setWhatsThis(tr("Отменить сохранение текущих параметров работы устройства."));
    upDescrButton->setText(QString());
    downDescrButton->setText(QString());
    upDescrButton->setWhatsThis(tr("Листать описаие рецепта."));
    downDescrButton->setWhatsThis(tr("Листать описаие рецепта."));
}

} // namespace Ui
