#include "engine/links/CommandLink.h"
#include "engine/model/EngineState.h"
#include "demo-gateway/FakeGateway.h"
#include "support/LinkRecorders.h"
#include "support/RecordingNotice.h"
#include "support/SilentMessageBox.h"
#include "engine/links/MonitorLink.h"
#include "engine/config/ProgramSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

// A frame that has not arrived by then is lost: the run fails instead of waiting for ever.
constexpr qint64 DeadlineNs = 10'000'000'000;

long peakRssKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The main thread's CPU: the link's own work, without the time spent asleep between chunks.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Monitor frames handed over: timestamps taken when the sink gets them. It stands where the
// translator would and discards the frames, so the figure is the link's part alone.
class TimingSink : public RecordingSink
{
public:
    void Traduci(QString &frames, LogPane &) override
    {
        arrivals.push_back(clock.nsecsElapsed());
        frames.clear();
    }
    QElapsedTimer clock;
    std::vector<qint64> arrivals;
};

// Stands where the translator would, at a translator's cost: it spins usPerFrame for each
// frame handed over, so that a long reply takes longer to translate than the wait for its
// acknowledgement lasts, as in the program.
class CostlySink : public RecordingSink
{
public:
    void Traduci(QString &frames, LogPane &) override
    {
        // Acknowledgements read in the same chunk as reply frames come along; they are no reply.
        const qint64 n = frames.count(QStringLiteral("##"));
        handed += n - frames.count(QStringLiteral("*#*1##"));
        QElapsedTimer spin;
        spin.start();
        while (spin.nsecsElapsed() < n * usPerFrame * 1000) {
        }
        frames.clear();
        if (handed >= expected && !done.isValid())
            done.start();
    }
    void TraduciEco(const QString &, LogPane &) override {}
    qint64 usPerFrame = 10;
    qint64 handed = 0;
    qint64 expected = 0;
    QElapsedTimer done; // started when the last expected frame was handed over
};

void report(const char *what, std::vector<double> v, const char *unit, const QString &command)
{
    std::sort(v.begin(), v.end());
    std::printf("%-54s median %9.3f %-3s best %9.3f  worst %9.3f   (%s)\n", what, v[v.size() / 2], unit, v.front(),
                v.back(), qPrintable(command));
    std::fflush(stdout);
}

} // namespace

// A status request answered with `frames` frames before its acknowledgement, on the command
// session with its real 10 s wait. Each run: the request acknowledged, written once, the next
// frame acknowledged on the same session, every reply frame handed on.
int backlog(int frames, int usPerFrame, int runs)
{
    const QString command = QStringLiteral("bench_links backlog %1 %2 %3").arg(frames).arg(usPerFrame).arg(runs);
    EngineState state;
    RecordingLogPane TlogC(QStringLiteral("TlogC"));
    CostlySink sink;
    sink.usPerFrame = usPerFrame;
    RecordingStatusBar status;
    RecordingCommandBox box;
    RecordingLinkWindow window;
    SilentMessageBox messages;
    FakeGateway gateway;
    gateway.listen();
    state.link.IpGateway = gateway.address();
    state.link.PortaGateway = QString::number(gateway.port());
    CommandLink commands(state, sink, TlogC, status, box, window, messages);

    const QString request = QStringLiteral("*#1*0##");
    QString reply;
    for (int i = 0; i < frames; ++i)
        reply += QStringLiteral("*1*%1*%2##").arg(i % 2).arg(i % 100);
    gateway.setResponder([&](const QString &frame) {
        return frame == request ? QStringList{reply, QStringLiteral("*#*1##")} : QStringList{QStringLiteral("*#*1##")};
    });
    const QString next = QStringLiteral("*1*1*11##");

    std::vector<double> ackS, allS, nextS;
    for (int r = 0; r < runs; ++r) {
        gateway.clearRecords();
        sink.handed = 0;
        sink.expected = frames;
        sink.done.invalidate();
        QElapsedTimer clock;
        clock.start();
        const bool acknowledged = commands.SendTCP(request);
        ackS.push_back(double(clock.nsecsElapsed()) / 1e9);
        const bool nextAcknowledged = commands.SendTCP(next);
        nextS.push_back(double(clock.nsecsElapsed()) / 1e9);
        while (!sink.done.isValid() && clock.nsecsElapsed() < 600'000'000'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        allS.push_back(double(clock.nsecsElapsed() - (sink.done.isValid() ? sink.done.nsecsElapsed() : 0)) / 1e9);
        const QStringList written = gateway.commandFrames();
        std::printf("run %d: request %s, written %lld time(s); next frame %s; connections %d; reply frames handed on "
                    "%lld of %d\n",
                    r + 1, acknowledged ? "acknowledged" : "NOT acknowledged", qlonglong(written.count(request)),
                    nextAcknowledged ? "acknowledged" : "NOT acknowledged", gateway.connectionCount(),
                    qlonglong(sink.handed), frames);
        if (!acknowledged || !nextAcknowledged || written != QStringList{request, next} || gateway.connectionCount() != 1
            || sink.handed != frames) {
            std::printf("FAILED   (%s)\n", qPrintable(command));
            return 1;
        }
    }
    report("reply before its acknowledgement: request acknowledged", ackS, "s", command);
    report("... and the next frame acknowledged, same session", nextS, "s", command);
    report("... and every reply frame handed on", allS, "s", command);
    std::printf("peak RSS %ld KiB   (%s)\n", peakRssKiB(), qPrintable(command));
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc > 1 && QByteArray(argv[1]) == "backlog") {
        const int frames = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1'500'000;
        const int usPerFrame = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 10;
        const int runs = argc > 4 ? std::max(1, QString::fromLocal8Bit(argv[4]).toInt()) : 3;
        return backlog(frames, usPerFrame, runs);
    }
    QTextStream out(stdout);
    const int waitMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int samples = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    const int runs = argc > 3 ? std::max(1, QString::fromLocal8Bit(argv[3]).toInt()) : 3;
    const QString command = QStringLiteral("bench_links %1 %2 %3").arg(waitMs).arg(samples).arg(runs);

    QTemporaryDir dir;
    ProgramSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    EngineState state;
    RecordingLogPane Tlog(QStringLiteral("Tlog")), TlogC(QStringLiteral("TlogC"));
    TimingSink sink;
    RecordingStatusBar status;
    RecordingCommandBox box;
    RecordingLinkWindow window;
    RecordingNotice notices;
    SilentMessageBox messages;
    FakeGateway gateway;
    gateway.listen();
    state.link.IpGateway = gateway.address();
    state.link.PortaGateway = QString::number(gateway.port());
    CommandLink commands(state, sink, TlogC, status, box, window, messages);
    MonitorLink monitor(state, settings, commands, sink, Tlog, status, window, notices, messages);

    // 1. One acknowledgement wait that is never answered.
    CommandLink::Timings t;
    t.ackMs = waitMs;
    t.attempts = 1;
    commands.setTimings(t);
    gateway.setFrameReply(FakeGateway::Reply::Silence);
    std::vector<double> waitCpuMs;
    for (int r = 0; r < runs; ++r) {
        const double cpu0 = cpuSeconds();
        commands.SendTCP(QStringLiteral("*1*1*11##"));
        waitCpuMs.push_back((cpuSeconds() - cpu0) * 1000.0);
    }
    report(qPrintable(QStringLiteral("CPU of one %1 ms acknowledgement wait").arg(waitMs)), waitCpuMs, "ms", command);

    // 2. Monitor frames, one at a time: push, then wait for the hand-over.
    if (!monitor.ApriGateway()) {
        out << "monitor session did not open\n";
        return 1;
    }
    std::vector<qint64> delays;
    delays.reserve(static_cast<size_t>(samples));
    sink.clock.start();
    for (int i = 0; i < samples; ++i) {
        const size_t before = sink.arrivals.size();
        const qint64 sent = sink.clock.nsecsElapsed();
        gateway.pushEvent(QStringLiteral("*1*1*11##"));
        QEventLoop loop;
        QObject::connect(&monitor.WSMON(), &QTcpSocket::readyRead, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        while (sink.arrivals.size() == before && sink.clock.nsecsElapsed() - sent < DeadlineNs)
            loop.exec();
        if (sink.arrivals.size() == before) {
            out << "monitor frame " << i + 1 << " was never handed over\n";
            return 1;
        }
        delays.push_back(sink.arrivals.back() - sent);
    }
    std::vector<double> delayUs;
    for (qint64 ns : delays)
        delayUs.push_back(double(ns) / 1000.0);
    report("monitor frame to its hand-over, gateway write included", delayUs, "us", command);

    // 3. An idle command session flooded with 30 MB that never ends a frame, then one frame.
    t.attempts = 3;
    t.ackMs = 2000;
    commands.setTimings(t);
    gateway.setFrameReply(FakeGateway::Reply::Ack);
    if (!commands.SendTCP(QStringLiteral("*1*1*11##"))) {
        out << "command session did not open\n";
        return 1;
    }
    const long rssBefore = peakRssKiB();
    const QString noise(64 * 1024, QLatin1Char('7'));
    std::vector<double> floodCpuMs;
    for (int r = 0; r < runs; ++r) {
        const size_t handedBefore = sink.arrivals.size();
        const double floodCpu0 = threadCpuMs();
        for (int i = 0; i < 480; ++i) {
            gateway.pushCommand(noise);
            // Let the link read it before more is written, so the gateway's side holds little.
            // The loop sleeps while it waits, so the pause costs no CPU.
            QEventLoop pause;
            QTimer::singleShot(2, &pause, &QEventLoop::quit);
            pause.exec();
        }
        gateway.pushCommand(QStringLiteral("*1*0*11##"));
        QElapsedTimer lastFrame;
        lastFrame.start();
        while (sink.arrivals.size() == handedBefore && lastFrame.nsecsElapsed() < DeadlineNs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (sink.arrivals.size() == handedBefore) {
            out << "the frame after the flood never reached the translator\n";
            return 1;
        }
        floodCpuMs.push_back(threadCpuMs() - floodCpu0);
    }
    report("30 MB no \"##\", CPU with the gateway writes", floodCpuMs, "ms", command);
    std::printf("30 MB without \"##\": peak RSS %ld KiB above what it was, receive buffer %lld characters   (%s)\n",
                peakRssKiB() - rssBefore, qlonglong(state.link.BufferCmd.size()), qPrintable(command));
    return 0;
}
