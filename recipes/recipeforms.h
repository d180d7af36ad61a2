#pragma once

#include <QDialog>

class LineEditEmbedded;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class TextEditEmbedded;

// The widgets of the two recipe dialogs, built on the dialog by `setupUi` (the dialog
// owns them through Qt's parents; a form object owns nothing). Their texts go through
// the translation function with the form's name as context, so each shows as written.
// GUI thread only.
namespace Ui {

class receiptDialogForm
{
public:
    QGridLayout *gridLayout;
    QHBoxLayout *horizontalLayout;
    QLabel *label;
    QLabel *currentReceiptNameLabel;
    QVBoxLayout *listLayout;
    QLabel *label_2;
    QListWidget *receiptListWidget;
    QHBoxLayout *arrowsLayout;
    QVBoxLayout *listArrowsLayout;
    QSpacerItem *verticalSpacer;
    QPushButton *upButton;
    QPushButton *downButton;
    QSpacerItem *verticalSpacer_2;
    QFrame *line;
    QVBoxLayout *descrArrowsLayout;
    QSpacerItem *verticalSpacer_3;
    QPushButton *upDescrButton;
    QPushButton *downDescrButton;
    QSpacerItem *verticalSpacer_4;
    QVBoxLayout *editLayout;
    QLabel *label_3;
    LineEditEmbedded *receiptNamelineEdit;
    QLabel *label_4;
    TextEditEmbedded *descriptionTextEdit;
    QGridLayout *buttonsLayout;
    QPushButton *loadReceiptButton;
    QPushButton *changeReceiptButton;
    QPushButton *createReceiptButton;
    QPushButton *deleteReceiptButton;
    QPushButton *closeButton;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

class saveReceiptDialogForm
{
public:
    QGridLayout *gridLayout;
    QVBoxLayout *leftLayout;
    QHBoxLayout *labelLayout;
    QLabel *label;
    LineEditEmbedded *receiptNamelineEdit;
    QLabel *label_2;
    TextEditEmbedded *descriptionTextEdit;
    QHBoxLayout *buttonsLayout;
    QSpacerItem *horizontalSpacer;
    QPushButton *saveButton;
    QSpacerItem *horizontalSpacer_2;
    QPushButton *cancelButton;
    QSpacerItem *horizontalSpacer_3;
    QVBoxLayout *arrowsLayout;
    QSpacerItem *verticalSpacer;
    QPushButton *upDescrButton;
    QPushButton *downDescrButton;
    QSpacerItem *verticalSpacer_2;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

} // namespace Ui
