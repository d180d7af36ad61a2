#pragma once

#include "lineform.h"

#include <QWidget>

// The main window of the panel: one fixed 1024 x 600 window whose pages change only
// through the form's page buttons (the tab bar lies below the screen). GUI thread only.
class Line : public QWidget
{
    Q_OBJECT

public:
    explicit Line(QWidget *parent = nullptr);

private:
    void initGui();

    LineForm ui;
};
