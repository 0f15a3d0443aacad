// A display client's bursts through the whole program as main() wires it (offscreen), with a fake
// gateway on loopback behind the command link:
//
//   frames N       N light frames ("*1*1*11##" ...) in one write to a gateway that answers at once:
//                  whether every frame reached the gateway once and in order, whether the client
//                  got one "ok" per frame, and the time from the write to the last "ok"
//   camera-flood   209,715 "co/1" (1 MiB) in one write to a gateway that answers each frame 2 s
//                  after reading it, for a while: the time the policy and snapshot listeners take
//                  to answer a request meanwhile (connect to the end of the reply), the resident
//                  size's growth over the size before the flood, the longest stall of a 10 ms
//                  timer of the window's thread, and the longest the link's queue of pending
//                  frames got
//   camera-prompt  the same flood to a gateway that answers at once: camera starts per second
//
// The gateway, the client and the probes of the listeners run on threads of their own, so their
// work is not counted as the program's. Probes go every 100 ms, alternately to each listener.
//
//   bench_displaybursts [runs] [flood seconds] [row...]   rows: frames-40, frames-100,
//                                                         frames-1000, camera-flood, camera-prompt
// (offscreen by itself; loopback only)
#include "app/Program.h"
#include "demo-gateway/FakeGateway.h"
#include "engine/config/SettingKeys.h"
#include "engine/model/EngineState.h"
#include "remote/RemoteAccess.h"
#include "support/SilentMessageBox.h"
#include "bench/BenchHarness.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using BenchHarness::copyShipped;
using BenchHarness::report;
using BenchHarness::residentBytes;
using BenchHarness::settle;
using BenchHarness::waitFor;

constexpr double MiB = 1024.0 * 1024.0;
constexpr int FloodCommands = 209715;
constexpr int ProbeEveryMs = 100;

// The display client on a thread of its own: writes its burst, then reads, counting the "ok"s
// and answering the probes, until told to leave.
class Client
{
public:
    Client(quint16 port, QByteArray burst) : m_port(port), m_burst(std::move(burst)) {}
    ~Client() { join(); }

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    void leave() { m_leave = true; }
    void join()
    {
        leave();
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<qint64> oks{0};
    std::atomic<qint64> lastOkNs{0};
    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};

private:
    void run()
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (!s.waitForConnected(5000)) {
            closed = true;
            return;
        }
        connected = true;
        QElapsedTimer clock;
        clock.start();
        s.write(m_burst);
        QByteArray buffer;
        while (!m_leave) {
            if (s.bytesToWrite() > 0)
                s.waitForBytesWritten(5);
            if (!s.waitForReadyRead(20)) {
                if (s.state() != QAbstractSocket::ConnectedState) {
                    closed = true;
                    return;
                }
                continue;
            }
            buffer += s.readAll();
            qsizetype start = 0;
            for (qsizetype end; (end = buffer.indexOf('\0', start)) >= 0; start = end + 1) {
                const QByteArrayView m(buffer.constData() + start, end - start);
                if (m == "ok") {
                    ++oks;
                    lastOkNs = clock.nsecsElapsed();
                } else if (m == "on?") {
                    s.write(QByteArray("yep\0", 4));
                }
            }
            buffer.remove(0, start);
        }
        s.abort();
    }

    quint16 m_port;
    QByteArray m_burst;
    std::thread m_thread;
    std::atomic<bool> m_leave{false};
};

// Requests to the policy and snapshot listeners, one at a time, and the resident size, sampled
// on a thread of their own.
class Prober
{
public:
    Prober(quint16 policy, quint16 snapshot) : m_policy(policy), m_snapshot(snapshot) {}
    ~Prober() { join(); }
    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    // Asks the probes to end; the request under way is answered by the window's thread, so
    // the thread is joined only from outside the program's events (join).
    void stop() { m_stop = true; }
    void join()
    {
        stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<double> policyMs;
    std::vector<double> snapshotMs;
    int policyFailed = 0;
    int snapshotFailed = 0;
    std::atomic<qint64> peakBytes{0};
    std::atomic<bool> finished{false};

private:
    // Connect, ask, read to the end; the time in ms, or -1 when no whole answer came in 10 s.
    static double ask(quint16 port, const QByteArray &request, const QByteArray &answerEnd)
    {
        QElapsedTimer t;
        t.start();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(10000))
            return -1;
        s.write(request);
        QByteArray got;
        while (t.elapsed() < 10000) {
            if (s.waitForReadyRead(100))
                got += s.readAll();
            if (s.state() != QAbstractSocket::ConnectedState) {
                got += s.readAll();
                break;
            }
        }
        return got.endsWith(answerEnd) ? double(t.nsecsElapsed()) / 1e6 : -1;
    }

    void run()
    {
        bool policy = true;
        QElapsedTimer sinceProbe;
        sinceProbe.start();
        while (!m_stop) {
            peakBytes = std::max(peakBytes.load(), residentBytes());
            if (sinceProbe.elapsed() >= ProbeEveryMs) {
                sinceProbe.restart();
                if (policy) {
                    const double ms = ask(m_policy, QByteArray("<policy-file-request/>", 23),
                                          QByteArray("</cross-domain-policy>", 22).append('\0'));
                    ms < 0 ? void(++policyFailed) : policyMs.push_back(ms);
                } else {
                    const double ms = ask(m_snapshot, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "</html>");
                    ms < 0 ? void(++snapshotFailed) : snapshotMs.push_back(ms);
                }
                policy = !policy;
            }
            QThread::msleep(5);
        }
        finished = true;
    }

    quint16 m_policy;
    quint16 m_snapshot;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

struct Figures
{
    bool ok = false;
    // frames rows
    bool whole = false;
    double lastOkMs = 0;
    // flood rows
    std::vector<double> policyMs, snapshotMs;
    int probesFailed = 0;
    double growthMiB = 0;
    double stallMs = 0;
    qsizetype longestPending = 0;
    qint64 starts = 0;
    qint64 oks = 0;
    double seconds = 0;
};

struct Row
{
    const char *name;
    int frames;       // 0: the camera flood
    int answerDelayMs;
};

QByteArray lightBurst(int n, QStringList &frames)
{
    QByteArray burst;
    for (int i = 0; i < n; ++i) {
        frames << QStringLiteral("*1*1*%1##").arg(11 + i);
        burst += frames.last().toLatin1().append('\0');
    }
    return burst;
}

Figures oneRun(const Row &row, const QString &folder, int floodSeconds)
{
    Figures f;
    QThread gatewayThread;
    gatewayThread.start();
    FakeGateway *gateway = nullptr;
    std::atomic<qint64> cameraFrames{0};
    QObject holder;
    holder.moveToThread(&gatewayThread);
    QMetaObject::invokeMethod(&holder, [&] {
        gateway = new FakeGateway(&holder);
        gateway->listen();
        // The session opens at once (the link gives it 2 s); its frames are answered late.
        const int delay = row.answerDelayMs;
        QObject::connect(gateway, &FakeGateway::sessionOpened, gateway, [&, delay](FakeGateway::Kind kind) {
            if (kind == FakeGateway::Kind::Command)
                gateway->setAnswerDelay(delay);
        });
        QObject::connect(gateway, &FakeGateway::frameReceived, gateway, [&](const QString &frame) {
            if (frame.startsWith(QLatin1String("*6*0*")))
                ++cameraFrames;
        });
    }, Qt::BlockingQueuedConnection);

    SilentMessageBox boxes{SilentMessageBox::OnMessage::Print};
    QTemporaryDir settingsDir;
    const Program::Seams seams = BenchHarness::seams(folder, settingsDir.path(), &boxes);
    {
        Program program(seams);
        ProgramSettings &s = program.settings();
        s.save(SettingKeys::ServerIP, QStringLiteral("127.0.0.1"));
        s.save(SettingKeys::ServerPORT, QString::number(gateway->port()));
        s.save(SettingKeys::Monitor, QStringLiteral("0"));
        s.save(SettingKeys::Agent, QStringLiteral("0"));
        s.save(SettingKeys::WsChum, QStringLiteral("1"));
        program.start();
        RemoteAccess &remote = program.services().remote;
        if (!waitFor([&] { return remote.chum().isListening() && remote.policy().isListening(); }, 5000)) {
            std::fprintf(stderr, "the display listeners did not open\n");
            return f;
        }
        QStringList frames;
        const QByteArray burst =
            row.frames > 0 ? lightBurst(row.frames, frames) : QByteArray("co/1\0", 5).repeated(FloodCommands);
        Client client(remote.chum().serverPort(), burst);
        Prober prober(remote.policy().serverPort(), remote.snapshot()->serverPort());

        settle(300);
        malloc_trim(0);
        const qint64 before = residentBytes();
        prober.peakBytes = before;

        // What the window's thread sees, from a timer of its own: it runs inside the sends' waits.
        const LinkState &link = program.state().link;
        BenchHarness::StallWatch stalls(
            [&] { f.longestPending = std::max(f.longestPending, link.FramePendenti.size()); });

        if (row.frames > 0) {
            client.start();
            f.ok = waitFor([&] { return client.oks.load() >= row.frames || client.closed.load(); }, 120000);
            settle(200);
            QStringList got;
            QMetaObject::invokeMethod(&holder, [&] { got = gateway->commandFrames(); }, Qt::BlockingQueuedConnection);
            f.whole = got == frames && client.oks.load() == row.frames;
            if (got != frames)
                std::fprintf(stderr, "the gateway got %lld frames, %s\n", qlonglong(got.size()),
                             got.size() == frames.size() ? "out of order" : "not the burst's");
            f.lastOkMs = double(client.lastOkNs.load()) / 1e6;
            client.join();
        } else {
            prober.start();
            client.start();
            QElapsedTimer flood;
            flood.start();
            // The flood's end comes from a timer: the window's thread is inside the sends' waits.
            bool over = false;
            QTimer::singleShot(floodSeconds * 1000, [&] {
                f.seconds = double(flood.elapsed()) / 1000.0;
                f.oks = client.oks.load();
                f.starts = cameraFrames.load();
                prober.stop();
                client.leave();
                over = true;
            });
            f.ok = waitFor([&] { return over && !remote.chum().ClienteConnesso() && prober.finished.load(); },
                           floodSeconds * 1000 + 60000);
            prober.join();
            client.join();
            f.policyMs = prober.policyMs;
            f.snapshotMs = prober.snapshotMs;
            f.probesFailed = prober.policyFailed + prober.snapshotFailed;
            f.growthMiB = double(prober.peakBytes.load() - before) / MiB;
        }
        stalls.stop();
        f.stallMs = stalls.longestMs();
        program.state().InChiusura = true;
    }
    QMetaObject::invokeMethod(&holder, [&] {
        delete gateway;
        holder.moveToThread(qApp->thread());
    }, Qt::BlockingQueuedConnection);
    gatewayThread.quit();
    gatewayThread.wait();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    const int floodSeconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;
    QStringList chosen;
    for (int a = 3; a < argc; ++a)
        chosen << QString::fromLocal8Bit(argv[a]);
    if (runs <= 0 || floodSeconds <= 0) {
        std::fprintf(stderr, "bench_displaybursts [runs] [flood seconds] [row...]\n");
        return 2;
    }
    QTemporaryDir folder;
    for (const char *name : {"italian.lng", "english.lng", "conf.xml"})
        copyShipped(QLatin1String(name), folder.path());

    const Row rows[] = {{"frames-40", 40, 0},
                        {"frames-100", 100, 0},
                        {"frames-1000", 1000, 0},
                        {"camera-flood", 0, 2000},
                        {"camera-prompt", 0, 0}};
    bool allRight = true;
    for (const Row &row : rows) {
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(row.name)))
            continue;
        const QString command =
            QStringLiteral("bench_displaybursts %1 %2 %3").arg(runs).arg(floodSeconds).arg(QLatin1String(row.name));
        std::vector<double> lastOk, stall, growth, pending, policy, snapshot, rate, policyWorst, snapshotWorst;
        int whole = 0;
        int failedProbes = 0;
        for (int r = 0; r < runs; ++r) {
            const Figures f = oneRun(row, folder.path(), floodSeconds);
            if (!f.ok) {
                std::fprintf(stderr, "%s: run %d did not finish\n", row.name, r + 1);
                return 1;
            }
            stall.push_back(f.stallMs);
            pending.push_back(double(f.longestPending));
            if (row.frames > 0) {
                whole += f.whole ? 1 : 0;
                lastOk.push_back(f.lastOkMs);
            } else {
                policy.insert(policy.end(), f.policyMs.begin(), f.policyMs.end());
                snapshot.insert(snapshot.end(), f.snapshotMs.begin(), f.snapshotMs.end());
                if (!f.policyMs.empty())
                    policyWorst.push_back(*std::max_element(f.policyMs.begin(), f.policyMs.end()));
                if (!f.snapshotMs.empty())
                    snapshotWorst.push_back(*std::max_element(f.snapshotMs.begin(), f.snapshotMs.end()));
                failedProbes += f.probesFailed;
                growth.push_back(f.growthMiB);
                rate.push_back(double(f.starts) / f.seconds);
                std::printf("  run %d: %.1f s, %lld camera starts at the gateway, %lld \"ok\"\n", r + 1, f.seconds,
                            qlonglong(f.starts), qlonglong(f.oks));
            }
        }
        if (row.frames > 0) {
            std::printf("%s (%d frames in one write, gateway answering at once), %d runs:\n", row.name, row.frames, runs);
            std::printf("  every frame at the gateway once, in order, one \"ok\" each: %d of %d runs\n", whole, runs);
            report("write to the last \"ok\"", lastOk, "ms", command);
            allRight = allRight && whole == runs;
        } else {
            std::printf("%s (%d \"co/1\" in one write, gateway answering %d ms after each read), %d runs of %d s:\n",
                        row.name, FloodCommands, row.answerDelayMs, runs, floodSeconds);
            report("policy listener, each request", policy, "ms", command);
            report("policy listener, worst of a run", policyWorst, "ms", command);
            report("snapshot listener, each request", snapshot, "ms", command);
            report("snapshot listener, worst of a run", snapshotWorst, "ms", command);
            std::printf("  requests unanswered within 10 s: %d\n", failedProbes);
            report("resident growth, peak over before", growth, "MiB", command);
            report("camera starts per second", rate, "/s", command);
            allRight = allRight && failedProbes == 0;
        }
        report("longest stall of a 10 ms timer", stall, "ms", command);
        report("longest pending queue of the link", pending, "chr", command);
        std::fflush(stdout);
    }
    return allRight ? 0 : 1;
}
