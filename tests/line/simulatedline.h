#pragma once

// The main window against a simulated K730 on a pseudo-terminal, and what the tests of
// the window read back: the frames the controller received, the rows the databases
// keep.

#include "line.h"

#include "drivemap.h"
#include "k730.h"
#include "k730simulator.h"
#include "sqlitedb.h"
#include "testprefix.h"
#include "widgets/modalanswer.h"
#include "zelk21packets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <array>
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

// Kilograms recorded in the weight history from row `from` (0-based) on.
inline double recordedKilograms(int from = 0)
{
    double sum = 0;
    const QStringList weights = column("data.db", "SELECT uploaded_weight FROM Task ORDER BY id;");
    for (int i = from; i < weights.size(); ++i)
        sum += weights.at(i).toDouble();
    return sum;
}

inline int taskRowCount()
{
    return column("data.db", "SELECT uploaded_weight FROM Task;").size();
}

inline std::array<quint8, 4> fixedPoint(double value, quint8 decimals)
{
    ZELK21DataPacket packet;
    packet.setValue(value, decimals);
    return {packet.data0, packet.data1, packet.data2, packet.data3};
}

inline std::array<quint8, 4> raw(qint32 value)
{
    ZELK21DataPacket packet;
    packet.setRawValue(value);
    return {packet.data0, packet.data1, packet.data2, packet.data3};
}

// The panel on COM1 of a fresh prefix, wired to a simulated K730, started as the
// program entry starts it. Every box the start-up shows is answered "Ok" and kept.
class SimulatedLine
{
public:
    explicit SimulatedLine(const std::function<void()> &beforeStart = {})
    {
        platform::ensureSystemDrive();
        if (beforeStart)
            beforeStart();
        simulator.setCycleMs(400);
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
            ZELK21DataPacket packet;
            packet.decodeFrame(reinterpret_cast<const quint8 *>(wire.at(i).constData()), quint16(wire.at(i).size()));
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
        const std::array<quint8, 4> data = simulator.value(Doser, code, param);
        ZELK21DataPacket packet;
        packet.data0 = data[0];
        packet.data1 = data[1];
        packet.data2 = data[2];
        packet.data3 = data[3];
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
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                startupBoxes << box->text();
                box->buttons().first()->click();
            }
        });
        answerer.start(10);
        window->initSystem();
    }
};
