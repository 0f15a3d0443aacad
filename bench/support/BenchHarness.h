#pragma once

// What the benchmarks that run the whole program share: waits that sleep between events, the
// process's resident size, the program folder's files, and the figures' line.

#include "app/Program.h"
#include "remote/RemoteAccess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>

#include <QHostAddress>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace BenchHarness {

inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> f = statm.readAll().split(' ');
    return f.size() > 1 ? f[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The window's thread sleeps between events while the harness waits, as the program's own
// loop does: a wait that spun would take a processor from the other threads of the bench and
// add its own work to the window thread's.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What is waited for may be counted on another thread: a short timer wakes the loop to look.
template <typename F>
bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer look;
    look.start(1);
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A file the program reads from its folder, as shipped (the bench's target names the source).
inline void copyShipped(const QString &name, const QString &to)
{
    QFile::copy(QStringLiteral(OMBRIX_SOURCE_DIR "/data/") + name, QDir(to).filePath(name));
}

// One figure over the runs: median, best and worst, and the command that reproduces it.
inline void report(const char *what, std::vector<double> v, const char *unit, const QString &command)
{
    if (v.empty()) {
        std::printf("  %-40s (none)\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("  %-40s median %10.3f %-3s best %10.3f  worst %10.3f   (%s)\n", what, v[v.size() / 2], unit,
                v.front(), v.back(), qPrintable(command));
    std::fflush(stdout);
}

// The program's seams for a bench: its own folders, message boxes that print, no tray, and the
// remote services on loopback ports of the system's choosing.
inline Program::Seams seams(const QString &programFolder, const QString &settingsFolder, MessageBoxService *messages)
{
    Program::Seams s;
    s.programFolder = programFolder;
    s.settingsFile = QDir(settingsFolder).filePath(QStringLiteral("settings.ini"));
    s.messages = messages;
    s.trayAvailable = false;
    s.remotePorts = RemoteAccess::Ports{QHostAddress::LocalHost, 0, 0, 0};
    return s;
}

// The window thread's longest stall, seen from a 10 ms timer of its own: it runs inside the
// program's waits as well. `onTick` is read on every tick.
class StallWatch
{
public:
    explicit StallWatch(std::function<void()> onTick = {}) : m_onTick(std::move(onTick))
    {
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
            if (m_onTick)
                m_onTick();
        });
        m_clock.start();
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    double longestMs() const { return double(m_worst) / 1e6; }

private:
    std::function<void()> m_onTick;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

} // namespace BenchHarness
