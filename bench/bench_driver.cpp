// CPU cost of one modem driver: idle ticks of a connected driver, and the whole send of one piece
// (AddSMSsend to the result) through an instantly answering in-memory port, ticks driven as fast
// as possible.
#include "core/driver/ScriptedSerialPort.h"
#include "core/driver/SmsSDK.h"

#include <QCoreApplication>
#include <cstdio>
#include <ctime>

namespace {

double cpuMicros()
{
    timespec ts {};
    // This counts only this thread's CPU time, so time spent waiting and other threads are left
    // out of both figures.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    auto portOwner = std::make_unique<ScriptedSerialPort>();
    ScriptedSerialPort *port = portOwner.get();
    port->answerInstantly();
    SmsSDK sdk(std::move(portOwner));
    sdk.S_SmsC = QStringLiteral("+8613800100500");
    bool connected = false;
    int results = 0;
    QObject::connect(&sdk, &SmsSDK::linkReady, [&] { connected = true; });
    // Message IDs start at m + 1 = 1, so each message's result adds one to the count.
    QObject::connect(&sdk, &SmsSDK::SmsSendResult, [&](qint64 id, SendResult) { results += id != 0; });
    sdk.setEnabled(true);
    // While the driver is starting up it is stepped with tickStop, and afterwards with tick, for
    // at most 1000 steps until linkReady has fired.
    for (int i = 0; i < 1000 && !connected; ++i) {
        if (sdk.isStartingUp())
            sdk.tickStop();
        else
            sdk.tick();
    }
    if (!connected) {
        std::fprintf(stderr, "driver did not connect\n");
        return 1;
    }

    const int idleTicks = 1000000;
    double t0 = cpuMicros();
    for (int i = 0; i < idleTicks; ++i)
        sdk.tick();
    // The CPU time is averaged over a million ticks: 2,000,000 µs would give 2 µs per tick.
    const double idleUs = (cpuMicros() - t0) / idleTicks;

    const int messages = 100000;
    const QString text = QStringLiteral("尊敬的客户，您好！本店新品上市，全场八折，欢迎光临。详情请致电本店。");
    int ticks = 0;
    t0 = cpuMicros();
    for (int m = 0; m < messages; ++m) {
        const int before = results;
        sdk.AddSMSsend(m + 1, QStringLiteral("13912345678"), text, QStringLiteral("张三"), QString(), 15, 0);
        // Ticks until this message's result raises the count; the ticks are counted to give the
        // average per piece.
        while (results == before) {
            sdk.tick();
            ++ticks;
        }
        port->takeWrites();
    }
    const double sendUs = (cpuMicros() - t0) / messages;

    // Multiplying by 1000 turns the cost of one tick into the cost of 1,000 ticks.
    std::printf("idle tick of a connected driver: %.3f us CPU (%.1f us per 1,000 ticks; target < 5 us per tick)\n",
        idleUs, idleUs * 1000);
    // Divides the total ticks by the number of messages to give the average number of ticks per
    // piece.
    std::printf("send of one piece, AddSMSsend to result: %.2f us CPU, %.1f ticks (target < 50 us)\n", sendUs,
        double(ticks) / messages);
    return 0;
}
