// The recipe button and its dialogs as an owner window places them, on real recipe
// files under a fresh data prefix and a real K730 simulated on a pseudo-terminal:
// create, list, describe, load, rewrite, rename and delete, the checks on names and
// the factory recipe, owners that answer late or never, and the arrows.
#include "recipeowner.h"

#include "drivemap.h"
#include "filefaults.h"
#include "k730simulator.h"
#include "lineeditembedded.h"
#include "packetbuilders.h"
#include "receiptbutton.h"
#include "receiptdialog.h"
#include "recipestore.h"
#include "recipetiming.h"
#include "savereceiptdialog.h"
#include "simulatedport.h"
#include "sqlitedb.h"
#include "testprefix.h"
#include "texteditembedded.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTextCodec>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

namespace {

// The name of the factory recipe. Several checks treat it in special ways: the opening warning,
// and refusals to rewrite, rename, delete or describe it.
const QString Factory = QStringLiteral("заводские установки");

// Answers every message box that comes up while it lives, as an operator who reads it
// and presses the given button ("Да" for questions; any other box is acknowledged),
// and keeps each box's text.
class Operator
{
public:
    // Starts polling at once, so any box that comes up while this object lives is answered within
    // a few milliseconds and cannot block a test.
    explicit Operator(QString questionAnswer = QStringLiteral("Да")) : questionAnswer(std::move(questionAnswer))
    {
        // A QTimer is used instead of a blocking wait, so the boxes are found while their own
        // modal event loops run.
        QObject::connect(&poll, &QTimer::timeout, [this] { look(); });
        poll.start(5);
    }
    QStringList texts;

private:
    void look()
    {
        // Only the active modal widget is looked at; a box that is hidden or not yet shown is left
        // for the next poll.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // What the operator reads: the rich text as shown.
        texts << QTextDocumentFragment::fromHtml(box->text()).toPlainText();
        // Question boxes get the configured answer. If no button carries that text the box is
        // rejected, so it still closes.
        if (box->icon() == QMessageBox::Question) {
            for (QAbstractButton *button : box->buttons())
                if (button->text() == questionAnswer) {
                    button->click();
                    return;
                }
            box->reject();
            return;
        }
        // Any other box is acknowledged with its first button.
        box->buttons().first()->click();
    }

    const QString questionAnswer;
    QTimer poll;
};

// The wire bytes of one request for command code and parameter with four data bytes. Tests compare
// them with the frames the simulator records and with the cells stored in a recipe file.
QByteArray frameOf(quint8 code, quint8 param, std::array<quint8, 4> data)
{
    return wireFrame(requestPacket(code, param, true, data, 1));
}

} // namespace

class TestRecipeDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void create_storesNameDescriptionAndTheDoserParameters();
    void create_refusesNamesBeforeTouchingTheFolder_data();
    void create_refusesNamesBeforeTouchingTheFolder();
    void create_saveThatFailsLeavesNoRecipe();
    void create_fileThatCannotBeMadeWarnsAndAsksNothing();
    void create_ownerThatNeverAnswersLeavesTheDialogUsable();
    void create_lateSaveAfterTheTimeOutLeavesNoRecipe_data();
    void create_lateSaveAfterTheTimeOutLeavesNoRecipe();
    void names_differingOnlyInLetterCaseAreOneRecipe_data();
    void names_differingOnlyInLetterCaseAreOneRecipe();
    void open_withoutFactoryRecipeWarnsThenShowsTheList();
    void load_sendsTheFramesAndNamesTheRecipe();
    void load_failedKeepsNamingTheLoadedRecipe();
    void load_lateAnswerIsTaken();
    void load_ownerThatNeverAnswersLeavesTheDialogUsable();
    void load_failedNamesNoRecipeAndCreatesNoFile_data();
    void load_failedNamesNoRecipeAndCreatesNoFile();
    void rewrite_storesTheDoserParametersAgain();
    void rename_renamesFileLabelButtonAndLastRecipe();
    void rename_refusals_data();
    void rename_refusals();
    void delete_removesFileThenItem();
    void delete_failedKeepsTheItem();
    void factoryRecipe_notRewrittenRenamedDeletedOrDescribed();
    void readOnlyRecipe_loadedButNotChangedEvenByRoot();
    void description_changeStoredAndRestoredWhenRefused();
    void lastRecipe_plantedPathOutsideTheFolderIgnored();
    void listArrows_tapMovesOneRowHoldRepeatsWithoutBlocking();
    void descriptionArrows_scrollWithoutBlocking();
    void creationDescriptionArrows_scrollWithoutBlocking();
    void button_timingPropertiesAndEnableSlots();

private:
    void makeRecipe(const QString &name, const QString &description = QString());
    void openDialog();
    void select(const QString &name);
    QStringList listed() const;
    // Read from ReceiptDialog on each call, so it follows the current prefix.
    QString storeFolder() const { return ReceiptDialog::storeFolder(); }
    QString pathOf(const QString &name) const { return recipestore::filePath(storeFolder(), name); }
    std::vector<std::string> deviceTable(const QString &name);
    QByteArray lastReceiptBytes() const;

    std::unique_ptr<TestPrefix> prefix;
    // Answers every box of a test, so that none can hang it.
    std::unique_ptr<Operator> op;
    std::unique_ptr<SimulatedPort> com1;
    std::unique_ptr<RecipeOwner> owner;
    // These point into the owner's button and are valid only while owner lives. cleanup() destroys
    // owner first, and afterwards neither pointer is used.
    ReceiptDialog *dialog = nullptr;
    SaveReceiptDialog *creation = nullptr;
};

void TestRecipeDialogs::init()
{
    prefix = std::make_unique<TestPrefix>();
    QVERIFY(prefix->isValid());
    // Creates drive c: in the new prefix before any dialog or recipe path is resolved.
    platform::ensureSystemDrive();
    // The Operator is made before anything that could show a box.
    op = std::make_unique<Operator>();
    com1 = std::make_unique<SimulatedPort>();
    // If the simulated port did not come up, the step that failed is printed.
    QVERIFY2(com1->isReady(), com1->failedStep());
    // The timing values are shared by the whole class, and tests change them. They are reset here
    // so that each test starts with the same limits and repeat rates.
    RecipeTiming::ownerAnswerLimitMs = 30000;
    RecipeTiming::repeatdelay = 300;
    RecipeTiming::repeatspeed = 100;
    RecipeTiming::descriptionrepeatspeed = 5;
    // The owner is built after the timing values are reset. It takes com1's port, so com1 must
    // outlive it.
    owner = std::make_unique<RecipeOwner>(com1->port());
    dialog = owner->button->dialog();
    creation = dialog->creationDialog();
    // Gives the three commands of RecipeDevice known values on the simulator, the same bytes that
    // simulatorFrames() expects.
    com1->simulator().setValue(1, 0x40, 0, {125, 0, 0, 1});
    com1->simulator().setValue(1, 0x41, 0, {0x45, 0x01, 0, 2});
    com1->simulator().setValue(1, 0x41, 1, {7, 0, 0, 0});
}

void TestRecipeDialogs::cleanup()
{
    // The owner goes first because its device uses com1's port. The Operator stays until every
    // widget is gone, so a box shown while they close is still answered.
    owner.reset();
    com1.reset();
    op.reset();
    prefix.reset();
}

void TestRecipeDialogs::makeRecipe(const QString &name, const QString &description)
{
    // Writes the file straight through recipestore, without the dialog or the doser, so such a
    // recipe has no device parameters. An empty description gives the placeholder.
    QVERIFY(recipestore::create(pathOf(name), description.isEmpty() ? recipestore::placeholder() : description));
}

void TestRecipeDialogs::openDialog()
{
    // Only boxes shown from this opening onward are kept for the checks that follow.
    op->texts.clear();
    // The button asks for the dialog, and the owner's connection shows it.
    owner->button->click();
    QVERIFY(dialog->isVisible());
}

void TestRecipeDialogs::select(const QString &name)
{
    // List items end with a newline, so the search adds one. A recipe missing from the list, or
    // listed twice, fails the test here.
    const QList<QListWidgetItem *> items = dialog->receiptListWidget->findItems(name + u'\n', Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    dialog->receiptListWidget->setCurrentItem(items.first());
    // Selecting a row must put its name into the name field. Later renames rely on this.
    QCOMPARE(dialog->receiptNamelineEdit->text(), name);
}

QStringList TestRecipeDialogs::listed() const
{
    QStringList names;
    for (int row = 0; row < dialog->receiptListWidget->count(); ++row)
        names << dialog->receiptListWidget->item(row)->text().chopped(1);
    return names;
}

std::vector<std::string> TestRecipeDialogs::deviceTable(const QString &name)
{
    // Opens the recipe file and reads the cells of the doser's table, named as set in
    // RecipeDevice.
    SqliteQuery file(pathOf(name).toUtf8().toStdString());
    file.exec("SELECT * FROM \"дозатор 1\";");
    return file.cells;
}

QByteArray TestRecipeDialogs::lastReceiptBytes() const
{
    // Gives empty bytes when lastreceipt.dat is missing, so "no last recipe" compares as empty.
    QFile file(QDir(storeFolder()).filePath(QStringLiteral("lastreceipt.dat")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each byte of each frame becomes one decimal string, in order. This is the form that
// deviceTable() returns for a stored recipe.
std::vector<std::string> cellsOf(const QList<QByteArray> &frames)
{
    std::vector<std::string> cells;
    for (const QByteArray &frame : frames)
        for (char byte : frame)
            cells.push_back(std::to_string(quint8(byte)));
    return cells;
}

QList<QByteArray> simulatorFrames()
{
    // The frames in the order of RecipeDevice's commands, with the values set in init().
    return {frameOf(0x40, 0, {125, 0, 0, 1}), frameOf(0x41, 0, {0x45, 0x01, 0, 2}), frameOf(0x41, 1, {7, 0, 0, 0})};
}

void TestRecipeDialogs::create_storesNameDescriptionAndTheDoserParameters()
{
    makeRecipe(Factory);
    openDialog();
    dialog->createReceiptButton->click();
    QVERIFY(creation->isVisible());
    // A name with quotes and markup: quotes must be refused before anything is created.
    const QString name = QStringLiteral("Рецепт \"<b>1</b>\"");
    // A description full of quotes and SQL-like text must be stored and read back exactly as
    // entered.
    const QString description = QStringLiteral("a \"b\"; 'c'); DROP TABLE receiptdescription; --");
    // Quotes are refused in a name: the same description under a plain name.
    creation->receiptNamelineEdit->enterText(name);
    QCOMPARE(creation->receiptNamelineEdit->text(), name);
    creation->descriptionTextEdit->enterText(description);
    {
        op->texts.clear();
        creation->saveButton->click();
        // Exactly one box, the refusal. No confirmation or save was started.
        QCOMPARE(op->texts.size(), 1);
        QVERIFY2(op->texts.first().contains(QStringLiteral("не допустимы")), qPrintable(op->texts.first()));
    }
    // The refused name left no file, not even under its text without the quotes.
    QVERIFY(!QFileInfo::exists(pathOf(QStringLiteral("Рецепт 1"))));
    // A semicolon and an apostrophe are allowed in a name.
    const QString plain = QStringLiteral("Рецепт 1; it's");
    creation->receiptNamelineEdit->enterText(plain);
    creation->saveButton->click();

    // One request means the owner was asked to save exactly once, after the file was made.
    QCOMPARE(owner->requests, 1);
    QVERIFY(!creation->isVisible());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(owner->button->text(), plain);
    // lastreceipt.dat holds the name encoded in Windows-1251, not in UTF-8.
    QCOMPARE(lastReceiptBytes(), QTextCodec::codecForName("Windows-1251")->fromUnicode(plain));
    QCOMPARE(recipestore::readDescription(pathOf(plain)), description);
    // The file holds the doser's parameters as read from the simulator, byte for byte.
    QCOMPARE(deviceTable(plain), cellsOf(simulatorFrames()));
    // The creation form is cleared for the next time.
    QCOMPARE(creation->receiptNamelineEdit->text(), QString());
    QCOMPARE(creation->descriptionTextEdit->toPlainText(), recipestore::placeholder());

    openDialog();
    QCOMPARE(listed(), (QStringList{QStringLiteral("Рецепт 1; it's"), Factory}));
    // Reopening selects the recipe that was just made and shows its description and the label of
    // the loaded recipe.
    QCOMPARE(dialog->receiptNamelineEdit->text(), plain);
    QCOMPARE(dialog->descriptionTextEdit->toPlainText(), description);
    QCOMPARE(dialog->currentReceiptNameLabel->text(), plain);
}

void TestRecipeDialogs::create_refusesNamesBeforeTouchingTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    // The text of the refusal shown for every forbidden character.
    const QString forbidden = QStringLiteral("Символы \\ / : * ? \" > | в названии рецепта не допустимы");
    for (const QChar c : QStringLiteral("\\/:*?<>|\""))
        QTest::addRow("contains %s", qPrintable(QString(c))) << (QStringLiteral("../x") + c) << forbidden;
    QTest::newRow("empty") << QString() << QStringLiteral("Название рецепта не должно быть пустым");
    QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("Название рецепта не должно быть пустым");
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("Названия \".\" и \"..\" не допустимы");
    QTest::newRow("control character") << QStringLiteral("a\tb") << QStringLiteral("Управляющие символы в названии рецепта не допустимы");
    // 123 characters is over the limit, while 122 of the same letter, in the last row, is
    // accepted.
    QTest::newRow("over-long") << QString(123, QChar(0x0436)) << QStringLiteral("Название рецепта слишком длинное");
    QTest::newRow("exists") << QStringLiteral("есть") << QStringLiteral("Рецепт с названием \"есть\" существует");
    // A name is shown as written, never read as markup.
    QTest::newRow("exists, with markup") << QStringLiteral("&lt;b&gt;есть")
                                         << QStringLiteral("Рецепт с названием \"&lt;b&gt;есть\" существует");
    QTest::newRow("Cyrillic at the limit") << QString(122, QChar(0x0436)) << QString();
}

void TestRecipeDialogs::create_refusesNamesBeforeTouchingTheFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, warning);
    makeRecipe(Factory);
    makeRecipe(QStringLiteral("есть"));
    makeRecipe(QStringLiteral("&lt;b&gt;есть"));
    const QStringList before = recipestore::list(storeFolder());
    creation->show();
    creation->receiptNamelineEdit->enterText(name);
    op->texts.clear();
    creation->saveButton->click();
    // An empty warning marks a row that must be accepted: no box, the button shows the name, and
    // the file exists.
    if (warning.isEmpty()) {
        QVERIFY(op->texts.isEmpty());
        QCOMPARE(owner->button->text(), name);
        QVERIFY(QFileInfo::exists(pathOf(name)));
        return;
    }
    QCOMPARE(op->texts, QStringList{warning});
    // The folder listing is unchanged and the owner was never asked, so the check runs before
    // anything touches the folder.
    QCOMPARE(recipestore::list(storeFolder()), before);
    QCOMPARE(owner->requests, 0);
    // The entered name stays for a correction.
    QCOMPARE(creation->receiptNamelineEdit->text(), name);
    QVERIFY(creation->saveButton->isEnabled());
    // Exactly the three recipes remain, with hidden files counted, so no stray file, journal or
    // temporary file appeared.
    QCOMPARE(QDir(storeFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 3);
}

void TestRecipeDialogs::create_saveThatFailsLeavesNoRecipe()
{
    makeRecipe(Factory);
    // The simulator stops answering, so the owner's fresh read fails and with it the save.
    com1->simulator().setSilent(true);
    creation->show();
    creation->receiptNamelineEdit->enterText(QStringLiteral("без ответа"));
    op->texts.clear();
    creation->saveButton->click();
    QCOMPARE(owner->requests, 1);
    // The failure is reported once. The file made for the save is removed again (next check).
    QCOMPARE(op->texts, QStringList{QStringLiteral("Рецепт \"без ответа\" не сохранен")});
    QVERIFY(!QFileInfo::exists(pathOf(QStringLiteral("без ответа"))));
    // The button keeps showing that no recipe is named, and lastreceipt.dat is never written.
    QCOMPARE(owner->button->text(), QStringLiteral("рецепт отсутствует"));
    QVERIFY(lastReceiptBytes().isEmpty());
    openDialog();
    QCOMPARE(listed(), QStringList{Factory});
}

void TestRecipeDialogs::create_fileThatCannotBeMadeWarnsAndAsksNothing()
{
    makeRecipe(Factory);
    // A folder where the engine keeps its journal: the file opens, no statement writes.
    QVERIFY(QDir().mkpath(pathOf(QStringLiteral("сбой")) + QStringLiteral("-journal/x")));
    creation->show();
    creation->receiptNamelineEdit->enterText(QStringLiteral("сбой"));
    creation->saveButton->click();
    QCOMPARE(op->texts, QStringList{QStringLiteral("Не удалось создать рецепт \"сбой\"")});
    // The owner is not asked when the file cannot be made, and the dialog stays usable.
    QCOMPARE(owner->requests, 0);
    QVERIFY(!QFileInfo::exists(pathOf(QStringLiteral("сбой"))));
    QVERIFY(creation->saveButton->isEnabled());
    QVERIFY(creation->isVisible());
}

void TestRecipeDialogs::create_ownerThatNeverAnswersLeavesTheDialogUsable()
{
    makeRecipe(Factory);
    // A short limit, so the time-out comes well within the wait below.
    RecipeTiming::ownerAnswerLimitMs = 300;
    owner->answer = RecipeOwner::Answer::Never;
    creation->show();
    creation->receiptNamelineEdit->enterText(QStringLiteral("ждёт"));
    creation->saveButton->click();
    // While the dialog waits for the owner, save and cancel are disabled.
    QVERIFY(creation->isWaitingForOwner());
    QVERIFY(!creation->saveButton->isEnabled());
    QVERIFY(!creation->cancelButton->isEnabled());
    // The file exists during the wait, so it is made before the owner is asked.
    QVERIFY(QFileInfo::exists(pathOf(QStringLiteral("ждёт"))));

    op->texts.clear();
    QTRY_VERIFY_WITH_TIMEOUT(creation->saveButton->isEnabled(), 5000);
    QTRY_COMPARE(op->texts, QStringList{QStringLiteral("Нет ответа: рецепт \"ждёт\" не сохранен")});
    QVERIFY(creation->cancelButton->isEnabled());
    QVERIFY(creation->isVisible());
    // After the time-out the half-made file is removed.
    QVERIFY(!QFileInfo::exists(pathOf(QStringLiteral("ждёт"))));
    // An answer that comes after all changes nothing.
    owner->heldBack();
    QCOMPARE(owner->button->text(), QStringLiteral("рецепт отсутствует"));
    QVERIFY(creation->isVisible());
    // And the dialog works on.
    creation->cancelButton->click();
    QVERIFY(!creation->isVisible());
}

void TestRecipeDialogs::create_lateSaveAfterTheTimeOutLeavesNoRecipe_data()
{
    QTest::addColumn<bool>("answeredBeforeRetry");
    QTest::newRow("late save and answer") << true;
    // The owner's late save runs before the name is entered again, its answer after.
    QTest::newRow("late save, answer after the retry") << false;
}

void TestRecipeDialogs::create_lateSaveAfterTheTimeOutLeavesNoRecipe()
{
    QFETCH(bool, answeredBeforeRetry);
    makeRecipe(Factory);
    const QString name = QStringLiteral("опоздал");
    // Keeps the long limit from init() so it can be restored for the retry.
    const int roomyLimitMs = RecipeTiming::ownerAnswerLimitMs;
    RecipeTiming::ownerAnswerLimitMs = 300;
    owner->answer = RecipeOwner::Answer::Never;
    creation->show();
    creation->receiptNamelineEdit->enterText(name);
    op->texts.clear();
    creation->saveButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(op->texts, QStringList{QStringLiteral("Нет ответа: рецепт \"опоздал\" не сохранен")}, 5000);
    QVERIFY(!QFileInfo::exists(pathOf(name)));
    // The save that was held back, to be run at a chosen moment later.
    const std::function<void()> lateAnswer = owner->heldBack;

    if (answeredBeforeRetry) {
        lateAnswer();
        QVERIFY(!QFileInfo::exists(pathOf(name)));
        QCOMPARE(recipestore::list(storeFolder()), QStringList{Factory});
        QCOMPARE(owner->button->text(), QStringLiteral("рецепт отсутствует"));
    } else {
        // The late save itself, its answer still to come, finds no file to write; the
        // doser answered its reads, so the missing file alone refused it.
        QVERIFY(!owner->storeParameters(pathOf(name)));
        // The doser did answer, so the late save failed only because its file had been removed,
        // and it recreated nothing.
        QVERIFY(!owner->device->needToBeChecked);
        QVERIFY(!QFileInfo::exists(pathOf(name)));
    }

    // The same name is a new recipe again. The owner's save reads the doser while the
    // dialog's limit runs, longer than the short limit on a busy machine.
    RecipeTiming::ownerAnswerLimitMs = roomyLimitMs;
    owner->answer = RecipeOwner::Answer::AtOnce;
    op->texts.clear();
    creation->saveButton->click();
    // No box: the name counts as free again after the failed attempt.
    QCOMPARE(op->texts, QStringList());
    QCOMPARE(owner->button->text(), name);
    // Here the late answer arrives after the new recipe exists. The checks below show it neither
    // duplicated nor replaced that recipe.
    if (!answeredBeforeRetry)
        lateAnswer();
    QCOMPARE(recipestore::list(storeFolder()), (QStringList{Factory, name}));
    QCOMPARE(recipestore::readDescription(pathOf(name)), recipestore::placeholder());
    // The stored parameters are those of the retry's own save.
    QCOMPARE(deviceTable(name), cellsOf(simulatorFrames()));
}

void TestRecipeDialogs::names_differingOnlyInLetterCaseAreOneRecipe_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("other");
    QTest::newRow("Cyrillic") << QStringLiteral("рецепт") << QStringLiteral("РЕЦЕПТ");
    QTest::newRow("Latin") << QStringLiteral("abc") << QStringLiteral("ABC");
    QTest::newRow("yo") << QStringLiteral("ёлка") << QStringLiteral("ЁЛКА");
    // The factory name in other case must hit the same duplicate check as any other name.
    QTest::newRow("factory recipe") << Factory << QStringLiteral("Заводские Установки");
}

void TestRecipeDialogs::names_differingOnlyInLetterCaseAreOneRecipe()
{
    QFETCH(QString, existing);
    QFETCH(QString, other);
    makeRecipe(Factory);
    if (existing != Factory)
        makeRecipe(existing);
    // An unrelated recipe, used below as the one to rename.
    makeRecipe(QStringLiteral("xyz"));
    const QStringList before = recipestore::list(storeFolder());
    // The refusal quotes the name as typed, not the spelling already stored.
    const QString refusal = QStringLiteral("Рецепт с названием \"") + other + QStringLiteral("\" существует");

    creation->show();
    creation->receiptNamelineEdit->enterText(other);
    op->texts.clear();
    creation->saveButton->click();
    QCOMPARE(op->texts, QStringList{refusal});
    QCOMPARE(recipestore::list(storeFolder()), before);
    QCOMPARE(owner->requests, 0);
    creation->cancelButton->click();

    openDialog();
    select(QStringLiteral("xyz"));
    // Renaming through the name field to a name that differs only in case is refused as well, and
    // the field goes back to the old name.
    dialog->receiptNamelineEdit->enterText(other);
    QCOMPARE(op->texts, QStringList{refusal});
    QCOMPARE(recipestore::list(storeFolder()), before);
    QCOMPARE(dialog->receiptNamelineEdit->text(), QStringLiteral("xyz"));

    // A recipe renamed to its own name in other letter case stays as it is.
    select(existing);
    op->texts.clear();
    // Renaming a recipe to its own name in other case is neither asked about nor refused, and the
    // folder stays the same.
    dialog->receiptNamelineEdit->enterText(other);
    QCOMPARE(op->texts, QStringList());
    QCOMPARE(recipestore::list(storeFolder()), before);
}

void TestRecipeDialogs::open_withoutFactoryRecipeWarnsThenShowsTheList()
{
    // Made in reverse order, and listed as а, б.
    makeRecipe(QStringLiteral("б"));
    makeRecipe(QStringLiteral("а"));
    op->texts.clear();
    owner->button->click();
    // With no factory recipe the warning comes first, and then the list is shown anyway.
    QCOMPARE(op->texts, QStringList{QStringLiteral("При вводе в эксплуатацию создайте рецепт \"заводские установки\"")});
    QVERIFY(dialog->isVisible());
    QCOMPARE(listed(), (QStringList{QStringLiteral("а"), QStringLiteral("б")}));
    // A new button selects the first recipe.
    QCOMPARE(dialog->receiptNamelineEdit->text(), QStringLiteral("а"));
    QVERIFY(dialog->loadReceiptButton->isEnabled());
    // Nothing has been loaded yet, so the label shows that there is no current recipe.
    QCOMPARE(dialog->currentReceiptNameLabel->text(), QStringLiteral("отсутствует"));
}

void TestRecipeDialogs::load_sendsTheFramesAndNamesTheRecipe()
{
    makeRecipe(Factory);
    creation->show();
    creation->receiptNamelineEdit->enterText(QStringLiteral("рецепт"));
    creation->saveButton->click();
    QCOMPARE(owner->button->text(), QStringLiteral("рецепт"));
    // Clears the frames of the save, so only the load's frames are compared.
    com1->simulator().clearFrames();

    openDialog();
    select(Factory);
    QVERIFY(recipestore::create(pathOf(QStringLiteral("x")), QString()));
    select(QStringLiteral("рецепт"));
    op->texts.clear();
    dialog->loadReceiptButton->click();
    // The load asks for confirmation first; the Operator answers "Да".
    QCOMPARE(op->texts, QStringList{QStringLiteral("Загрузить рецепт \"рецепт\"")});
    // Loading sent the stored parameters back to the doser as the same three frames.
    QCOMPARE(com1->simulator().frames(), simulatorFrames());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->currentReceiptNameLabel->text(), QStringLiteral("рецепт"));
    QCOMPARE(owner->button->text(), QStringLiteral("рецепт"));
    QVERIFY(dialog->closeButton->isEnabled());
}

void TestRecipeDialogs::load_failedKeepsNamingTheLoadedRecipe()
{
    makeRecipe(Factory);
    creation->show();
    creation->receiptNamelineEdit->enterText(QStringLiteral("первый"));
    creation->saveButton->click();
    // A second recipe whose file holds no parameters of this doser.
    makeRecipe(QStringLiteral("второй"));

    openDialog();
    select(QStringLiteral("первый"));
    {
        op->texts.clear();
        dialog->loadReceiptButton->click();
    }
    QCOMPARE(owner->button->text(), QStringLiteral("первый"));

    openDialog();
    select(QStringLiteral("второй"));
    op->texts.clear();
    dialog->loadReceiptButton->click();
    // The confirmation, then the failure: the second recipe holds no parameters of this doser.
    QCOMPARE(op->texts, (QStringList{QStringLiteral("Загрузить рецепт \"второй\""),
                                    QStringLiteral("Рецепт \"второй\" не загружен")}));
    // A failed load keeps the earlier recipe as the loaded one, in the label, the dialog, the
    // button and lastreceipt.dat.
    QCOMPARE(dialog->currentReceiptNameLabel->text(), QStringLiteral("первый"));
    QCOMPARE(dialog->currentReceipt(), QStringLiteral("первый"));
    QCOMPARE(owner->button->text(), QStringLiteral("первый"));
    QCOMPARE(lastReceiptBytes(), QTextCodec::codecForName("Windows-1251")->fromUnicode(QStringLiteral("первый")));
}

void TestRecipeDialogs::load_lateAnswerIsTaken()
{
    makeRecipe(Factory);
    creation->show();
    creation->receiptNamelineEdit->enterText(QStringLiteral("поздно"));
    creation->saveButton->click();
    // From here on, the owner answers 300 ms after each request.
    owner->answer = RecipeOwner::Answer::Late;
    openDialog();
    select(QStringLiteral("поздно"));
    {
        op->texts.clear();
        dialog->loadReceiptButton->click();
    }
    // While the answer is pending, every button that could start another request or close the
    // dialog is disabled.
    QVERIFY(dialog->isRequestPending());
    for (QPushButton *button : {dialog->createReceiptButton, dialog->closeButton, dialog->loadReceiptButton,
                                dialog->changeReceiptButton, dialog->deleteReceiptButton})
        QVERIFY(!button->isEnabled());
    // The late answer is accepted: the dialog closes and the button shows the recipe.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
    QCOMPARE(owner->button->text(), QStringLiteral("поздно"));
    QVERIFY(dialog->closeButton->isEnabled());
}

void TestRecipeDialogs::load_ownerThatNeverAnswersLeavesTheDialogUsable()
{
    makeRecipe(Factory);
    makeRecipe(QStringLiteral("никогда"));
    RecipeTiming::ownerAnswerLimitMs = 300;
    owner->answer = RecipeOwner::Answer::Never;
    openDialog();
    select(QStringLiteral("никогда"));
    op->texts.clear();
    dialog->loadReceiptButton->click();
    // Close is disabled while the dialog waits for the owner.
    QVERIFY(!dialog->closeButton->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(dialog->closeButton->isEnabled(), 5000);
    // Two boxes: the confirmation and the no-answer notice. The dialog stays open and names no
    // recipe.
    QTRY_COMPARE(op->texts.size(), 2);
    QCOMPARE(op->texts.last(), QStringLiteral("Нет ответа на запрос по рецепту \"никогда\""));
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->loadReceiptButton->isEnabled());
    QCOMPARE(dialog->currentReceiptNameLabel->text(), QStringLiteral("отсутствует"));
    QCOMPARE(owner->button->text(), QStringLiteral("рецепт отсутствует"));
    dialog->closeButton->click();
    QVERIFY(!dialog->isVisible());
}

void TestRecipeDialogs::load_failedNamesNoRecipeAndCreatesNoFile_data()
{
    QTest::addColumn<bool>("deletedBehindTheDialog");
    QTest::newRow("no parameters of this doser") << false;
    QTest::newRow("file deleted behind the dialog") << true;
}

void TestRecipeDialogs::load_failedNamesNoRecipeAndCreatesNoFile()
{
    QFETCH(bool, deletedBehindTheDialog);
    makeRecipe(Factory);
    makeRecipe(QStringLiteral("пустой"));
    openDialog();
    select(QStringLiteral("пустой"));
    QCOMPARE(dialog->currentReceiptNameLabel->text(), QStringLiteral("отсутствует"));
    // The file is removed after it was listed and selected, so the load meets a missing file.
    if (deletedBehindTheDialog)
        QVERIFY(QFile::remove(pathOf(QStringLiteral("пустой"))));
    op->texts.clear();
    dialog->loadReceiptButton->click();
    QCOMPARE(op->texts, (QStringList{QStringLiteral("Загрузить рецепт \"пустой\""),
                                    QStringLiteral("Рецепт \"пустой\" не загружен")}));
    QVERIFY(!dialog->isVisible());
    // A failed load must not recreate the file it could not read.
    QCOMPARE(QFileInfo::exists(pathOf(QStringLiteral("пустой"))), !deletedBehindTheDialog);
    QCOMPARE(dialog->currentReceiptNameLabel->text(), QStringLiteral("отсутствует"));
    QCOMPARE(owner->button->text(), QStringLiteral("рецепт отсутствует"));

    openDialog();
    // The next opening lists only what exists on disk.
    QCOMPARE(listed(), deletedBehindTheDialog ? QStringList{Factory} : (QStringList{Factory, QStringLiteral("пустой")}));
    QCOMPARE(dialog->currentReceiptNameLabel->text(), QStringLiteral("отсутствует"));
    QVERIFY(dialog->loadReceiptButton->isEnabled());
}

void TestRecipeDialogs::rewrite_storesTheDoserParametersAgain()
{
    makeRecipe(Factory);
    makeRecipe(QStringLiteral("старый"));
    // A recipe made by makeRecipe() has no doser parameters yet.
    QVERIFY(deviceTable(QStringLiteral("старый")).empty());
    openDialog();
    select(QStringLiteral("старый"));
    op->texts.clear();
    dialog->changeReceiptButton->click();
    QCOMPARE(op->texts, QStringList{QStringLiteral("Перезаписать рецепт \"старый\"")});
    // After confirmation the rewrite stores the parameters read from the doser.
    QCOMPARE(deviceTable(QStringLiteral("старый")), cellsOf(simulatorFrames()));
    QCOMPARE(owner->button->text(), QStringLiteral("старый"));
    QVERIFY(!dialog->isVisible());

    // A rewrite that fails names nothing new.
    com1->simulator().setSilent(true);
    makeRecipe(QStringLiteral("другой"));
    openDialog();
    select(QStringLiteral("другой"));
    dialog->changeReceiptButton->click();
    QCOMPARE(op->texts.last(), QStringLiteral("Рецепт \"другой\" не перезаписан"));
    // The button still shows the recipe from the earlier successful rewrite, and the failed one
    // left its table empty.
    QCOMPARE(owner->button->text(), QStringLiteral("старый"));
    QVERIFY(deviceTable(QStringLiteral("другой")).empty());
}

void TestRecipeDialogs::rename_renamesFileLabelButtonAndLastRecipe()
{
    makeRecipe(Factory);
    creation->show();
    creation->receiptNamelineEdit->enterText(QStringLiteral("старое имя"));
    creation->descriptionTextEdit->enterText(QStringLiteral("описание"));
    creation->saveButton->click();
    openDialog();
    QCOMPARE(dialog->receiptNamelineEdit->text(), QStringLiteral("старое имя"));
    // Counts receiptRenamed, which must fire once for an accepted rename.
    QSignalSpy renamed(dialog, &ReceiptDialog::receiptRenamed);
    op->texts.clear();
    dialog->receiptNamelineEdit->enterText(QStringLiteral("новое имя"));
    // A rename is confirmed in a question box before it happens.
    QCOMPARE(op->texts, QStringList{QStringLiteral("Переименовать \"старое имя\" в \"новое имя\"")});
    QCOMPARE(renamed.size(), 1);
    QVERIFY(!QFileInfo::exists(pathOf(QStringLiteral("старое имя"))));
    // The description moves with the file to the new name.
    QCOMPARE(recipestore::readDescription(pathOf(QStringLiteral("новое имя"))), QStringLiteral("описание"));
    QCOMPARE(listed(), (QStringList{Factory, QStringLiteral("новое имя")}));
    QCOMPARE(dialog->receiptNamelineEdit->text(), QStringLiteral("новое имя"));
    QCOMPARE(dialog->currentReceiptNameLabel->text(), QStringLiteral("новое имя"));
    QCOMPARE(owner->button->text(), QStringLiteral("новое имя"));
    // lastreceipt.dat follows the rename when the renamed recipe is the loaded one.
    QCOMPARE(lastReceiptBytes(), QTextCodec::codecForName("Windows-1251")->fromUnicode(QStringLiteral("новое имя")));
}

void TestRecipeDialogs::rename_refusals_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("warning");
    QTest::newRow("listed") << QStringLiteral("другой") << QStringLiteral("Рецепт с названием \"другой\" существует");
    QTest::newRow("less-than") << QStringLiteral("a<b") << QStringLiteral("Символы \\ / : * ? \" > | в названии рецепта не допустимы");
    // A path that leaves the folder is refused by the character rule, because of '/'.
    QTest::newRow("outside the folder") << QStringLiteral("../../x") << QStringLiteral("Символы \\ / : * ? \" > | в названии рецепта не допустимы");
    QTest::newRow("blank") << QStringLiteral(" ") << QStringLiteral("Название рецепта не должно быть пустым");
    QTest::newRow("empty") << QString() << QStringLiteral("Название рецепта не должно быть пустым");
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("Названия \".\" и \"..\" не допустимы");
    QTest::newRow("over-long") << QString(123, QChar(0x0436)) << QStringLiteral("Название рецепта слишком длинное");
    // The factory name has its own refusal, even in other case and when no factory recipe exists.
    QTest::newRow("factory name in other case")
        << QStringLiteral("Заводские Установки")
        << QStringLiteral("Название \"заводские установки\" принадлежит заводскому рецепту");
    // An empty warning with an unchanged listing: renaming to the same name in other case changes
    // nothing.
    QTest::newRow("same name in other case") << QStringLiteral("ИМЯ") << QString();
}

void TestRecipeDialogs::rename_refusals()
{
    QFETCH(QString, newName);
    QFETCH(QString, warning);
    makeRecipe(QStringLiteral("имя"));
    makeRecipe(QStringLiteral("другой"));
    openDialog();
    select(QStringLiteral("имя"));
    const QStringList before = recipestore::list(storeFolder());
    // No factory recipe exists here, so the warning shown on opening is cleared before the rename
    // is checked.
    op->texts.clear();
    dialog->receiptNamelineEdit->enterText(newName);
    QCOMPARE(op->texts, warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(recipestore::list(storeFolder()), before);
    // In every row the field shows the old name again, and the folder is unchanged.
    QCOMPARE(dialog->receiptNamelineEdit->text(), QStringLiteral("имя"));
}

void TestRecipeDialogs::delete_removesFileThenItem()
{
    makeRecipe(Factory);
    makeRecipe(QStringLiteral("лишний"));
    openDialog();
    select(QStringLiteral("лишний"));
    op->texts.clear();
    dialog->deleteReceiptButton->click();
    // Deletion is confirmed first. The file goes, then its item, and the dialog stays open.
    QCOMPARE(op->texts, QStringList{QStringLiteral("Удалить рецепт \"лишний\"")});
    QVERIFY(!QFileInfo::exists(pathOf(QStringLiteral("лишний"))));
    QCOMPARE(listed(), QStringList{Factory});
    QVERIFY(dialog->isVisible());
}

void TestRecipeDialogs::delete_failedKeepsTheItem()
{
    makeRecipe(Factory);
    makeRecipe(QStringLiteral("занят"));
    openDialog();
    select(QStringLiteral("занят"));
    // A folder that cannot be written: the file cannot be removed.
    const QString folder = storeFolder();
    // The folder is left readable and searchable but not writable, so the file cannot be unlinked.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    op->texts.clear();
    {
        FileModesBind modesBind;
        dialog->deleteReceiptButton->click();
    }
    // Write access is restored before the checks, so a failed check cannot leave a folder that
    // cleanup cannot remove.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The confirmation, then the failure, and the item stays listed.
    QCOMPARE(op->texts, (QStringList{QStringLiteral("Удалить рецепт \"занят\""), QStringLiteral("Рецепт \"занят\" не удален")}));
    QVERIFY(QFileInfo::exists(pathOf(QStringLiteral("занят"))));
    QCOMPARE(listed(), (QStringList{Factory, QStringLiteral("занят")}));
}

void TestRecipeDialogs::factoryRecipe_notRewrittenRenamedDeletedOrDescribed()
{
    makeRecipe(Factory, QStringLiteral("заводское"));
    openDialog();
    select(Factory);
    op->texts.clear();
    // Delete, rewrite and rename on the factory recipe do nothing at all: no box and no request to
    // the owner.
    dialog->deleteReceiptButton->click();
    dialog->changeReceiptButton->click();
    dialog->receiptNamelineEdit->enterText(QStringLiteral("другое"));
    QVERIFY(op->texts.isEmpty());
    QCOMPARE(owner->requests, 0);
    QVERIFY(QFileInfo::exists(pathOf(Factory)));
    QCOMPARE(listed(), QStringList{Factory});

    dialog->descriptionTextEdit->enterText(QStringLiteral("новое"));
    // Changing its description is refused with a box, and the old text comes back both in the
    // field and in the file.
    QTRY_COMPARE(op->texts.size(), 2);
    QCOMPARE(op->texts.last(), QStringLiteral("Описание рецепта \"заводские установки\" изменять нельзя"));
    QCOMPARE(dialog->descriptionTextEdit->toPlainText(), QStringLiteral("заводское"));
    QCOMPARE(recipestore::readDescription(pathOf(Factory)), QStringLiteral("заводское"));

    // It can be loaded.
    dialog->loadReceiptButton->click();
    QCOMPARE(owner->requests, 1);
}

void TestRecipeDialogs::readOnlyRecipe_loadedButNotChangedEvenByRoot()
{
    // Without FileModesBind: a panel run by root must still leave a read-only file alone.
    makeRecipe(Factory);
    const QString name = QStringLiteral("только чтение");
    creation->show();
    creation->receiptNamelineEdit->enterText(name);
    creation->descriptionTextEdit->enterText(QStringLiteral("описание"));
    creation->saveButton->click();
    QCOMPARE(owner->requests, 1);
    // The file is read-only for everyone. The checks below go by its mode and not by whether a
    // write would fail.
    QVERIFY(QFile::setPermissions(pathOf(name), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QStringList before = recipestore::list(storeFolder());

    openDialog();
    QCOMPARE(dialog->receiptNamelineEdit->text(), name);
    op->texts.clear();
    dialog->changeReceiptButton->click();
    dialog->deleteReceiptButton->click();
    dialog->receiptNamelineEdit->enterText(QStringLiteral("другое имя"));
    // Rewrite, delete and rename are all refused without a box and without reaching the owner.
    QVERIFY(op->texts.isEmpty());
    QCOMPARE(owner->requests, 1);
    QCOMPARE(recipestore::list(storeFolder()), before);

    dialog->descriptionTextEdit->enterText(QStringLiteral("новое"));
    QTRY_COMPARE(op->texts.size(), 2);
    QCOMPARE(op->texts.last(), QStringLiteral("Описание рецепта \"только чтение\" изменять нельзя"));
    QCOMPARE(dialog->descriptionTextEdit->toPlainText(), QStringLiteral("описание"));
    QCOMPARE(recipestore::readDescription(pathOf(name)), QStringLiteral("описание"));

    com1->simulator().clearFrames();
    dialog->loadReceiptButton->click();
    // The load still runs and sends the stored frames.
    QCOMPARE(owner->requests, 2);
    QCOMPARE(com1->simulator().frames(), simulatorFrames());
    QCOMPARE(owner->button->text(), name);
}

void TestRecipeDialogs::description_changeStoredAndRestoredWhenRefused()
{
    makeRecipe(Factory);
    makeRecipe(QStringLiteral("рецепт"));
    openDialog();
    select(QStringLiteral("рецепт"));
    QCOMPARE(dialog->descriptionTextEdit->toPlainText(), recipestore::placeholder());
    const QString description = QStringLiteral("\"кавычки\"; 'апостроф'; --");
    {
        op->texts.clear();
        dialog->descriptionTextEdit->enterText(description);
        // An accepted description change shows no box and is stored at once, quotes and all.
        QVERIFY(op->texts.isEmpty());
    }
    QCOMPARE(recipestore::readDescription(pathOf(QStringLiteral("рецепт"))), description);

    // A file that cannot be written: the change is not stored, the old text comes back.
    QVERIFY(QFile::setPermissions(pathOf(QStringLiteral("рецепт")), QFile::ReadOwner));
    op->texts.clear();
    {
        FileModesBind modesBind;
        dialog->descriptionTextEdit->enterText(QStringLiteral("другое"));
    }
    QCOMPARE(op->texts.size(), 2);
    QVERIFY2(op->texts.last().startsWith(QStringLiteral("Описание рецепта \"рецепт\"")), qPrintable(op->texts.last()));
    // The field shows the stored text again after the refusal.
    QCOMPARE(dialog->descriptionTextEdit->toPlainText(), description);
    // Write access is restored before reading, so cleanup can remove the file.
    QVERIFY(QFile::setPermissions(pathOf(QStringLiteral("рецепт")), QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(recipestore::readDescription(pathOf(QStringLiteral("рецепт"))), description);
}

void TestRecipeDialogs::lastRecipe_plantedPathOutsideTheFolderIgnored()
{
    makeRecipe(QStringLiteral("хороший"));
    const QString last = QDir(storeFolder()).filePath(QStringLiteral("lastreceipt.dat"));
    {
        // A real SQLite file just outside the store folder, with a table that makes it look like a
        // recipe.
        SqliteQuery outside(QDir(storeFolder()).filePath(QStringLiteral("../outside.db")).toUtf8().toStdString());
        QCOMPARE(outside.exec("CREATE TABLE receiptdescription (description TEXT);"), 0);
    }
    QFile file(last);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // lastreceipt.dat is made to name a relative path leading out of the folder.
    file.write("../outside");
    file.close();
    // Such a name is ignored: neither a name nor a path is given.
    QCOMPARE(owner->button->readLastReceiptName(), QString());
    QCOMPARE(owner->button->lastReceiptPath(), QString());

    QVERIFY(recipestore::writeLastName(last, QStringLiteral("хороший")));
    // A plain name written through recipestore gives the recipe's path inside the folder.
    QCOMPARE(owner->button->lastReceiptPath(), pathOf(QStringLiteral("хороший")));
}

void TestRecipeDialogs::listArrows_tapMovesOneRowHoldRepeatsWithoutBlocking()
{
    makeRecipe(Factory);
    // Thirty recipes named 00 to 29 follow the factory recipe, 31 rows in all, so the last row is
    // 30.
    for (int i = 0; i < 30; ++i)
        makeRecipe(QStringLiteral("рецепт %1").arg(i, 2, 10, QLatin1Char('0')));
    openDialog();
    // The arrows are enabled only once the list can move, so this waits for that.
    QTRY_VERIFY(dialog->downButton->isEnabled());
    QCOMPARE(dialog->receiptListWidget->currentRow(), 0);
    QVERIFY(!dialog->upButton->isEnabled());

    // A tap moves one row on release and shows that row.
    QTest::mousePress(dialog->downButton, Qt::LeftButton);
    QTest::mouseRelease(dialog->downButton, Qt::LeftButton);
    // A tap moves one row, to "рецепт 00", and fills the name field.
    QCOMPARE(dialog->receiptListWidget->currentRow(), 1);
    QCOMPARE(dialog->receiptNamelineEdit->text(), QStringLiteral("рецепт 00"));
    QVERIFY(dialog->upButton->isEnabled());

    // Held, the press returns at once; the list moves on by itself while events are
    // delivered, and stops at the last row.
    RecipeTiming::repeatdelay = 50;
    RecipeTiming::repeatspeed = 10;
    int ticks = 0;
    // The ticker counts only while events are delivered, so ticks > 0 proves the hold did not
    // block the event loop.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    QTest::mousePress(dialog->downButton, Qt::LeftButton);
    // The press returns before the list moves.
    QCOMPARE(dialog->receiptListWidget->currentRow(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->receiptListWidget->currentRow(), 30, 5000);
    QVERIFY(ticks > 0);
    // At the last row the down arrow is disabled and the repeat stops.
    QVERIFY(!dialog->downButton->isEnabled());
    QCOMPARE(dialog->receiptNamelineEdit->text(), QStringLiteral("рецепт 29"));
    QTest::mouseRelease(dialog->downButton, Qt::LeftButton);

    // Held up, released half-way: the fields show the row reached.
    RecipeTiming::repeatspeed = 20;
    QTest::mousePress(dialog->upButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->receiptListWidget->currentRow() < 25, 5000);
    // While the list is moving, the name field stays empty.
    QCOMPARE(dialog->receiptNamelineEdit->text(), QString());
    QTest::mouseRelease(dialog->upButton, Qt::LeftButton);
    const int reached = dialog->receiptListWidget->currentRow();
    // Waits past several repeat intervals, to show that the list stops when the button is
    // released.
    QTest::qWait(100);
    QCOMPARE(dialog->receiptListWidget->currentRow(), reached);
    QCOMPARE(dialog->receiptNamelineEdit->text(), dialog->receiptListWidget->item(reached)->text().chopped(1));
}

void TestRecipeDialogs::descriptionArrows_scrollWithoutBlocking()
{
    makeRecipe(Factory);
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("строка описания %1").arg(i);
    // Twelve lines, more than the field shows, so the description can scroll.
    makeRecipe(QStringLiteral("длинный"), lines.join(u'\n'));
    openDialog();
    select(QStringLiteral("длинный"));
    QScrollBar *bar = dialog->descriptionTextEdit->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_VERIFY(dialog->downDescrButton->isEnabled());
    QVERIFY(!dialog->upDescrButton->isEnabled());
    // Scrolls at the fastest rate.
    RecipeTiming::descriptionrepeatspeed = 1;
    QTest::mousePress(dialog->downDescrButton, Qt::LeftButton);
    // Unlike the list arrows, a press scrolls by one at once.
    QCOMPARE(bar->value(), 1);
    QVERIFY(dialog->upDescrButton->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 10000);
    QVERIFY(!dialog->downDescrButton->isEnabled());
    QTest::mouseRelease(dialog->downDescrButton, Qt::LeftButton);

    QTest::mousePress(dialog->upDescrButton, Qt::LeftButton);
    // Held up, the text scrolls back before the release.
    QTRY_VERIFY(bar->value() < bar->maximum() - 5);
    QTest::mouseRelease(dialog->upDescrButton, Qt::LeftButton);
    const int stopped = bar->value();
    // No further scrolling after the release.
    QTest::qWait(50);
    QCOMPARE(bar->value(), stopped);
}

void TestRecipeDialogs::creationDescriptionArrows_scrollWithoutBlocking()
{
    creation->show();
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    creation->descriptionTextEdit->setPlainText(lines.join(u'\n'));
    QScrollBar *bar = creation->descriptionTextEdit->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_VERIFY(creation->downDescrButton->isEnabled());
    QVERIFY(!creation->upDescrButton->isEnabled());
    // Set through the owner's button property, so it also applies to the creation dialog.
    owner->button->setProperty("descriptionrepeatspeed", 1u);
    QTest::mousePress(creation->downDescrButton, Qt::LeftButton);
    QCOMPARE(bar->value(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 10000);
    QVERIFY(!creation->downDescrButton->isEnabled());
    QVERIFY(creation->upDescrButton->isEnabled());
}

void TestRecipeDialogs::button_timingPropertiesAndEnableSlots()
{
    // The values set in init() are readable as properties of the button.
    QCOMPARE(owner->button->property("repeatdelay").toUInt(), 300u);
    QCOMPARE(owner->button->property("repeatspeed").toUInt(), 100u);
    QCOMPARE(owner->button->property("descriptionrepeatspeed").toUInt(), 5u);
    // Class-wide: written through one button, read through another.
    ReceiptButton other(nullptr);
    QVERIFY(owner->button->setProperty("repeatspeed", 40u));
    QCOMPARE(other.property("repeatspeed").toUInt(), 40u);
    // The property writes RecipeTiming itself, which every button shares.
    QCOMPARE(RecipeTiming::repeatspeed, 40u);

    makeRecipe(Factory);
    makeRecipe(QStringLiteral("а"));
    openDialog();
    QVERIFY(dialog->loadReceiptButton->isEnabled());
    // Enabling leaves the load button enabled; disabling turns off load, rewrite and create.
    owner->button->enableOrDisableReceiptsManageButtons(true);
    QVERIFY(dialog->loadReceiptButton->isEnabled());
    owner->button->enableOrDisableReceiptsManageButtons(false);
    QVERIFY(!dialog->loadReceiptButton->isEnabled());
    QVERIFY(!dialog->changeReceiptButton->isEnabled());
    QVERIFY(!dialog->createReceiptButton->isEnabled());
    select(QStringLiteral("а"));
    // Selecting a recipe does not re-enable load after it was disabled.
    QVERIFY(!dialog->loadReceiptButton->isEnabled());
    owner->button->enableChangeLoadReceiptButtons();
    QVERIFY(dialog->loadReceiptButton->isEnabled());
    owner->button->desableLoadReceiptButton();
    select(Factory);
    // After desableLoadReceiptButton(), selecting the factory recipe leaves load disabled but
    // rewrite and create enabled.
    QVERIFY(!dialog->loadReceiptButton->isEnabled());
    QVERIFY(dialog->changeReceiptButton->isEnabled());
    QVERIFY(dialog->createReceiptButton->isEnabled());
}

QTEST_MAIN(TestRecipeDialogs)
#include "tst_recipedialogs.moc"
