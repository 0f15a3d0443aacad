// Any text a display client sends, commands and their NUL ends anywhere, is handled on a
// loopback connection without a crash, with every send to the bus waiting as a gateway's
// answer does, so that commands queue behind it and the client's slices run meanwhile.
//
// The first byte of an input is how many times the rest is written (0 and 1: once), so that
// short inputs make bursts of more commands for the bus than may wait at once. What reaches
// the bus comes in the client's order, never twice, and no plain light frame is left out
// between two that went.
#include "FuzzLoopback.h"
#include "FuzzSupport.h"
#include "engine/model/EngineState.h"
#include "engine/ports/CameraControl.h"
#include "remote/display/ClientLamp.h"
#include "remote/display/WsChum.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qsizetype MaxBurstBytes = 256 * 1024;
const QString CameraStart = QStringLiteral("co");

class NullLamp : public ClientLamp
{
public:
    void setClientLamp(quint32) override {}
};

// A send that waits for its answer in an event loop of its own, as the command link does.
class WaitingSender : public FrameSender
{
public:
    using FrameSender::FrameSender;
    bool SendTCP(const QString &frame) override
    {
        bus << frame;
        QEventLoop wait;
        QTimer::singleShot(0, &wait, &QEventLoop::quit);
        wait.exec();
        return true;
    }
    void SendUsb(const QString &, bool) override {}
    QStringList bus;
};

// Camera starts go into the same record as the frames, in the order they were made.
class RecordingCamera : public CameraControl
{
public:
    explicit RecordingCamera(QStringList &bus) : m_bus(bus) {}
    bool showCamera() override { return true; }
    void StopMe() override {}
    void Video(int) override { m_bus << CameraStart; }

private:
    QStringList &m_bus;
};

struct Listener
{
    Listener()
    {
        state.model.ScenariF420[1] = {QStringLiteral("Luci sera"), QStringLiteral("01"), QStringLiteral("1")};
        state.model.NomiCamere[1] = QStringLiteral("Ingresso");
        chum.attach({state, sender, log, lamp, status, &camera});
        chum.listen(QHostAddress::LocalHost, 0);
    }
    EngineState state;
    WaitingSender sender{state.link};
    Fuzz::NullPane log;
    NullLamp lamp;
    Fuzz::NullStatusBar status;
    RecordingCamera camera{sender.bus};
    WsChum chum;
};

// What each whole command of the burst may put on the bus, in order, and whether it must: a
// plain light frame must; a camera start may (whether its number is one is the listener's to
// say), and so may any other frame.
struct BusCommand
{
    QString text;
    bool certain = false;
};

QList<BusCommand> busCommands(const QByteArray &burst)
{
    static const QRegularExpression lightFrame(QStringLiteral("^\\*1\\*[01]\\*[1-9][0-9]?##$"));
    QList<BusCommand> out;
    qsizetype start = 0;
    for (qsizetype end; (end = burst.indexOf('\0', start)) >= 0; start = end + 1) {
        const QString command = QString::fromLatin1(burst.mid(start, end - start));
        if (command == QLatin1String("l51"))
            out.append({QStringLiteral("*1*1*51##"), true});
        else if (command == QLatin1String("k51"))
            out.append({QStringLiteral("*1*0*51##"), true});
        else if (command.startsWith(QLatin1String("co/")))
            out.append({CameraStart, false});
        else if (command.startsWith(QLatin1Char('*')) && command.endsWith(QLatin1String("##")))
            out.append({command, lightFrame.match(command).hasMatch()});
    }
    return out;
}

// `bus` follows `commands` in order, each command at most once, and skips none that had to
// go between two that went. Commands of the same text are all certain or all not, so the
// earliest match is the right one.
bool followsInOrder(const QStringList &bus, const QList<BusCommand> &commands)
{
    qsizetype at = 0;
    for (const QString &sent : bus) {
        while (at < commands.size() && commands.at(at).text != sent) {
            if (commands.at(at).certain)
                return false;
            ++at;
        }
        if (at == commands.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::app();
    static Listener *l = new Listener;
    if (!l->chum.isListening() || size == 0)
        return 0;
    const QByteArray unit = Fuzz::bytes(data + 1, size - 1);
    const qsizetype most = std::max<qsizetype>(1, MaxBurstBytes / std::max<qsizetype>(1, unit.size()));
    const int times = int(std::clamp<qsizetype>(data[0], 1, most));
    const QByteArray burst = unit.repeated(times);
    const QList<BusCommand> commands = busCommands(burst);
    l->sender.bus.clear();

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, l->chum.serverPort());
    Fuzz::runUntil([&] { return client.state() == QAbstractSocket::ConnectedState && l->chum.ClienteConnesso(); },
                   400);
    if (client.state() == QAbstractSocket::ConnectedState) {
        client.write(burst);
        client.flush();
        // Long enough for a burst past the bound to be taken up again as the waiting commands go.
        const int passes = int(std::min<qsizetype>(2000, 20 + 4 * commands.size()));
        Fuzz::runUntil([&] { return client.state() != QAbstractSocket::ConnectedState; }, passes);
        client.readAll();
        client.abort();
    }
    // A client gone is let go of, even with sends waiting, and the listener takes the next.
    Fuzz::runUntil([] { return !l->chum.ClienteConnesso(); }, 4000);
    FUZZ_PROPERTY(!l->chum.ClienteConnesso());
    FUZZ_PROPERTY(l->chum.isListening());
    FUZZ_PROPERTY(followsInOrder(l->sender.bus, commands));
    return 0;
}
