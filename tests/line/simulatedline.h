#pragma once

// The main window against a simulated K730 on a pseudo-terminal, and what the tests of
// the window read back: the frames the controller received, the rows the databases
// keep.

#include "line.h"

#include "drivemap.h"
#include "k730.h"
#include "k730simulator.h"
#include "modalanswer.h"
#include "packetbuilders.h"
#include "sqlitedb.h"
#include "testprefix.h"
#include "zelk21packets.h"

#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

constexpr int Doser = 1;    // the doser's bus address
constexpr int SlowMs = 20000; // generous: the sanitizer build is slow

struct Frame
{
    int code;
    int param;
    bool write;
    double value;
};

inline QString databaseFile(const char *name)
{
    return platform::dosDevicesDir() + QStringLiteral("/c:/miscdb/") + QLatin1String(name);
}

inline QStringList column(const char *file, const char *select)
{
    SqliteDb reader(databaseFile(file).toStdString());
    reader.exec(select);
    QStringList cells;
    for (const std::string &cell : reader.cells)
        cells << QString::fromStdString(cell);
    return cells;
}

inline QStringList logLines()
{
    return column("log.db", "SELECT log_str FROM Log ORDER BY id;");
}

// The weight history's rows, their weights as written, oldest first.
inline QStringList weightRows()
{
    return column("data.db", "SELECT uploaded_weight FROM Task ORDER BY id;");
}

// Kilograms recorded in the weight history from row `from` (0-based) on.
inline double recordedKilograms(int from = 0)
{
    double sum = 0;
    const QStringList weights = weightRows();
    for (int i = from; i < weights.size(); ++i)
        sum += weights.at(i).toDouble();
    return sum;
}

inline int taskRowCount()
{
    return column("data.db", "SELECT uploaded_weight FROM Task;").size();
}

// The doser's shift total as the weight history keeps it, in the doser's raw steps: the
// baseline from which the panel counts rises into rows; -1 before it has taken one. The
// first shift weight the panel hears of is a baseline, not a rise, and an answer missed
// on a busy machine makes that a later one: a test that raises the shift weight waits
// for the baseline first.
inline double keptShiftTotal()
{
    const QStringList totals = column("data.db", "SELECT shift_total FROM ShiftTotal;");
    return totals.isEmpty() ? -1 : totals.first().toDouble();
}

// The panel on COM1 of a fresh prefix with its system drive, wired to a simulated
// K730. `beforeStart` runs in the prefix before the controller and the window start.
// By default the window is started as the program entry starts it, and every box the
// start-up shows is answered "Ok" and kept; `ShownOnly` leaves initSystem() (and its
// boxes) to the test.
class SimulatedLine
{
public:
    enum Start { Started, ShownOnly };

    explicit SimulatedLine(const std::function<void()> &beforeStart = {}) : SimulatedLine(Started, beforeStart) {}
    explicit SimulatedLine(Start mode, const std::function<void()> &beforeStart = {}) : mode(mode)
    {
        platform::ensureSystemDrive();
        if (beforeStart)
            beforeStart();
        simulator.setCycleMs(400);
        simulator.setKeepingFrames(true);
        started = simulator.start() && simulator.line().linkAsPort(QStringLiteral("COM1"));
        startWindow();
    }
    ~SimulatedLine()
    {
        window.reset();
        simulator.stop();
    }

    // Closes the window and, `downMs` later, starts a new one on the same prefix and
    // controller, as a restart of the program does; the controller goes on meanwhile.
    void restart(int downMs = 0)
    {
        window.reset();
        startupBoxes.clear();
        QTest::qWait(downMs);
        startWindow();
    }

    QList<Frame> frames(int from = 0) const
    {
        QList<Frame> decoded;
        const QList<QByteArray> wire = simulator.frames();
        for (int i = from; i < wire.size(); ++i) {
            const ZELK21DataPacket packet = decodedFrame(wire.at(i));
            decoded.append({packet.code, packet.index, bool(packet.dataControl & ZELK21DataPacket::WTS),
                            packet.value()});
        }
        return decoded;
    }
    int frameCount() const { return simulator.frames().size(); }
    // Index of the first frame from `from` on with this code and parameter, -1 if none.
    int find(int code, int param, bool write, int from = 0) const
    {
        const QList<Frame> all = frames();
        for (int i = from; i < all.size(); ++i) {
            if (all.at(i).code == code && all.at(i).param == param && all.at(i).write == write)
                return i;
        }
        return -1;
    }
    // Waits until the start-up's full read is over and a few passes ran after it.
    bool settle()
    {
        return QTest::qWaitFor([this] { return find(0x00, 2, false) >= 0 && !doser()->needToBeChecked; }, SlowMs);
    }

    double simulated(quint8 code, quint8 param) const
    {
        const ZELK21DataPacket packet = withValueBytes(simulator.value(Doser, code, param));
        return code == 0x00 && param != 0 && param != 8 ? double(qint32(packet.rawValue())) : packet.value();
    }

    template<class W = QWidget>
    W *widget(const char *name) const
    {
        return window->findChild<W *>(QLatin1String(name));
    }
    K730 *doser() const { return window->findChild<K730 *>(); }

    // Presses a command button; a question that comes is answered with `answer`.
    void press(const char *button, const QString &answer = QStringLiteral("да"))
    {
        ModalAnswer modal(answer);
        QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton);
    }

    TestPrefix prefix;
    K730Simulator simulator{K730Simulator::Model::K730};
    bool started = false;
    std::unique_ptr<Line> window;
    QStringList startupBoxes;

private:
    void startWindow()
    {
        window = std::make_unique<Line>();
        window->show();
        if (mode == ShownOnly)
            return;
        AnsweredBoxes boxes;
        window->initSystem();
        startupBoxes = boxes.texts();
    }

    const Start mode;
};
