// Transactions through one ZELK21Link against k730-sim on a pseudo-terminal: the
// software cost of a transaction on an unpaced line, and the throughput on a line
// paced at 115200 bit/s against the wire limit of 30 bytes of 10 bits.
#include "packetbuilders.h"
#include "serialport.h"
#include "testprefix.h"
#include "zelk21link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// Adds user and system CPU time of this process in seconds. Whole seconds and microseconds are
// summed separately, so 1 s 500000 us plus 0 s 700000 us gives 1 + 1.2 = 2.2 s.
double cpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Per-transaction averages in microseconds, plus the number of replies that arrived with number 0.
struct Figures
{
    double wallUs;
    double cpuUs;
    int missed;
};

// Only a paced run passes --paced. The wait for the first output means the port exists before
// SerialPort opens COM1.
bool startSimulator(QProcess &simulator, const QString &prefix, bool paced)
{
    QStringList arguments{QStringLiteral("--prefix"), prefix, QStringLiteral("--port"), QStringLiteral("COM1")};
    if (paced)
        arguments << QStringLiteral("--paced");
    simulator.start(QStringLiteral(K730_SIM_PATH), arguments);
    // The simulator prints its line's path once the port entry is in place.
    return simulator.waitForStarted(5000) && simulator.waitForReadyRead(5000);
}

Figures run(bool paced, int transactions)
{
    TestPrefix prefix;
    if (!prefix.isValid())
        qFatal("cannot make a temporary data prefix");
    QProcess simulator;
    if (!startSimulator(simulator, prefix.dataHome(), paced))
        qFatal("k730-sim did not start");

    Figures figures{0, 0, 0};
    {
        SerialPort port(QStringLiteral("COM1"));
        if (!port.isOpen())
            qFatal("cannot open the simulated line");
        port.setReadTimeout(70);
        ZELK21Link link(&port);
        QEventLoop loop;
        // Each reply ends the loop.exec of the transaction that sent it, so transactions never
        // overlap. A reply numbered 0 is counted as missed.
        QObject::connect(&link, &ZELK21Link::replyPacketReceived, &loop,
                         [&](const ZELK21DataPacket &, quint32 number) {
                             figures.missed += number == 0;
                             loop.quit();
                         });
        ZELK21DataPacket request = requestPacket(0x40, 0);

        const double cpuStart = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < transactions; ++i) {
            // Cycles the index through 0 to 63.
            request.index = quint8(i % 64);
            // The loop runs only when the send returns 1. Any other result moves straight on, and
            // that transaction's time is only the send attempt.
            if (link.sendCommandPacket(request) == 1)
                loop.exec();
        }
        // Nanoseconds divided by 1e3 give microseconds, then the total is averaged over all
        // transactions, including any whose send failed.
        figures.wallUs = double(wall.nsecsElapsed()) / 1e3 / transactions;
        figures.cpuUs = (cpuSeconds() - cpuStart) * 1e6 / transactions;
    }
    // The block above has already destroyed the link and the port, so the line is closed before
    // the simulator is asked to end.
    simulator.terminate();
    simulator.waitForFinished(5000);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // 30 bytes of 10 bits make 300 bits. At 115200 bit/s that is 2604.2 us, shown as 2.604 ms.
    const double wireUs = 30 * 10 * 1e6 / 115200; // request 18 + reply 12 bytes
    const double targetOverheadUs = 300;
    // The ratio is wireUs / paced.wallUs. For example, 2604 / 2900 gives 0.898, which meets the
    // target.
    const double targetRatio = 0.88;

    const Figures unpaced = run(false, 5000);
    out << QStringLiteral("unpaced: %1 us wall, %2 us CPU per transaction (target overhead <= %3 us), %4 missed\n")
               .arg(unpaced.wallUs, 0, 'f', 1)
               .arg(unpaced.cpuUs, 0, 'f', 1)
               .arg(targetOverheadUs, 0, 'f', 0)
               .arg(unpaced.missed);

    // The paced run uses fewer transactions, since each one takes milliseconds on the paced line.
    const Figures paced = run(true, 2000);
    out << QStringLiteral("paced at 115200 bit/s: %1 ms per transaction, wire limit %2 ms, "
                          "ratio %3 (target >= %4), %5 missed\n")
               .arg(paced.wallUs / 1e3, 0, 'f', 3)
               .arg(wireUs / 1e3, 0, 'f', 3)
               .arg(wireUs / paced.wallUs, 0, 'f', 3)
               .arg(targetRatio, 0, 'f', 2)
               .arg(paced.missed);
    return 0;
}
