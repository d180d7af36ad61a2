// k730-sim: plays K730 dosers, with their dosing cycle, on a pseudo-terminal until it is
// told to stop. Prints the line's path once the port entry is in place, and on its way
// out the number of requests it received.
#include "k730simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to end 1 and the event loop watches end 0, so a signal becomes an
// ordinary event.
int stopPipe[2];

// Only write() is called here, because Qt calls are not allowed inside a signal handler; the event
// loop does the actual quitting.
void requestStop(int)
{
    // The byte's value does not matter: any readable byte wakes the notifier.
    const char byte = 1;
    (void)::write(stopPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated K730 doser controllers on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption prefix(QStringLiteral("prefix"),
                                    QStringLiteral("Data prefix whose dosdevices/ receives the port entry."),
                                    QStringLiteral("dir"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port entry to link, e.g. COM1."),
                                  QStringLiteral("name"));
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Bus address of a doser (repeatable; default 1)."),
                                     QStringLiteral("n"));
    const QCommandLineOption paced(QStringLiteral("paced"), QStringLiteral("Pace the line at the wire speed."));
    const QCommandLineOption cycle(QStringLiteral("cycle-ms"),
                                   QStringLiteral("Length of one dosing cycle in ms (default %1).")
                                       .arg(K730Doser::DefaultCycleMs),
                                   QStringLiteral("ms"));
    parser.addOptions({prefix, port, address, paced, cycle});
    parser.process(app);

    if (parser.isSet(prefix)) {
        // The prefix sits under XDG_DATA_HOME as line-panel/, as the panel looks for it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(parser.value(prefix)));
    }

    K730Simulator simulator(K730Simulator::Model::K730);
    if (parser.isSet(cycle)) {
        bool ok = false;
        const int ms = parser.value(cycle).toInt(&ok);
        // Values under 2 are rejected with exit code 2, the code used for bad arguments, instead
        // of being silently raised by setCycleMs.
        if (!ok || ms < 2) {
            QTextStream(stderr) << "k730-sim: the cycle must be at least 2 ms: " << parser.value(cycle) << '\n';
            return 2;
        }
        simulator.setCycleMs(ms);
    }
    const QStringList addresses = parser.values(address);
    if (!addresses.isEmpty()) {
        // Giving any address replaces the default doser at address 1, so only the listed addresses
        // answer.
        simulator.removeDevice(1);
        for (const QString &text : addresses) {
            bool ok = false;
            const int value = text.toInt(&ok);
            if (!ok || value < 1 || value > 31) {
                QTextStream(stderr) << "k730-sim: bus address must be 1-31: " << text << '\n';
                return 2;
            }
            simulator.addDevice(quint8(value));
        }
    }
    simulator.setPaced(parser.isSet(paced));
    // Exit code 1 marks failures at run time, as opposed to bad arguments.
    if (!simulator.start()) {
        QTextStream(stderr) << "k730-sim: cannot open a pseudo-terminal\n";
        return 1;
    }
    // The port entry can only point at the line once start() has opened the pseudo-terminal.
    if (parser.isSet(port) && !simulator.line().linkAsPort(parser.value(port))) {
        QTextStream(stderr) << "k730-sim: cannot link the port entry " << parser.value(port) << '\n';
        return 1;
    }

    if (socketpair(AF_UNIX, SOCK_STREAM, 0, stopPipe) != 0)
        return 1;
    // The handlers are installed only after the pipe exists, so a signal never writes to an end
    // that has not been created.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QSocketNotifier stopNotifier(stopPipe[0], QSocketNotifier::Read);
    // The byte is never read; the first activation quits the loop.
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    QTextStream out(stdout);
    // Qt::endl flushes, so a script reading standard output gets the path at once.
    out << simulator.line().slavePath() << Qt::endl;
    const int result = app.exec();
    // The simulator is stopped only after the event loop ends, so requestCount() below counts
    // every request.
    simulator.stop();
    // The last line tells a script whether anything talked to the simulated dosers.
    out << "requests received: " << simulator.requestCount() << Qt::endl;
    return result;
}
