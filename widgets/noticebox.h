#pragma once

#include <QMessageBox>

// The panel's notice box: a warning titled "сообщение" with one "Ok". The main window's
// warnings and a doser panel's refused entries look the same. GUI thread only.
inline void setUpNoticeBox(QMessageBox &box)
{
    box.setTextFormat(Qt::RichText);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("сообщение"));
    box.addButton(QStringLiteral("Ok"), QMessageBox::YesRole);
}
