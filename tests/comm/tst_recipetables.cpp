// A bus device's recipe table in a real SQLite file: its recipe commands saved as
// write frames, and sent back from there to the simulated controller on a real
// pseudo-terminal.
#include "k730simulator.h"
#include "packetbuilders.h"
#include "serialport.h"
#include "simulatedport.h"
#include "stderrcapture.h"
#include "sqlitedb.h"
#include "testprefix.h"
#include "zelk21device.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Tests how a recipe device saves its recipe commands into a table of a real SQLite file and later
// sends them back to a simulated controller over a pseudo-terminal. Each test gets a fresh empty
// file and a fresh RecipeDevice on a new SimulatedPort. The tests read back table contents as
// row-major text cells and compare them with frames built by frameOf, one cell per frame byte.
// Loads are checked through the frames the simulator received, the answer signals, and the
// diagnostics captured from stderr.
const QString tableName = QStringLiteral("дозатор 1");

// Three recipe commands (one, two decimals and an integer) and one that is not.
class RecipeDevice : public ZELK21Device
{
    Q_OBJECT
public:
    // Registers four commands. The values 12.5, 3.25 and 7 are the ones savedFrames encodes, so a
    // fresh device always saves exactly those three frames.
    explicit RecipeDevice(SerialPort *port)
        : ZELK21Device(port, 1, 0, 0, 0, false, true, false, nullptr)
    {
        addCommand(0x40, 0, true, 0, 0, 0, Command_Types::FIXED_POINT_1, ZELK21Command::RW, 0, QString());
        addCommand(0x41, 0, true, 0, 0, 0, Command_Types::FIXED_POINT_2, ZELK21Command::RW, 0, QString());
        addCommand(0x41, 1, true, 0, 0, 0, Command_Types::RAW_INT32, ZELK21Command::RW, 0, QString());
        // Code 0x42 is added with false as the third argument. The tests treat it as the command
        // that is not a recipe command, so it never appears among the saved frames.
        addCommand(0x42, 0, false, 0, 0, 0, Command_Types::FIXED_POINT_0, ZELK21Command::RW, 0, QString());
        setValues(12.5, 3.25, 7);
        setReceiptTableName(tableName);
    }
    // The commands are looked up by code shifted left eight bits plus the parameter, so 0x41
    // parameter 1 is key 0x4101. The value() calls assume those three commands exist, which the
    // constructor guarantees.
    void setValues(double first, double second, double third)
    {
        commands.value(0x4000)->currentValue = first;
        commands.value(0x4100)->currentValue = second;
        commands.value(0x4101)->currentValue = third;
    }

protected:
    // Left empty. The tests watch answers only through the base class's hasGotDeviceAnswer and
    // answerHandled signals and the answerArrived flag.
    void processDeviceReply(const ZELK21DataPacket &, const quint32 &, const quint32 &) override {}
};

// The field order matters because the tests fill it by aggregate initialisation: address, code,
// param, data, write flag, ntxt. Left-out trailing fields keep a write to address 1 with ntxt 0.
struct FrameFields
{
    quint8 address0 = 1;
    quint8 code = 0;
    quint8 param = 0;
    std::array<quint8, 4> data = {};
    bool write = true;
    quint8 ntxt = 0;
};

// The write frame of a plain-addressed device, built field by field.
QByteArray frameOf(const FrameFields &fields)
{
    // The ntxt field is set after the packet is built, so the frame's checksum is computed over
    // the final packet.
    ZELK21DataPacket packet = requestPacket(fields.code, fields.param, fields.write, fields.data, fields.address0);
    packet.ntxt = fields.ntxt;
    return wireFrame(packet);
}

// The device's frames for 12.5 (one decimal), 3.25 (two decimals) and the integer 7.
QList<QByteArray> savedFrames()
{
    // Each fixed-point value is stored as an integer with the decimal count in the last data byte.
    // 12.5 with one decimal is 125, giving {125,0,0,1}. 3.25 with two decimals is 325 = 0x0145,
    // stored low byte first as {0x45,0x01,0,2}. The integer 7 is stored as {7,0,0,0}.
    return {frameOf({1, 0x40, 0, {125, 0, 0, 1}}), frameOf({1, 0x41, 0, {0x45, 0x01, 0, 2}}),
            frameOf({1, 0x41, 1, {7, 0, 0, 0}})};
}

// Turns frames into one decimal text cell per byte, frame after frame. This matches the row-major
// cells of a SELECT * over a table with one column per frame byte.
std::vector<std::string> cellsOf(const QList<QByteArray> &frames)
{
    std::vector<std::string> cells;
    for (const QByteArray &frame : frames) {
        for (char byte : frame)
            cells.push_back(std::to_string(quint8(byte)));
    }
    return cells;
}

QString quoted(const QString &name)
{
    // Quotes a name as an SQL identifier by doubling every inner double quote, so a"b becomes
    // "a""b". That keeps hostile table names from ending the identifier.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

class TestRecipeTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void save_writesOneWriteFramePerRecipeCommand();
    void save_failedSaveKeepsThePreviousRecipe();
    void save_tableNameIsQuotedAsAnIdentifier();
    void load_sendsTheSavedRecipeToTheController();
    void load_skipsRowsThatAreNoWriteFrameOfThisDevice();
    void load_tableOfOtherColumnsOrMissingSendsNothing_data();
    void load_tableOfOtherColumnsOrMissingSendsNothing();
    void load_tellsWhetherEveryRowWasSentAndAnswered_data();
    void load_tellsWhetherEveryRowWasSentAndAnswered();
    void saveAndLoad_onlyWhileActiveAndNotChecking_data();
    void saveAndLoad_onlyWhileActiveAndNotChecking();
    void saveAndLoad_missingFileStaysMissing();

private:
    std::vector<std::string> tableCells(const QString &name);
    // A table of the given columns filled with the rows' cells (an empty text is NULL).
    void writeTable(const QStringList &columns, const std::vector<std::string> &cells);
    bool load();

    // Presumably provides the temporary data prefix the ports live in. initTestCase fails if it
    // could not be set up.
    TestPrefix prefix;
    QTemporaryDir folder;
    QString recipeFile;
    std::unique_ptr<SimulatedPort> com1;
    RecipeDevice *device = nullptr;
};

void TestRecipeTables::initTestCase()
{
    QVERIFY(prefix.isValid());
    QVERIFY(folder.isValid());
}

void TestRecipeTables::init()
{
    // The name includes the current test function, so every test works on its own file inside the
    // shared temporary directory.
    recipeFile = folder.filePath(QStringLiteral("рецепт %1.db").arg(QString::fromLatin1(QTest::currentTestFunction())));
    // An empty file, as the recipe dialog makes one before it hands its path over.
    QFile::remove(recipeFile);
    QFile made(recipeFile);
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();
    com1 = std::make_unique<SimulatedPort>();
    QVERIFY2(com1->isReady(), com1->failedStep());
    // The device is built on the fresh port and deleted in cleanup before the port, since it holds
    // the port's pointer.
    device = new RecipeDevice(com1->port());
}

void TestRecipeTables::cleanup()
{
    // The device must go first: resetting com1 before it would leave the device pointing at a
    // destroyed port.
    delete device;
    device = nullptr;
    com1.reset();
}

std::vector<std::string> TestRecipeTables::tableCells(const QString &name)
{
    SqliteQuery file(recipeFile.toUtf8().toStdString());
    // The table name is quoted the same way as in the code under test, so names with quotes or
    // spaces read back too.
    file.exec((QStringLiteral("SELECT * FROM ") + quoted(name)).toUtf8().toStdString());
    return file.cells;
}

void TestRecipeTables::writeTable(const QStringList &columns, const std::vector<std::string> &cells)
{
    SqliteQuery file(recipeFile.toUtf8().toStdString());
    // Every column is declared INTEGER, joined as "a INTEGER, b INTEGER". Text cells such as "300"
    // are then stored as numbers, like a real saved table.
    QCOMPARE(file.exec((QStringLiteral("CREATE TABLE ") + quoted(tableName) + QStringLiteral(" (")
                        + columns.join(QStringLiteral(" INTEGER, ")) + QStringLiteral(" INTEGER)"))
                           .toUtf8()
                           .toStdString()),
             0);
    // Builds one placeholder per column. With 18 columns this is seventeen "?," followed by a
    // final "?".
    const QString placeholders = QStringLiteral("?,").repeated(columns.size() - 1) + u'?';
    const QString insert = QStringLiteral("INSERT INTO ") + quoted(tableName) + QStringLiteral(" VALUES (")
                           + placeholders + QStringLiteral(") ;");
    // The flat cells are cut into rows of columns.size() cells each. A cell count that is not a
    // multiple of the column count would read past the end.
    for (size_t start = 0; start < cells.size(); start += size_t(columns.size())) {
        const std::vector<std::string> row(cells.begin() + long(start),
                                           cells.begin() + long(start) + columns.size());
        QCOMPARE(file.exec(insert.toUtf8().toStdString(), row), 0);
    }
    // Empty texts stand for missing values.
    for (const QString &column : columns)
        file.exec((QStringLiteral("UPDATE ") + quoted(tableName) + QStringLiteral(" SET ") + column
                   + QStringLiteral(" = NULL WHERE ") + column + QStringLiteral(" = ''"))
                      .toUtf8()
                      .toStdString());
}

bool TestRecipeTables::load()
{
    // The result is ignored here. What counts is whether the controller's answer to the last row
    // arrives.
    device->loadReceiptInformation(recipeFile);
    // The last row's answer is not waited for by the load itself.
    QSignalSpy handled(device, &ZELK21Device::answerHandled);
    // The spy is made after the load call. If the last answer was already handled during the load,
    // answerArrived covers it; otherwise the wait gives it up to three seconds.
    return device->answerArrived || handled.wait(3000);
}

void TestRecipeTables::save_writesOneWriteFramePerRecipeCommand()
{
    QVERIFY(device->saveReceiptInformation(recipeFile));
    SqliteQuery file(recipeFile.toUtf8().toStdString());
    QCOMPARE(file.exec((QStringLiteral("SELECT * FROM ") + quoted(tableName)).toUtf8().toStdString()), 0);
    std::vector<std::string> names(std::begin(ZELK21Device::recipeColumns),
                                   std::end(ZELK21Device::recipeColumns));
    // The table's columns must be exactly ZELK21Device::recipeColumns, one per frame byte.
    QCOMPARE(file.columns, names);
    QCOMPARE(file.cells, cellsOf(savedFrames()));

    // A second save replaces the table.
    device->setValues(1.5, 0.5, 4294967295.0);
    device->saveReceiptInformation(recipeFile);
    // Only the three new frames remain: the old rows are gone, not appended to.
    QCOMPARE(tableCells(tableName),
             cellsOf({frameOf({1, 0x40, 0, {15, 0, 0, 1}}), frameOf({1, 0x41, 0, {50, 0, 0, 2}}),
                      frameOf({1, 0x41, 1, {0xFF, 0xFF, 0xFF, 0xFF}})}));
}

// Another program reads the file while the device saves: the save cannot commit, and
// the recipe of the file stays as it was, table and rows.
void TestRecipeTables::save_failedSaveKeepsThePreviousRecipe()
{
    device->saveReceiptInformation(recipeFile);
    SqliteQuery reader(recipeFile.toUtf8().toStdString());
    // The open read transaction holds a shared lock on the file. In SQLite's default
    // rollback-journal mode, the device's write then cannot commit.
    QCOMPARE(reader.exec("BEGIN; SELECT count(*) FROM sqlite_master;"), 0);

    device->setValues(1.5, 0.5, 3);
    StderrCapture diagnostics;
    // The save must report failure and write a diagnostic line naming the quoted table.
    QVERIFY(!device->saveReceiptInformation(recipeFile));
    const QString written = diagnostics.text();
    QVERIFY2(written.startsWith(QStringLiteral("ZELK21Device::saveReceiptInformation таблица ")
                                + quoted(tableName) + QStringLiteral(" не записана")),
             qPrintable(written));

    QCOMPARE(reader.exec("COMMIT;"), 0);
    // Once the reader lets go, the table still holds the first save's frames. The failed save
    // therefore changed neither the table nor its rows.
    QCOMPARE(tableCells(tableName), cellsOf(savedFrames()));
}

void TestRecipeTables::save_tableNameIsQuotedAsAnIdentifier()
{
    // The name holds a double quote followed by SQL text. If it were not quoted as an identifier,
    // a save would run a DROP of the table other.
    const QString name = QStringLiteral("доза\"; DROP TABLE other; --");
    {
        SqliteQuery file(recipeFile.toUtf8().toStdString());
        QCOMPARE(file.exec("CREATE TABLE other (x); INSERT INTO other VALUES (1);"), 0);
    }
    device->setReceiptTableName(name);
    device->saveReceiptInformation(recipeFile);
    QCOMPARE(tableCells(name), cellsOf(savedFrames()));
    // The other table still exists with its single row.
    QCOMPARE(tableCells(QStringLiteral("other")), std::vector<std::string>{"1"});

    // A load from the table with this name sends the same three frames.
    QVERIFY(load());
    QCOMPARE(com1->simulator().frames(), savedFrames());
}

void TestRecipeTables::load_sendsTheSavedRecipeToTheController()
{
    device->saveReceiptInformation(recipeFile);
    QSignalSpy answers(device, &ZELK21Device::hasGotDeviceAnswer);
    QVERIFY(load());
    QCOMPARE(com1->simulator().frames(), savedFrames());
    // One answer signal per saved row, and the simulator now holds the values the frames wrote.
    QCOMPARE(answers.size(), 3);
    QCOMPARE(com1->simulator().value(1, 0x41, 0), (std::array<quint8, 4>{0x45, 0x01, 0, 2}));
    QCOMPARE(com1->simulator().value(1, 0x41, 1), (std::array<quint8, 4>{7, 0, 0, 0}));
}

void TestRecipeTables::load_skipsRowsThatAreNoWriteFrameOfThisDevice()
{
    const QByteArray good = frameOf({1, 0x41, 1, {9, 0, 0, 0}});
    QByteArray badCrc = good;
    // Byte 17 is the last byte of an 18-byte frame. Flipping its low bit breaks the checksum and
    // nothing else.
    badCrc[17] = char(badCrc.at(17) ^ 0x01);
    std::vector<std::string> cells = cellsOf({
        good,
        frameOf({2, 0x41, 1, {9, 0, 0, 0}}),           // another device's address
        frameOf({1, 0x42, 0, {9, 0, 0, 0}}),           // not a recipe command
        frameOf({1, 0x77, 0, {9, 0, 0, 0}}),           // not a command of this device
        frameOf({1, 0x41, 1, {9, 0, 0, 0}, false}),    // a read
        frameOf({1, 0x40, 0, {0xD2, 0x04, 0, 4}}),     // four decimals
        badCrc,
        good,                                          // short: the last value is missing
        good,                                          // a value that is no byte
        frameOf({1, 0x40, 0, {0xD2, 0x04, 0, 2}, true, 5}), // 12.34: written with one decimal
    });
    // Row 7 (from zero) loses its last cell, which becomes NULL in writeTable. Row 8 gets 300 in
    // its fourth cell, which does not fit a byte.
    cells[7 * 18 + 17] = "";
    cells[8 * 18 + 3] = "300";
    QStringList columns;
    for (const char *column : ZELK21Device::recipeColumns)
        columns.append(QString::fromLatin1(column));
    writeTable(columns, cells);

    StderrCapture diagnostics;
    QVERIFY(load());
    const QString written = diagnostics.text();
    // Only the first row and the last one are sent. The last stored 0x04D2 = 1234 with two
    // decimals, which is 12.34. Command 0x40 carries one decimal, so the device sends 123 with one
    // decimal. It also sends ntxt 0, not the stored 5.
    QCOMPARE(com1->simulator().frames(), (QList<QByteArray>{good, frameOf({1, 0x40, 0, {123, 0, 0, 1}})}));
    const QStringList skipped = written.split(u'\n').filter(QStringLiteral("пропущена"));
    // Rows 2 to 9, counted from one, are each reported as skipped. The first report is for row 2,
    // the other device's address.
    QCOMPARE(skipped.size(), 8);
    QVERIFY2(skipped.at(0).startsWith(QStringLiteral("ZELK21Device::loadReceiptInformation таблица ")
                                      + quoted(tableName) + QStringLiteral(", строка 2 пропущена: адрес")),
             qPrintable(written));
}

void TestRecipeTables::load_tableOfOtherColumnsOrMissingSendsNothing_data()
{
    QTest::addColumn<int>("columnCount");
    // Dropping the last recipe column leaves a table the load must reject.
    QTest::newRow("17 columns") << 17;
    QTest::newRow("no table") << 0;
}

void TestRecipeTables::load_tableOfOtherColumnsOrMissingSendsNothing()
{
    QFETCH(int, columnCount);
    if (columnCount > 0) {
        QStringList columns;
        for (int i = 0; i < columnCount; ++i)
            columns.append(QString::fromLatin1(ZELK21Device::recipeColumns[i]));
        std::vector<std::string> cells = cellsOf(savedFrames());
        // The single row is cut to the first 17 bytes of the first saved frame.
        cells.resize(size_t(columnCount));
        writeTable(columns, cells);
    }
    StderrCapture diagnostics;
    device->loadReceiptInformation(recipeFile);
    // Either case must write a diagnostic, and nothing may reach the simulator within 200 ms.
    QVERIFY(!diagnostics.text().isEmpty());
    QTest::qWait(200);
    QVERIFY(com1->simulator().frames().isEmpty());
}

// The owner of the recipe button answers "loaded" only on this result: every stored row
// went out and the controller answered it, the last one included.
void TestRecipeTables::load_tellsWhetherEveryRowWasSentAndAnswered_data()
{
    QTest::addColumn<QString>("controller");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("answers") << "answers" << true;
    QTest::newRow("silent") << "silent" << false;
    QTest::newRow("misses the last answer") << "misses the last" << false;
    QTest::newRow("a stored row is no frame of this device") << "answers, foreign row" << false;
    QTest::newRow("no recipe table") << "answers, no table" << false;
}

void TestRecipeTables::load_tellsWhetherEveryRowWasSentAndAnswered()
{
    QFETCH(QString, controller);
    QFETCH(bool, loaded);
    if (!controller.endsWith(QStringLiteral("no table")))
        QVERIFY(device->saveReceiptInformation(recipeFile));
    if (controller.endsWith(QStringLiteral("foreign row"))) {
        SqliteQuery file(recipeFile.toUtf8().toStdString());
        // An 18-byte frame for address 2 is appended as a fourth row after the three valid ones.
        std::vector<std::string> row = cellsOf({frameOf({2, 0x41, 1, {9, 0, 0, 0}})});
        QCOMPARE(file.exec((QStringLiteral("INSERT INTO ") + quoted(tableName)
                            + QStringLiteral(" VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))
                               .toUtf8()
                               .toStdString(),
                           row),
                 0);
    }
    if (controller == QStringLiteral("silent"))
        com1->simulator().setSilent(true);
    // Captures stderr so the diagnostics of failing cases stay out of the test log.
    StderrCapture diagnostics;
    int answered = 0;
    if (controller == QStringLiteral("misses the last")) {
        // The first two rows are answered; silence comes before the third goes out.
        connect(device, &ZELK21Device::hasGotDeviceAnswer, this, [this, &answered] {
            // After the second answer the simulator goes silent, so the third row goes out but
            // gets no answer.
            if (++answered == 2)
                com1->simulator().setSilent(true);
        });
    }
    QCOMPARE(device->loadReceiptInformation(recipeFile), loaded);
}

void TestRecipeTables::saveAndLoad_onlyWhileActiveAndNotChecking_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("checking");
    QTest::newRow("inactive") << false << false;
    // Both rows hold something that blocks saving and loading: the device is inactive in one, and
    // in check mode in the other.
    QTest::newRow("in check mode") << true << true;
}

void TestRecipeTables::saveAndLoad_onlyWhileActiveAndNotChecking()
{
    QFETCH(bool, active);
    QFETCH(bool, checking);
    device->saveReceiptInformation(recipeFile);
    // New values make any save visible, since the table would then differ from savedFrames.
    device->setValues(1, 2, 3);
    device->setDeviceActive(active);
    device->needToBeChecked = checking;

    QVERIFY(!device->saveReceiptInformation(recipeFile));
    // The refused save left the first save's table unchanged.
    QCOMPARE(tableCells(tableName), cellsOf(savedFrames()));
    QVERIFY(!device->loadReceiptInformation(recipeFile));
    QTest::qWait(200);
    // The refused load sent nothing to the controller.
    QVERIFY(com1->simulator().frames().isEmpty());
}

void TestRecipeTables::saveAndLoad_missingFileStaysMissing()
{
    // A save or load that comes after the recipe's file was removed (a save given up
    // on, a recipe deleted meanwhile) makes no file of that name.
    QVERIFY(QFile::remove(recipeFile));
    StderrCapture diagnostics;
    QVERIFY(!device->saveReceiptInformation(recipeFile));
    // Neither call may create the file as a side effect of opening it.
    QVERIFY(!QFileInfo::exists(recipeFile));
    QVERIFY(!device->loadReceiptInformation(recipeFile));
    QVERIFY(!QFileInfo::exists(recipeFile));
    const QString written = diagnostics.text();
    // Both calls must report the missing file with its full path.
    QVERIFY2(written.contains(QStringLiteral("ZELK21Device::saveReceiptInformation файл ") + recipeFile
                              + QStringLiteral(" не открыт"))
                 && written.contains(QStringLiteral("ZELK21Device::loadReceiptInformation файл ") + recipeFile
                                     + QStringLiteral(" не открыт")),
             qPrintable(written));
    QTest::qWait(200);
    QVERIFY(com1->simulator().frames().isEmpty());
}

QTEST_MAIN(TestRecipeTables)
#include "tst_recipetables.moc"
