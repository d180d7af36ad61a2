#include "serialschedule.h"

#include "clock.h"
#include "diagnostics.h"
#include "serialport.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <cstring>

QSemaphore SerialSchedule::busPhase(SerialSchedule::BusPermits);
std::atomic<bool> SerialSchedule::busBusy{false};
quint16 SerialSchedule::lockTimeout = 0;
quint16 SerialSchedule::stopTimeout = 0;
quint32 SerialSchedule::replyTimeout = 1000;

SerialSchedule::SerialSchedule(SerialPort *port)
    : port(port)
    , txBuffer(new quint8[128]())
    , rxBuffer(new quint8[128]())
{
    lockTimeout = lockTimeFor(port->readTimeout());
    stopTimeout = quint16(qBound(0, 4 * port->readTimeout(), 0xFFFF));
}

SerialSchedule::~SerialSchedule()
{
    writeDiagnostic(QStringLiteral("\n ~SerialSchedule() begin"));
    waitFinished();
    delete[] txBuffer;
    delete[] rxBuffer;
    writeDiagnostic(QStringLiteral("\n ~SerialSchedule() end"));
}

void SerialSchedule::sysMessage(const QString &text)
{
    emit hasSysMes(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy (hh:mm:ss:zzz) "))
                   + text + u'\n');
}

int SerialSchedule::sendPacket(quint16 txLength, const quint8 *tx, quint16 replySize, quint32 expectedCount)
{
    if (mode == SLAVE) {
        sysMessage(QStringLiteral("Ошибка: невозможно отослать команду, режим SLAVE"));
        return statusCode = NotSent;
    }
    // A lost port takes requests: each is missed at once until the port is back, so the
    // device reports the lost connection as for a silent controller.
    if (!port->isOpen() && !port->isLost()) {
        sysMessage(QStringLiteral("Ошибка: порт не открыт"));
        return statusCode = PortNotOpen;
    }
    if (!takeBus(lockTimeout)) {
        sysMessage(QStringLiteral("Ошибка: таймаут записи в порт %1 мс").arg(lockTimeout));
        writeDiagnostic(QStringLiteral("SerialSchedule Ошибка: таймаут записи в порт\n"));
        return statusCode = BusNotFree;
    }
    // Holding all permits means no thread of any link touches the bus or these
    // buffers now: this link's own thread is past its last transaction. So the port can
    // be opened again here if its line went away; polling then resumes by itself.
    port->reopenIfDue();
    if (txCapacity < txLength) {
        delete[] txBuffer;
        txBuffer = new quint8[txLength]();
        txCapacity = txLength;
    }
    this->txLength = txLength;
    std::memcpy(txBuffer, tx, txLength);
    // One spare slot: a reply start may open the slot after the last expected one.
    const quint32 needed = quint32(replySize) * (expectedCount + 1);
    if (rxCapacity < needed) {
        delete[] rxBuffer;
        rxBuffer = new quint8[needed]();
        rxCapacity = quint16(needed);
    }
    this->replySize = replySize;
    statusCode = Success;
    this->expectedCount = expectedCount;
    moveBusTo(RequestReady);

    bool startThread = false;
    {
        QMutexLocker lock(&handOver);
        pending = true;
        startThread = !threadActive;
        threadActive = true;
        handedOver.wakeOne();
    }
    if (startThread) {
        // The thread may still be leaving run() after deciding to end: let it finish
        // before starting it again, so the request cannot be missed.
        wait();
        start(priority);
    }
    return Success;
}

void SerialSchedule::run()
{
    for (;;) {
        {
            QMutexLocker lock(&handOver);
            QDeadlineTimer idle(IdleLingerMs);
            while (!pending && !stopRequested && !idle.hasExpired())
                handedOver.wait(&handOver, idle);
            if (!pending) {
                threadActive = false;
                return;
            }
            pending = false;
        }
        if (!port->isOpen() && !port->isLost()) {
            sysMessage(QStringLiteral("Ошибка: порт не открыт"));
            statusCode = PortUnusable;
            releaseBus();
        } else if (mode == MASTER) {
            transaction();
        } else {
            releaseBus();
        }
    }
}

void SerialSchedule::transaction()
{
    statusCode = Success;
    busBusy = true;
    if (port->isLost()) {
        // Nothing can go out until the port is opened again: missed, as in a silence.
        endMissed(QStringLiteral("Ошибка: порт не открыт"), PortUnusable);
        return;
    }
    port->clearBuffers();
    const qint8 written = qint8(port->write(txBuffer, txLength));
    if (written != txLength) {
        endMissed(QStringLiteral("Ошибка: послано %1 байт (корректно %2 байт)").arg(written).arg(txLength), NotSent);
        return;
    }
    statusCode = Success;
    moveBusTo(CollectingReplies);

    quint32 received = 0;
    quint32 missing = 0;
    rxPos = 0;
    std::memset(rxBuffer, 0, rxCapacity);
    const quint32 start = platform::msClock();
    while (received + missing != expectedCount) {
        readStep(received, missing);
        if (platform::msClock() - start > replyTimeout)
            missing = expectedCount - received;
    }
    moveBusTo(HandingOnReplies);

    if (received > 0)
        processReply(rxBuffer, replySize, received, expectedCount);
    else
        processReply(nullptr, 0, 0, expectedCount);
    releaseBus();
}

void SerialSchedule::endMissed(const QString &message, Status code)
{
    sysMessage(message);
    statusCode = code;
    processReply(nullptr, 0, 0, expectedCount);
    releaseBus();
}

quint16 SerialSchedule::lockTimeFor(int readTimeoutMs)
{
    return quint16(qBound(0, 2 * qBound(0, readTimeoutMs, 0xFFFF), 0xFFFF));
}

bool SerialSchedule::takeBus(int ms)
{
    return busPhase.tryAcquire(BusFree - StoringRequest, ms);
}

void SerialSchedule::moveBusTo(BusPhase next)
{
    busPhase.release(next - busPhase.available());
}

void SerialSchedule::releaseBus()
{
    busBusy = false;
    moveBusTo(BusFree);
}

void SerialSchedule::setStopRequested(bool stop)
{
    QMutexLocker lock(&handOver);
    stopRequested = stop;
    handedOver.wakeOne();
}

void SerialSchedule::waitStopped()
{
    if (!isRunning())
        return;
    stopLock.acquire();
    setStopRequested(true);
    wait(stopTimeout);
    setStopRequested(false);
    stopLock.release();
}

bool SerialSchedule::waitBusFree()
{
    if (!takeBus(lockTimeout))
        return false;
    // With the whole bus held no transaction runs; this link's thread is at most idle.
    waitFinished();
    moveBusTo(BusFree);
    return true;
}

void SerialSchedule::waitFinished()
{
    setStopRequested(true);
    wait();
    setStopRequested(false);
}

int SerialSchedule::applyPortSetting(const std::function<bool()> &portCall, const QString &success,
                                     const QString &failure, Status failureCode)
{
    // Another link's transaction may be on the shared port: wait for its end rather than
    // change the line under it, but no longer than a sender would.
    if (!takeBus(lockTimeout)) {
        sysMessage(failure);
        writeDiagnostic(QStringLiteral("SerialSchedule Ошибка: шина не освободилась за %1 мс, "
                                       "настройки порта не изменены\n")
                            .arg(lockTimeout));
        return statusCode = BusNotFree;
    }
    // With the whole bus held no transaction runs; this link's thread is at most idle.
    waitFinished();
    const bool accepted = portCall();
    moveBusTo(BusFree);
    if (!accepted) {
        sysMessage(failure);
        return statusCode = failureCode;
    }
    if (!success.isEmpty())
        sysMessage(success);
    return statusCode = Success;
}

int SerialSchedule::setReadTimeout(int ms)
{
    return applyPortSetting(
        [this, ms] {
            if (!port->setReadTimeout(ms))
                return false;
            lockTimeout = lockTimeFor(ms);
            return true;
        },
        QStringLiteral("Установлено предельное время ожидания ответного сообщения (чтение из COM порта) %1 мс").arg(ms),
        QStringLiteral("Ошибка: невозможно установиьт предельное время ожидания ответного сообщения (чтение из COM порта) %1 мс").arg(ms),
        ReadTimeoutRefused);
}

int SerialSchedule::setWriteTimeout(int ms)
{
    return applyPortSetting(
        [this, ms] { return port->setWriteTimeout(ms); },
        QStringLiteral("Установлено предельное время передачи сообщения (запись в COM порт) %1 мс").arg(ms),
        QStringLiteral("Ошибка: невозможно установиьт предельное время передачи сообщения (запись в COM порт) %1 мс").arg(ms),
        WriteTimeoutRefused);
}

int SerialSchedule::setBaudRate(int bitsPerSecond)
{
    return applyPortSetting([this, bitsPerSecond] { return port->setBaudRate(bitsPerSecond); },
                            QStringLiteral("Установлена скорость %1 бит/с").arg(bitsPerSecond),
                            QStringLiteral("Ошибка: невозможно установиьт скорость %1 бит/с").arg(bitsPerSecond),
                            BaudRateRefused);
}

int SerialSchedule::openPort(const QString &name)
{
    return applyPortSetting([this, &name] { return port->open(name); }, QString(),
                            QStringLiteral("Ошибка: невозможно открыть порт %1").arg(name), PortUnusable);
}

bool SerialSchedule::isPortOpen() const
{
    return port->isOpen();
}

QString SerialSchedule::portName() const
{
    return port->name();
}

int SerialSchedule::baudRate() const
{
    return port->baudRate();
}

int SerialSchedule::readTimeout() const
{
    return port->readTimeout();
}

int SerialSchedule::writeTimeout() const
{
    return port->writeTimeout();
}

void SerialSchedule::setMode(e_mode newMode)
{
    mode = newMode;
    emit linkMaster(newMode == MASTER);
}
