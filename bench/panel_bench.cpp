// The whole panel program against one simulated K730 on a pseudo-terminal: what it
// costs while it polls the doser (CPU share of one core, peak memory), how soon it
// first asks the doser anything, and how many kernel reads of (0x00, 0) a second it
// achieves against the 20 a second of the 50 ms kernel period. Each run of the table
// below starts a fresh panel, data prefix and doser, for the same length of time:
// the doser stopped with the panel offscreen, then the doser dosing with the panel
// drawing on an X server, where every changed field is really painted.
//
//   bench_panel [seconds]    (60 a run by default)
//
// The run under X needs DISPLAY; bench.sh gives it one with xvfb-run.
#include "k730model.h"
#include "k730simulator.h"
#include "packetbuilders.h"
#include "sqlitedb.h"
#include "testprefix.h"
#include "wait.h"
#include "zelk21packets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr double KernelPeriodMs = 50;
// Start-up (loading, the window, the doser's one-time parameter reads) is over well
// before this; the steady-state share is taken from here on.
constexpr int SteadyFromMs = 5000;
// How long the panel has to end after SIGTERM before it is killed.
constexpr int StopGraceMs = 5000;

// Short, so that a run sees many doses: each one is a weight history row, two state
// texts and new shift totals on the main page.
constexpr int DosingCycleMs = 400;
constexpr quint8 DoserAddress = 1;

struct RunSetup
{
    const char *title;
    const char *platform; // the panel's QT_QPA_PLATFORM
    bool dosing;          // the doser doses from before the panel starts
};

const RunSetup Runs[] = {
    {"doser stopped, offscreen", "offscreen", false},
    {"doser dosing, under X", "xcb", true},
};

// utime + stime of a process in seconds, or -1 when it cannot be read.
double cpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The command name may hold spaces and parentheses: the fields start after the
    // last ')', with the state (field 3) first.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields.at(11).toULongLong() + fields.at(12).toULongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// A field of /proc/<pid>/status in kB, or -1.
qint64 statusKb(qint64 pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: a /proc file reports no size, so atEnd() holds from the start.
    const QByteArray key = name + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// SIGTERM, then up to StopGraceMs for the panel to end, then kill.
bool stopPanel(QProcess &panel)
{
    if (panel.state() == QProcess::NotRunning)
        return true;
    platform::EventWait ended;
    QObject wakeUp; // ends the connection before `ended` goes
    QObject::connect(&panel, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &wakeUp,
                     [&ended] { ended.wake(); });
    panel.terminate();
    if (ended.until([&panel] { return panel.state() == QProcess::NotRunning; }, StopGraceMs))
        return true;
    panel.kill();
    panel.waitForFinished(StopGraceMs);
    return false;
}

bool isKernelRead(const QByteArray &frame)
{
    bool decoded = false;
    const ZELK21DataPacket request = decodedFrame(frame, &decoded);
    return decoded && !(request.dataControl & ZELK21DataPacket::WTS) && request.code == 0x00 && request.index == 0;
}

// The doses the simulated doser has counted this shift.
qint32 shiftDoses(const K730Simulator &simulator)
{
    const auto bytes = simulator.value(DoserAddress, K730Codes::Totals, K730Codes::ShiftDoses);
    return qint32(withValueBytes(bytes).rawValue());
}

// Rows of the panel's weight history in the data prefix, -1 when it cannot be read.
int weightHistoryRows(const QString &dataHome)
{
    const QString path = dataHome + QStringLiteral("/line-panel/dosdevices/c:/miscdb/data.db");
    if (!QFile::exists(path))
        return -1;
    SqliteQuery history(path.toStdString());
    if (history.exec("SELECT count(*) FROM Task;") != 0 || history.cells.empty())
        return -1;
    return std::stoi(history.cells.front());
}

// One run of the table: starts the panel against a fresh doser, prints its figures.
// False when the run could not be made or the panel ended by itself.
bool runPanel(const RunSetup &setup, int seconds, QTextStream &out, QTextStream &err)
{
    out << "== " << setup.title << " ==\n";
    const bool underX = qstrcmp(setup.platform, "xcb") == 0;
    if (underX && qEnvironmentVariableIsEmpty("DISPLAY")) {
        out << "skipped: no X server (DISPLAY is not set; bench.sh runs this under xvfb-run)\n";
        return true;
    }

    // The simulator links its line as COM1 of this prefix.
    const TestPrefix prefix;
    if (!prefix.isValid()) {
        err << "cannot make a temporary data prefix\n";
        return false;
    }
    K730Simulator simulator(K730Simulator::Model::K730);
    // The kernel's reads are counted from the frames at the end.
    simulator.setKeepingFrames(true);
    if (setup.dosing) {
        simulator.setCycleMs(DosingCycleMs);
        simulator.startDosing(DoserAddress);
    }
    if (!simulator.start() || !simulator.line().linkAsPort(QStringLiteral("COM1"))) {
        err << "cannot start the simulated doser on COM1\n";
        return false;
    }
    const qint32 dosesBefore = shiftDoses(simulator);

    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(setup.platform));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), prefix.dataHome());
    panel.setProcessEnvironment(environment);
    // The panel's own messages would mix with the figures; they are shown only if it
    // ends by itself.
    const QString panelLog = prefix.dataHome() + QStringLiteral("/panel.log");
    panel.setProcessChannelMode(QProcess::MergedChannels);
    panel.setStandardOutputFile(panelLog);
    panel.setStandardInputFile(QProcess::nullDevice());

    QElapsedTimer sinceStart;
    sinceStart.start();
    panel.start(QStringLiteral(LINE_PANEL_PATH), QStringList());
    if (!panel.waitForStarted(10000)) {
        err << "line-panel did not start: " << panel.errorString() << '\n';
        return false;
    }
    const qint64 pid = panel.processId();

    // The first two requests are timed to the millisecond by a precise 1 ms check
    // here, which stops after them; the panel's own time is not touched by it.
    const qint64 endMs = qint64(seconds) * 1000;
    qint64 firstRequestMs = -1;
    qint64 secondRequestMs = -1;
    double steadyCpuStart = -1;
    qint64 steadyStartMs = -1;
    {
        QEventLoop loop;
        QTimer check;
        check.setTimerType(Qt::PreciseTimer);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            const quint64 count = simulator.requestCount();
            const qint64 now = sinceStart.elapsed();
            if (count >= 1 && firstRequestMs < 0)
                firstRequestMs = now;
            if (count >= 2) {
                secondRequestMs = now;
                check.stop();
            }
        });
        QObject::connect(&panel, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                         &QEventLoop::quit);
        const auto msFromNow = [&](qint64 at) { return int(qMax<qint64>(0, at - sinceStart.elapsed())); };
        if (endMs >= 2 * SteadyFromMs) {
            QTimer::singleShot(msFromNow(SteadyFromMs), Qt::PreciseTimer, &loop, [&] {
                steadyStartMs = sinceStart.elapsed();
                steadyCpuStart = cpuSeconds(pid);
            });
        }
        QTimer::singleShot(msFromNow(endMs), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        check.start(1);
        loop.exec();
    }

    if (panel.state() != QProcess::Running) {
        QFile log(panelLog);
        log.open(QIODevice::ReadOnly);
        err << "line-panel ended by itself after " << sinceStart.elapsed() << " ms (exit code "
            << panel.exitCode() << "); its output:\n"
            << QString::fromLocal8Bit(log.readAll()) << '\n';
        return false;
    }

    const double cpu = cpuSeconds(pid);
    const qint64 peakKb = statusKb(pid, "VmHWM");
    const qint64 stopMs = sinceStart.elapsed();
    const QList<QByteArray> frames = simulator.frames();
    const qint32 doses = shiftDoses(simulator) - dosesBefore;
    const bool terminated = stopPanel(panel);
    simulator.stop();

    if (cpu < 0) {
        err << "cannot read /proc/" << pid << "/stat\n";
        return false;
    }

    int kernelReads = 0;
    for (const QByteArray &frame : frames)
        kernelReads += isKernelRead(frame);

    out << "run: " << stopMs / 1000.0 << " s of line-panel (" << setup.platform
        << ") against one simulated K730 on COM1\n";
    if (setup.dosing) {
        const int rows = weightHistoryRows(prefix.dataHome());
        out << QStringLiteral("dosing: a %1 ms cycle, %2 doses in the run, %3 rows in the weight history\n")
                   .arg(DosingCycleMs)
                   .arg(doses)
                   .arg(rows < 0 ? QStringLiteral("unknown") : QString::number(rows));
    }
    out << QStringLiteral("CPU: %1 s user+system, %2% of one core over the whole run (target < 2%)\n")
               .arg(cpu, 0, 'f', 2)
               .arg(cpu * 1e5 / double(stopMs), 0, 'f', 2);
    if (steadyCpuStart >= 0) {
        out << QStringLiteral("CPU after start-up (from %1 s on): %2% of one core\n")
                   .arg(steadyStartMs / 1000.0, 0, 'f', 1)
                   .arg((cpu - steadyCpuStart) * 1e5 / double(stopMs - steadyStartMs), 0, 'f', 2);
    }
    out << "peak memory (VmHWM): "
        << (peakKb < 0 ? QStringLiteral("unknown") : QStringLiteral("%1 MiB").arg(double(peakKb) / 1024, 0, 'f', 1))
        << '\n';
    if (firstRequestMs < 0) {
        out << "first request: none in the run\n";
    } else {
        out << "first request: " << firstRequestMs << " ms after start\n";
        // An unpaced simulator answers a request to a doser it plays as soon as it has
        // decoded it, so that reply leaves within the same millisecond; the panel has it
        // by its next request.
        const ZELK21DataPacket first = decodedFrame(frames.first());
        const QString next =
            secondRequestMs < 0 ? QStringLiteral("none") : QStringLiteral("%1 ms").arg(secondRequestMs);
        if (first.address.address0 == DoserAddress)
            out << "first reply: sent on receipt, ~" << firstRequestMs << " ms after start; next request at "
                << next << '\n';
        else
            out << "first reply: none (the first request was for address " << int(first.address.address0)
                << "); next request at " << next << '\n';
    }
    const double pollSeconds = firstRequestMs < 0 ? 0 : double(stopMs - firstRequestMs) / 1000;
    const double targetRate = 1000 / KernelPeriodMs;
    const double pollRate = pollSeconds > 0 ? kernelReads / pollSeconds : 0;
    out << QStringLiteral("requests: %1 in all, %2 a second from the first one on\n")
               .arg(frames.size())
               .arg(pollSeconds > 0 ? frames.size() / pollSeconds : 0, 0, 'f', 2);
    out << QStringLiteral("polls (reads of 0x00, 0): %1, %2 a second, kernel period %3 a second, ratio %4\n")
               .arg(kernelReads)
               .arg(pollRate, 0, 'f', 2)
               .arg(targetRate, 0, 'f', 0)
               .arg(pollRate / targetRate, 0, 'f', 3);
    out << "stopped by: " << (terminated ? "SIGTERM" : "kill (no end within 5 s of SIGTERM)") << '\n';
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    int seconds = 60;
    if (argc > 1) {
        bool ok = false;
        seconds = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || seconds < 1) {
            err << "usage: bench_panel [seconds]\n";
            return 2;
        }
    }

    bool allRan = true;
    for (const RunSetup &setup : Runs) {
        allRan = runPanel(setup, seconds, out, err) && allRan;
        out.flush();
    }
    return allRan ? 0 : 1;
}
