#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

// The help window: a modal 550 x 550 dialog with a read-only rich-text view and a
// full-width close button. Closing only hides it. GUI thread only.
class MyHelp : public QDialog
{
    Q_OBJECT
public:
    explicit MyHelp(QWidget *parent);

    QTextEdit *helpText;
    QPushButton *closeBtn;

public slots:
    // Shows `str` as HTML and shows the window without blocking the caller.
    void showHelpText(QString str);
};
