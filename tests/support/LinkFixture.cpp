/*
 * Builds a CommandLink and a MonitorLink on one shared EngineState, with each output going to a
 * recorder. The language texts are set to their own bracketed keys, the fake gateway is started on
 * loopback and state.link is pointed at it, and every wait is shortened. The helpers drive the
 * event loop so a test can say what did or did not happen.
 */
#include "support/LinkFixture.h"

#include <QEventLoop>
#include <QTimer>

LinkFixture::LinkFixture()
    : settings(folder.settingsFile()),
      commands(state, sink, TlogC, status, box, window, messages),
      monitor(state, settings, commands, sink, Tlog, status, window, notices, messages)
{
    for (const char *key : {"Comstart", "Comstop", "WaitCon", "NoCon", "NoAck", "txtPwCon", "StartMon", "LogStart",
                            "LogStop", "Stop", "StatCon", "NoComm", "NoUsb", "Monstart"})
        state.lang.text.insert(QLatin1String(key), txt(key));
    // Overwritten after the loop so that this text keeps its "\ip" placeholders.
    state.lang.text.insert(QStringLiteral("txtPwCon"), QStringLiteral("Allow \\ip on the gateway (\\ip)"));
    for (int k = 0; k < 9; ++k)
        state.lang.NomiWho[static_cast<size_t>(k)] = QStringLiteral("G%1").arg(k);

    // listen() must come before address() and port() are read for state.link.
    gateway.listen();
    state.link.IpGateway = gateway.address();
    state.link.PortaGateway = QString::number(gateway.port());

    CommandLink::Timings ct;
    ct.connectMs = 2000;
    ct.greetingMs = 1000;
    ct.sessionMs = 500;
    ct.ackMs = 300;
    commands.setTimings(ct);
    MonitorLink::Timings mt;
    mt.connectMs = 2000;
    mt.greetingMs = 1000;
    mt.sessionMs = 500;
    mt.serialAnswerMs = 500;
    monitor.setTimings(mt);
}

// A call queued now runs only after the events already posted, so a return code of 0 proves they
// were handled. The 10 s timer returns 1 instead.
bool LinkFixture::postedEventsHandled()
{
    QEventLoop loop;
    QMetaObject::invokeMethod(&loop, [&loop] { loop.exit(0); }, Qt::QueuedConnection);
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

void LinkFixture::closeAfter(int delayMs)
{
    // The increment is posted after the flag is set, so it counts turns of the loop that run after
    // closing.
    QTimer::singleShot(delayMs, &gateway, [this] {
        state.InChiusura = true;
        QMetaObject::invokeMethod(&gateway, [this] { ++eventsAfterClosing; }, Qt::QueuedConnection);
    });
}
