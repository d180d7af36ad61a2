#include "line.h"

#include "sqlitedb.h"
#include "usersimple.h"

#include "drivemap.h"
#include "k730.h"
#include "line/simulatedline.h"
#include "modalanswer.h"
#include "testprefix.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

// The window's start-up against a real pseudo-terminal or a missing port, in a fresh
// data prefix.
class TestLineStartup : public QObject
{
    Q_OBJECT

private:
    // The messages Qt wrote while an object lives, passed on as well.
    class QtMessages
    {
    public:
        QtMessages() { previous = qInstallMessageHandler(&QtMessages::keep); }
        ~QtMessages() { qInstallMessageHandler(previous); }
        static QStringList &kept()
        {
            static QStringList messages;
            return messages;
        }

    private:
        static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
        {
            kept() << text;
            if (previous)
                previous(type, context, text);
        }
        static inline QtMessageHandler previous = nullptr;
    };

private slots:
    // Without COM1 the port box is the only one, and no doser or database is made.
    void missingPort()
    {
        TestPrefix prefix;
        platform::ensureSystemDrive();
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/tty"), platform::dosDevicesDir() + QStringLiteral("/com1")));
        Line window;
        window.show();
        ModalAnswer answer(QStringLiteral("Ok"));
        window.initSystem();
        QVERIFY(answer.answered);
        QCOMPARE(answer.boxText, QStringLiteral("Ошибка инициализации COM порта"));
        QVERIFY(window.findChildren<K730 *>().isEmpty());
        QVERIFY(!QDir(platform::dosDevicesDir() + QStringLiteral("/c:/miscdb")).exists());
    }

    // With the doser's line on COM1: no box, the doser's panel on its page, and both
    // history files in C:\miscdb\ when there is no D:.
    void portOpens()
    {
        SimulatedLine line;
        QVERIFY(line.started);
        QVERIFY(line.startupBoxes.isEmpty());
        const QList<K730 *> dosers = line.window->findChildren<K730 *>();
        QCOMPARE(dosers.size(), 1);
        QCOMPARE(dosers.first()->parentWidget()->objectName(), QStringLiteral("doser_tab"));
        QCOMPARE(dosers.first()->pos(), QPoint(10, 10));
        QCOMPARE(dosers.first()->deviceAddress(), 1);
        QCOMPARE(dosers.first()->getDeviceName(), QStringLiteral("дозатор 1"));
        QVERIFY(QFile::exists(databaseFile("data.db")));
        QVERIFY(QFile::exists(databaseFile("log.db")));
    }

    // With "user.db" the current level is applied and logged, and a login applies its
    // level; without it the button is disabled and the panel runs at the operator
    // level, with no login line.
    void userDatabase_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opens") << true;
        QTest::newRow("fails") << false;
    }
    void userDatabase()
    {
        QFETCH(bool, opens);
        SimulatedLine line(SimulatedLine::ShownOnly, [opens] {
            if (!opens) // a folder in the file's place cannot be opened as a database
                QVERIFY(QDir().mkpath(databaseFile("user.db")));
        });
        QVERIFY(line.started);
        auto *accessLevel = line.widget<UserSimple>("accessLevel");
        auto *doserPage = line.widget<QPushButton>("showDoserTab");
        auto *service = line.widget<QPushButton>("jadriLabel");
        QVERIFY(accessLevel && doserPage && service);
        QVERIFY(doserPage->isEnabled() && service->isEnabled()); // the form's own states
        // The start-up processes events before its last box, so a one-shot answer
        // could fire too early: every box shown is answered and recorded.
        AnsweredBoxes boxes;
        line.window->initSystem();
        boxes.stop();
        QCOMPARE(boxes.texts(), opens ? QStringList()
                                      : QStringList{QStringLiteral("Ошибка инициализации базы данных пользователей")});
        QCOMPARE(accessLevel->isEnabled(), opens);
        QCOMPARE(UserSimple::GetAccessLevel(), AccessLevel::ACCESS_OPERATOR);
        QVERIFY(!doserPage->isEnabled());
        QVERIFY(!service->isEnabled());
        QCOMPARE(logLines(), opens ? QStringList{QStringLiteral("оператор вошел в систему")} : QStringList());
        if (opens) {
            emit accessLevel->userLoggedIn(AccessLevel::ACCESS_ADJUSTER);
            QVERIFY(doserPage->isEnabled());
            QVERIFY(service->isEnabled());
            QCOMPARE(logLines().last(), QStringLiteral("наладчик вошел в систему"));
        }
    }

    // A refused row shows its box with the engine's message once the write is over,
    // never inside it. The rows after it wait behind it, in order and without another
    // box; when the file takes rows again they all land, and the operator is told.
    void failedWriteShowsItsBox_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("resumedText");
        QTest::newRow("event log") << true << QStringLiteral("Ошибка записи в базу данных событий: \nrefused")
                                   << QStringLiteral("Запись в базу данных событий возобновлена, отложенные записи сохранены");
        QTest::newRow("weight history") << false
                                        << QStringLiteral("Ошибка записи в базу данных истории веса: \nrefused")
                                        << QStringLiteral("Запись в базу данных истории веса возобновлена, отложенные записи сохранены");
    }
    void failedWriteShowsItsBox()
    {
        QFETCH(bool, log);
        QFETCH(QString, boxText);
        QFETCH(QString, resumedText);
        SimulatedLine line;
        QVERIFY(line.started);
        QVERIFY(line.startupBoxes.isEmpty());
        const char *table = log ? "Log" : "Task";
        const char *column = log ? "log_str" : "doser_name";
        SqliteDb other(databaseFile(log ? "log.db" : "data.db").toStdString());
        QCOMPARE(other.exec(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table + " WHEN NEW." + column +
                            " = 'плохая' BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                 0);
        const auto write = [&](const QString &text) {
            if (log)
                line.window->writeLog(text);
            else
                line.window->writeWeightHistory(text, QStringLiteral("2.5"));
        };
        const auto stored = [&] {
            other.exec(std::string("SELECT ") + column + " FROM " + table + " ORDER BY id;");
            QStringList texts;
            for (const std::string &cell : other.cells)
                texts << QString::fromStdString(cell);
            return texts;
        };
        const QStringList before = stored();
        AnsweredBoxes boxes;

        write(QStringLiteral("плохая"));
        QVERIFY(boxes.boxes.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList{boxText}, SlowMs);
        write(QStringLiteral("хорошая"));
        QTest::qWait(2 * Line::HistoryRetryMs);
        QCOMPARE(boxes.texts(), QStringList{boxText});
        QCOMPARE(stored(), before);

        QCOMPARE(other.exec("DROP TRIGGER refuse;"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), (QStringList{boxText, resumedText}), 4 * Line::HistoryRetryMs);
        QCOMPARE(stored(), before + QStringList({QStringLiteral("плохая"), QStringLiteral("хорошая")}));
    }

    // Each start-up failure shows its own text, once, in the order of the steps, and
    // the kernel waits for the last of them: a pass inside a start-up box would log
    // the doser's error, and a refused row would take over the shared box. Such a
    // row's box comes after the start-up ones; rows kept by a database that did not
    // open bring no further box.
    void startUpBoxesAreTheOperatorsToRead_data()
    {
        QTest::addColumn<QStringList>("folders");      // database files with a folder in their place
        QTest::addColumn<bool>("refusingLog");         // "log.db" refuses every row
        QTest::addColumn<QStringList>("startUpBoxes");
        QTest::addColumn<QStringList>("laterBoxes");
        const QString weightInit = QStringLiteral("Ошибка инициализации базы данных истории веса");
        const QString logInit = QStringLiteral("Ошибка инициализации базы данных событий");
        const QString usersInit = QStringLiteral("Ошибка инициализации базы данных пользователей");
        QTest::newRow("users box, refused log row")
            << QStringList{QStringLiteral("user.db")} << true << QStringList{usersInit}
            << QStringList{QStringLiteral("Ошибка записи в базу данных событий: \nrefused")};
        QTest::newRow("all three fail")
            << QStringList{QStringLiteral("data.db"), QStringLiteral("log.db"), QStringLiteral("user.db")} << false
            << QStringList{weightInit, logInit, usersInit} << QStringList();
    }
    void startUpBoxesAreTheOperatorsToRead()
    {
        QFETCH(QStringList, folders);
        QFETCH(bool, refusingLog);
        QFETCH(QStringList, startUpBoxes);
        QFETCH(QStringList, laterBoxes);
        QtMessages messages;
        SimulatedLine line(SimulatedLine::ShownOnly, [&] {
            for (const QString &name : folders)
                QVERIFY(QDir().mkpath(databaseFile(qPrintable(name))));
            if (refusingLog) {
                SqliteDb log(databaseFile("log.db").toStdString());
                QCOMPARE(log.exec("CREATE TABLE Log (id INTEGER PRIMARY KEY, date TEXT, time TEXT, log_str TEXT);"
                                  "CREATE TRIGGER refuse BEFORE INSERT ON Log BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                         0);
            }
        });
        QVERIFY(line.started);
        line.simulator.raiseError(Doser, 5); // logged by the first passes
        // Read for long enough that a pass would have logged the error meanwhile.
        AnsweredBoxes boxes(AnsweredBoxes::Warnings, 2000, [&line] { return int(line.simulator.requestCount()); });
        line.window->initSystem();
        QCOMPARE(boxes.texts(), startUpBoxes);
        for (const AnsweredBoxes::Box &box : qAsConst(boxes.boxes))
            QCOMPARE(box.countWhileUp, 0);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), startUpBoxes + laterBoxes, SlowMs);
        QTRY_VERIFY_WITH_TIMEOUT(line.widget("error_1")->isVisible(), SlowMs);
        QTest::qWait(2 * Line::HistoryRetryMs);
        QCOMPARE(boxes.texts(), startUpBoxes + laterBoxes);
        for (const QString &message : qAsConst(QtMessages::kept()))
            QVERIFY2(!message.contains(QLatin1String("Recursive")), qPrintable(message));
    }

    // "user.db" holds the password hashes: it is made for its owner's eyes only. The
    // history files keep the process's mode, for other programs read them.
    void fileModes()
    {
        const mode_t processMask = umask(0);
        umask(processMask);
        SimulatedLine line;
        QVERIFY(line.started);
        QVERIFY(line.startupBoxes.isEmpty());
        const auto modeOf = [](const char *name) {
            struct stat info = {};
            return stat(databaseFile(name).toUtf8().constData(), &info) == 0 ? info.st_mode & 0777 : mode_t(-1);
        };
        QCOMPARE(modeOf("user.db"), mode_t(0600));
        QCOMPARE(modeOf("data.db"), mode_t(0666 & ~processMask));
        QCOMPARE(modeOf("log.db"), mode_t(0666 & ~processMask));
    }
};

QTEST_MAIN(TestLineStartup)
#include "tst_linestartup.moc"
