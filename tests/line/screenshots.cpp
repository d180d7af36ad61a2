// The main window as a person sees it: the program's own set-up on a real X server
// (Xvfb), in a fresh data prefix with the simulated K730 on COM1. Grabs the screen
// after start-up into main-window.png, then the doser's own panel into
// doser-panel.png, then each dialog into a picture of its own (service-dialog.png,
// reports.png, recipe-dialog.png, recipe-creation.png, named-login.png,
// named-user-list.png, named-user-editor.png), in the working folder, where they stay
// to be looked at. Fails when a picture is missing or all one colour.
#include "accesslevel.h"
#include "appearance.h"
#include "device.h"
#include "edituserdialog.h"
#include "historydb.h"
#include "line.h"
#include "lineeditembedded.h"
#include "logindialog.h"
#include "manageuserdialog.h"
#include "sqlitedb.h"
#include "usersimple.h"

#include "receiptbutton.h"
#include "receiptdialog.h"
#include "recipestore.h"
#include "savereceiptdialog.h"

#include "k730simulator.h"
#include "modalanswer.h"
#include "testprefix.h"
#include "wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTextStream>

#include <tuple>

namespace {

using platform::waitWithEvents;

// Long enough for the start-up's full read of the doser and a few refreshes.
constexpr int StartUpSettleMs = 2000;
// Long enough for the doser's page to show its first polled values.
constexpr int PageSettleMs = 500;

// Saves the whole screen and reads it back, as the test judges the file, not the
// grab.
bool grabScreen(const QString &fileName, QTextStream &err)
{
    const QString path = QDir::current().filePath(fileName);
    QFile::remove(path);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG")) {
        err << "cannot save " << path << '\n';
        return false;
    }
    const QImage image(path);
    if (image.isNull()) {
        err << "cannot read back " << path << '\n';
        return false;
    }
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    err << path << " is all one colour\n";
    return false;
}

template<typename Dialog>
Dialog *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The named-user dialogs over the window, on a user database of their own: the login
// after the engineer has logged in, the user list, and the editor adding a user.
bool grabNamedUserDialogs(const QString &dbPath, QTextStream &err)
{
    SqliteDb db(dbPath.toStdString(), SqliteDb::NewFile::OwnerOnly);
    AccessLevel button(nullptr);
    if (!button.InitDB(&db)) {
        err << "cannot set up the named users in " << dbPath << '\n';
        return false;
    }
    button.click();
    auto *login = topLevel<LoginDialog>();
    if (!login) {
        err << "no named-user login dialog\n";
        return false;
    }
    login->findChild<QComboBox *>(QStringLiteral("usersList"))->setCurrentIndex(0);
    // As the keyboard hands over its accepted text.
    emit login->findChild<LineEditEmbedded *>(QStringLiteral("password"))->textEdited(QStringLiteral("70814"));
    login->findChild<QPushButton *>(QStringLiteral("enterButton"))->click();
    button.click();
    waitWithEvents(PageSettleMs);
    bool pictures = grabScreen(QStringLiteral("named-login.png"), err);
    login->findChild<QPushButton *>(QStringLiteral("manageButton"))->click();
    auto *list = topLevel<ManageUserDialog>();
    if (!list) {
        err << "no user list after the engineer's login\n";
        return false;
    }
    waitWithEvents(PageSettleMs);
    pictures = grabScreen(QStringLiteral("named-user-list.png"), err) && pictures;
    list->findChild<QPushButton *>(QStringLiteral("addButton"))->click();
    auto *editor = topLevel<EditUserDialog>();
    if (!editor) {
        err << "no user editor\n";
        return false;
    }
    waitWithEvents(PageSettleMs);
    pictures = grabScreen(QStringLiteral("named-user-editor.png"), err) && pictures;
    editor->hide();
    return pictures;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextStream err(stderr);
    TestPrefix prefix;
    if (!prefix.isValid()) {
        err << "cannot make a temporary data prefix\n";
        return 1;
    }
    K730Simulator simulator(K730Simulator::Model::K730);
    if (!simulator.start() || !simulator.line().linkAsPort(QStringLiteral("COM1"))) {
        err << "cannot start the simulated doser on COM1\n";
        return 1;
    }

    // From here as the program itself starts (line/main.cpp).
    const DevicesDatabase devicesDatabase;
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        err << "needs an X server (platform xcb), not " << QGuiApplication::platformName() << '\n';
        return 1;
    }
    setUpPanelAppearance();

    bool pictures = false;
    QStringList boxes;
    {
        Line window;
        window.setStyleSheet(checkBoxStyleSheet());
        window.show();

        // Nobody is there to close a box: each one the run shows is recorded and closed.
        AnsweredBoxes answered;
        window.initSystem();
        waitWithEvents(StartUpSettleMs);
        const bool mainWindow = grabScreen(QStringLiteral("main-window.png"), err);

        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("lineTabWidget"));
        if (!pages) {
            err << "no lineTabWidget in the window\n";
            return 1;
        }
        // The doser's own panel opens for levels 0 to 2 only.
        UserSimple::SetAccessLevel(AccessLevel::ACCESS_TECHNOLOGIST);
        if (auto *accessLevel = window.findChild<UserSimple *>(QStringLiteral("accessLevel")))
            emit accessLevel->userLoggedIn(AccessLevel::ACCESS_TECHNOLOGIST);
        pages->setCurrentIndex(1);
        waitWithEvents(PageSettleMs);
        const bool doserPanel = grabScreen(QStringLiteral("doser-panel.png"), err);
        pages->setCurrentIndex(0);

        // The service dialog at its wide size, with one reply of the doser on show.
        bool serviceDialog = false;
        UserSimple::SetAccessLevel(AccessLevel::ACCESS_ADJUSTER);
        if (auto *accessLevel = window.findChild<UserSimple *>(QStringLiteral("accessLevel")))
            emit accessLevel->userLoggedIn(AccessLevel::ACCESS_ADJUSTER);
        if (auto *version = window.findChild<QPushButton *>(QStringLiteral("jadriLabel")))
            version->click();
        if (auto *service = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            if (auto *address = service->findChild<QLineEdit *>(QStringLiteral("addresLineEdit_1")))
                address->setText(QStringLiteral("1"));
            if (auto *expand = service->findChild<QCheckBox *>(QStringLiteral("expandCheckBox")))
                expand->setChecked(true);
            if (auto *send = service->findChild<QPushButton *>(QStringLiteral("sendCommandButton")))
                send->click();
            waitWithEvents(PageSettleMs);
            serviceDialog = grabScreen(QStringLiteral("service-dialog.png"), err);
            service->reject();
        } else {
            err << "the service dialog did not open\n";
        }

        // The reports over the main window, with a day of weights and their sums.
        {
            SqliteDb history(QString(databaseFolder() + QStringLiteral("/data.db")).toStdString());
            const QString today = dateText(QDateTime::currentDateTime());
            const char *insert = "INSERT INTO Task (id, date, time, doser_name, uploaded_weight) VALUES (NULL, ?, ?, ?, ?);";
            for (const auto &[time, doser, weight] : {std::tuple{"08:00:05", "дозатор 1", "12.5"},
                                                     std::tuple{"08:15:40", "дозатор 2", "3.25"},
                                                     std::tuple{"08:31:02", "дозатор 1", "12.4"},
                                                     std::tuple{"09:02:17", "дозатор 1", "12.6"}})
                history.exec(insert, {today.toStdString(), time, doser, weight});
        }
        QMetaObject::invokeMethod(&window, "reportsShow");
        waitWithEvents(PageSettleMs);
        const bool reports = grabScreen(QStringLiteral("reports.png"), err);
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->hide();

        // The recipe dialogs as an owner window would open them, over a few recipes.
        bool recipeDialogs = false;
        {
            ReceiptButton recipes(nullptr);
            const QString folder = ReceiptDialog::storeFolder();
            recipestore::create(recipestore::filePath(folder, QStringLiteral("заводские установки")),
                                QStringLiteral("Параметры дозатора, установленные на заводе."));
            for (int i = 1; i <= 12; ++i)
                recipestore::create(recipestore::filePath(folder, QStringLiteral("Смесь №%1").arg(i)),
                                    QStringLiteral("Цемент М500, песок, щебень фракции 5-20. Рецепт для "
                                                   "бетона класса B%1.")
                                        .arg(i * 5));
            recipes.showReceiptDialog();
            waitWithEvents(PageSettleMs);
            const bool management = grabScreen(QStringLiteral("recipe-dialog.png"), err);
            recipes.closeAllForms();
            recipes.showCreateReceiptDialog();
            waitWithEvents(PageSettleMs);
            recipeDialogs = management && grabScreen(QStringLiteral("recipe-creation.png"), err);
            recipes.closeAllForms();
        }
        const bool namedUsers = grabNamedUserDialogs(prefix.dataHome() + QStringLiteral("/named-users.db"), err);
        pictures = mainWindow && doserPanel && serviceDialog && reports && recipeDialogs && namedUsers;
        boxes = answered.texts();
    }
    simulator.stop();

    QTextStream out(stdout);
    for (const QString &text : qAsConst(boxes))
        out << "box shown and closed: " << text << '\n';
    out << (pictures ? "the pictures saved in " : "pictures failed in ")
        << QDir::currentPath() << '\n';
    return pictures ? 0 : 1;
}
