// A gateway hands over a burst of frames at once on the monitor session, while a display client
// is connected and keeps asking for the camera list. Each row opens what a person would have
// open (a device window under its own frames, the speaking character under lighting frames)
// and measures through the program as main() wires it, offscreen:
//   stall    the longest gap between ticks of a 10 ms timer of the window's thread
//   reply    the longest wait of the display client for its "cam" answer
//   total    from the burst's write until the client has the burst's last line, and per frame
//   cpu      what the window's thread spent of the processor meanwhile, per frame: the program's
//            own work, which a loaded machine stretches less than the total
//   memory   resident size before the burst, its peak during it and what is left after it
//            (both above before; after once the allocator has given back its free memory)
//   lines    every line the client received and every line written into the monitor pane, in
//            content and order, against a translator of their own fed the same frames; and the
//            lines the pane shows at the end. The pane's lines are checked as they are written,
//            on the window's thread inside the total: a hash and a compare per line, whose time
//            is printed beside the figures
// A short burst of the same frames goes first, so that what the program makes once is there
// before "before". The harness's own buffers (the burst's text, the expected lines) are made
// before "before" and kept to the end, so they are in neither difference; the gateway's copy of
// the burst on its way out is printed beside the peak.
//
//   bench_burst [frames] [runs] [row...]      rows: lighting, lighting-quiet, aux, meters,
//                                              energy-alone, alarm, probes, scenarios, camera,
//                                              every-window, character
// ("energy-alone" is the meters' frames with no window open: what the meters add is the difference.)
// (offscreen by itself; run it in a network namespace of its own, whose loopback starts down:
//   unshare -rn sh -c 'ip link set lo up && bench_burst 100000 3')
#include "app/Program.h"
#include "demo-gateway/FakeGateway.h"
#include "engine/config/ConfLoader.h"
#include "engine/config/LanguageLoader.h"
#include "engine/config/SettingKeys.h"
#include "engine/model/ToolbarButtons.h"
#include "engine/ports/DisplayClient.h"
#include "engine/ports/ListedWindows.h"
#include "engine/ports/NoticeService.h"
#include "engine/ports/StatusBar.h"
#include "engine/translator/FrameTranslator.h"
#include "shell/main/ConsolePane.h"
#include "support/SilentMessageBox.h"
#include "bench/BenchHarness.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using BenchHarness::copyShipped;
using BenchHarness::report;
using BenchHarness::residentBytes;
using BenchHarness::settle;
using BenchHarness::waitFor;

constexpr double MiB = 1024.0 * 1024.0;
// How long the character takes over a sentence: far slower than the bus.
constexpr int VoiceMs = 1000;
// The program's own tidying after the burst (the pane, timers) before its size is read.
constexpr int AfterBurstMs = 1000;

// Resident size once the allocator has handed back what it holds free.
qint64 trimmedResidentBytes()
{
    malloc_trim(0);
    return residentBytes();
}

// A voice with no sound device behind it and slower than the bus: each sentence takes VoiceMs.
class SlowVoice : public SpeechEngine
{
public:
    SlowVoice()
    {
        m_talk.setSingleShot(true);
        connect(&m_talk, &QTimer::timeout, this, &SpeechEngine::finished);
    }
    void say(const QString &) override { m_talk.start(VoiceMs); }
    void stop() override { m_talk.stop(); }

private:
    QTimer m_talk;
};

struct Row
{
    const char *name;
    const char *what;
    std::function<QByteArray(int i)> frame;
    std::function<void(Program &)> open;
    bool notices = false;
    bool character = false;
};

QByteArray lighting(int i) { return "*1*" + QByteArray::number(i % 2) + '*' + QByteArray::number(11 + i % 89) + "##"; }

QByteArray aux(int i) { return "*9*" + QByteArray::number((i / 15) % 2) + '*' + QByteArray::number(1 + i % 15) + "##"; }

QByteArray energy(int i)
{
    return "*#3*10*0*" + QByteArray::number(220 + i % 20) + '*' + QByteArray::number(i % 16) + '*'
        + QByteArray::number(i % 3000) + "*50##";
}

QByteArray alarm(int i)
{
    static const char *const what[] = {"11", "18", "0", "1", "8", "9"};
    const int k = i % 6;
    return "*5*" + QByteArray(what[k]) + (k < 2 ? "*#" + QByteArray::number(1 + i % 8) : QByteArray()) + "##";
}

QByteArray probe(int i)
{
    const QByteArray zone = QByteArray::number(1 + i % 2);
    switch ((i / 2) % 4) {
    case 0:
        return "*#4*" + zone + "*0*0" + QByteArray::number(180 + i % 60) + "##";
    case 1:
        return "*#4*" + zone + "*12*0" + QByteArray::number(190 + i % 40) + "*3##";
    case 2:
        return "*#4*" + zone + "*13*0" + QByteArray::number(i % 4) + "##";
    default:
        return "*#4*" + zone + "*19*" + QByteArray::number(i % 3 == 1) + '*' + QByteArray::number(i % 3 == 2) + "##";
    }
}

QByteArray scenario(int i) { return "*0*" + QByteArray::number(1 + i % 16) + "*01##"; }

QByteArray doorEntry(int i) { return "*7*" + QByteArray::number(i % 10) + "*4000##"; }

QByteArray everyKind(int i)
{
    switch (i % 7) {
    case 0:
        return aux(i / 7);
    case 1:
        return energy(i / 7);
    case 2:
        return alarm(i / 7);
    case 3:
        return probe(i / 7);
    case 4:
        return scenario(i / 7);
    case 5:
        return doorEntry(i / 7);
    default:
        return lighting(i / 7);
    }
}

void openAux(Program &p) { p.window().barra_ButtonClick(ToolbarButtons::Aux); }
void openMeters(Program &p) { p.window().barra_ButtonClick(ToolbarButtons::Meters); }
void openAlarm(Program &p) { p.window().Command1_Click(); }
void openProbes(Program &p) { p.window().barra_ButtonClick(ToolbarButtons::Probe); }
void openScenarios(Program &p) { p.window().barra_ButtonClick(ToolbarButtons::Scenarios); }
void openCamera(Program &p) { p.window().barra_ButtonClick(ToolbarButtons::Camera); }
void openNothing(Program &) {}

const std::vector<Row> &rows()
{
    static const std::vector<Row> all{
        {"lighting", "lighting frames, notices on", lighting, openNothing, true, false},
        {"lighting-quiet", "lighting frames, notices off", lighting, openNothing, false, false},
        {"aux", "aux window open, aux frames", aux, openAux},
        {"meters", "volt, amp and watt meters open, energy frames", energy, openMeters},
        {"energy-alone", "energy frames, no window", energy, openNothing},
        {"alarm", "alarm window open, alarm frames", alarm, openAlarm},
        {"probes", "probe windows of zones 1 and 2 open, their frames", probe, openProbes},
        {"scenarios", "scenario panel open, scenario frames", scenario, openScenarios},
        {"camera", "camera window open, door-entry frames", doorEntry, openCamera},
        {"every-window",
         "every device window open, a mix of their frames and lighting",
         everyKind,
         [](Program &p) {
             for (auto open : {openAux, openMeters, openAlarm, openProbes, openScenarios, openCamera})
                 open(p);
         }},
        {"character", "character on with a voice slower than the bus, lighting frames", lighting, openNothing, true, true},
    };
    return all;
}

// What the translator makes of the burst on its own: every display-client line, in order, and
// the monitor pane's lines without their time, by their hash.
struct Expected
{
    QByteArray display; // each line ends with its NUL
    qint64 displayLines = 0;
    std::vector<size_t> paneLines;
};

// A pane line without its time.
QStringView withoutTime(QStringView line)
{
    const qsizetype colon = line.indexOf(u": ");
    return colon < 0 ? line : line.sliced(colon + 2);
}

// What the display client says ("cam", its "yep" to the probe) is logged into the monitor
// pane between the frames' lines, and so is the character's note of the sentences it left out.
bool frameLine(QStringView text)
{
    return text != u"cam" && text != u"yep" && !text.startsWith(u"character: ");
}

size_t lineHash(QStringView text) { return qHash(text, 0); }

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class RecordingDisplay : public DisplayClient
{
public:
    explicit RecordingDisplay(Expected &out) : m_out(out) {}
    bool ClienteConnesso() const override { return true; }
    void write(const QByteArray &bytes) override
    {
        m_out.display += bytes;
        m_out.displayLines += bytes.count('\0');
    }

private:
    Expected &m_out;
};

class HashingPane : public LogPane
{
public:
    explicit HashingPane(std::vector<size_t> &lines) : m_lines(lines) {}
    const QString &paneName() const override { return m_name; }
    void writeText(const QString &text) override
    {
        for (const QStringView line : QStringTokenizer(text, u"\r\n", Qt::SkipEmptyParts))
            m_lines.push_back(lineHash(withoutTime(line)));
    }
    void caretToEnd() override {}

private:
    const QString m_name = QStringLiteral("Tlog");
    std::vector<size_t> &m_lines;
};

// Stands in front of the monitor pane's queue (the link's slicer) and so sees every text the
// pane is given, in order: each line is checked against the expected ones as it goes in.
class PaneTap : public PaneQueue
{
public:
    explicit PaneTap(LogPane &pane) : m_pane(pane), m_inner(pane.queue()) { pane.setQueue(this); }
    ~PaneTap() override
    {
        if (m_pane.queue() == this)
            m_pane.setQueue(m_inner);
    }
    PaneTap(const PaneTap &) = delete;
    PaneTap &operator=(const PaneTap &) = delete;

    void start(const Expected &expected)
    {
        m_expected = &expected;
        lines = 0;
        wrongLines = 0;
        firstWrong = -1;
        firstWrongText.clear();
        checkNs = 0;
    }
    void stop() { m_expected = nullptr; }

    bool queueText(const QString &text) override
    {
        if (m_inner && m_inner->queueText(text))
            return true;
        if (m_expected)
            check(text);
        return false;
    }
    bool queueCaret() override { return m_inner && m_inner->queueCaret(); }

    qint64 lines = 0;
    qint64 wrongLines = 0;
    qint64 firstWrong = -1;
    QString firstWrongText;
    qint64 checkNs = 0;

private:
    void check(const QString &text)
    {
        QElapsedTimer t;
        t.start();
        const std::vector<size_t> &expected = m_expected->paneLines;
        for (const QStringView line : QStringTokenizer(text, u"\r\n", Qt::SkipEmptyParts)) {
            const QStringView shown = withoutTime(line);
            if (!frameLine(shown))
                continue;
            if (size_t(lines) >= expected.size() || expected[size_t(lines)] != lineHash(shown)) {
                if (firstWrong < 0) {
                    firstWrong = lines;
                    firstWrongText = shown.toString();
                }
                ++wrongLines;
            }
            ++lines;
        }
        checkNs += t.nsecsElapsed();
    }

    LogPane &m_pane;
    PaneQueue *m_inner;
    const Expected *m_expected = nullptr;
};

Expected expectedOf(const QString &folder, const QByteArray &bytes)
{
    Expected out;
    EngineState state;
    state.programFolder = folder;
    SilentMessageBox boxes{SilentMessageBox::OnMessage::Print};
    const ProgramSettings settings(QDir(folder).filePath(QStringLiteral("expected.ini")));
    LanguageLoader(state.lang, settings, boxes, folder).CaricaLingua(SettingKeys::Language.fallback());
    ConfLoader(state, boxes).CaricaConf();
    struct : NoticeService
    {
        void MostraMessaggio(const QString &, const QString &, int, int) override {}
    } notice;
    struct : CharacterService
    {
        bool AgentCaricato() const override { return false; }
        void Show() override {}
        void Play(const QString &) override {}
        int Speak(const QString &) override { return 0; }
    } character;
    struct : StatusBar
    {
        void setStatusText(const QString &) override {}
        QString statusText() const override { return {}; }
    } status;
    ListedWindows windows;
    RecordingDisplay display(out);
    FrameTranslator translator(state, {notice, character, windows, display, status, boxes});
    HashingPane pane(out.paneLines);
    const QString text = QString::fromLatin1(bytes);
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = std::min(text.size(), text.indexOf(QStringLiteral("##"), at + 4000) + 2);
        const qsizetype stop = end < at + 2 ? text.size() : end;
        QString slice = text.mid(at, stop - at);
        translator.Traduci(slice, pane);
        at = stop;
    }
    return out;
}

// The gateway and the display client live on a thread of their own, so that their work is not
// counted as the program's and they go on while the window's thread is busy. The client checks
// each line against the expected ones as it comes, and the thread samples the resident size.
class Outside : public QObject
{
public:
    FakeGateway *gateway = nullptr;
    QTcpSocket *client = nullptr;
    QByteArray buffer;
    QElapsedTimer clock;
    const Expected *expected = nullptr;
    qsizetype expectedAt = 0;
    std::atomic<qint64> lines{0};
    std::atomic<qint64> wrongLines{0};
    std::atomic<qint64> firstWrong{-1};
    std::atomic<qint64> lastLineNs{0};
    std::atomic<qint64> worstReplyNs{0};
    std::atomic<qint64> peakBytes{0};
    QTimer *sampler = nullptr;
    qint64 camSentNs = -1;
    bool asking = false;

    void make()
    {
        gateway = new FakeGateway(this);
        gateway->listen();
        sampler = new QTimer(this);
        sampler->setInterval(5);
        connect(sampler, &QTimer::timeout, this, [this] { peakBytes = std::max(peakBytes.load(), residentBytes()); });
    }

    void connectClient(quint16 port)
    {
        client = new QTcpSocket(this);
        connect(client, &QTcpSocket::readyRead, this, [this] { read(); });
        client->connectToHost(QHostAddress::LocalHost, port);
    }

    void askCam()
    {
        camSentNs = clock.nsecsElapsed();
        client->write(QByteArray("cam\0", 4));
    }

    void burst(const QByteArray &frames, const Expected &lines)
    {
        expected = &lines;
        expectedAt = 0;
        this->lines = 0;
        wrongLines = 0;
        firstWrong = -1;
        worstReplyNs = 0;
        peakBytes = residentBytes();
        sampler->start();
        clock.start();
        asking = true;
        gateway->pushEvent(QString::fromLatin1(frames));
        askCam();
    }

    void stop()
    {
        asking = false;
        sampler->stop();
    }

    void read()
    {
        buffer += client->readAll();
        qsizetype start = 0;
        for (qsizetype end; (end = buffer.indexOf('\0', start)) >= 0; start = end + 1) {
            const QByteArrayView m(buffer.constData() + start, end - start);
            if (m == "on?") {
                client->write(QByteArray("yep\0", 4));
            } else if (m.startsWith("cam")) {
                worstReplyNs = std::max<qint64>(worstReplyNs, clock.nsecsElapsed() - camSentNs);
                if (asking)
                    askCam();
            } else if (m != "ok") {
                check(m);
                ++lines;
                lastLineNs = clock.nsecsElapsed();
            }
        }
        buffer.remove(0, start);
    }

    void check(QByteArrayView line)
    {
        const QByteArray &all = expected->display;
        const qsizetype end = all.indexOf('\0', expectedAt);
        const bool same = end >= 0 && QByteArrayView(all.constData() + expectedAt, end - expectedAt) == line;
        if (!same) {
            if (firstWrong < 0)
                firstWrong = lines.load();
            ++wrongLines;
        }
        expectedAt = end >= 0 ? end + 1 : all.size();
    }
};

struct Figures
{
    double stallMs = 0;
    double replyMs = 0;
    double totalMs = 0;
    double cpuMs = 0;
    double checkMs = 0;
    double beforeMiB = 0;
    double peakMiB = 0;
    double afterMiB = 0;
    bool complete = false;
    QString linesChecked;
    bool linesRight = false;
};

QByteArray burstOf(const Row &row, int frames)
{
    QByteArray out;
    out.reserve(qsizetype(frames) * 24);
    for (int i = 0; i < frames; ++i)
        out += row.frame(i);
    // Ends with a line the display client is sent, so the client knows when all has been read.
    if (frames == 0 || !row.frame(frames - 1).startsWith("*1*"))
        out += "*1*1*11##";
    return out;
}

// Every line written into the monitor pane, and the lines it shows at the end: the last of
// the expected ones.
QString checkPane(const ConsolePane &pane, const PaneTap &tap, const Expected &expected, bool &right)
{
    const qint64 wanted = qint64(expected.paneLines.size());
    right = right && tap.wrongLines == 0 && tap.lines == wanted;
    if (tap.wrongLines)
        std::fprintf(stderr, "%lld pane lines wrong, the first at %lld: %s\n", qlonglong(tap.wrongLines),
                     qlonglong(tap.firstWrong), qPrintable(tap.firstWrongText));
    else if (tap.lines != wanted)
        std::fprintf(stderr, "%lld pane lines written, %lld expected\n", qlonglong(tap.lines), qlonglong(wanted));

    std::vector<size_t> shown;
    const QString text = pane.text();
    for (const QStringView line : QStringTokenizer(text, u"\r\n", Qt::SkipEmptyParts)) {
        const QStringView t = withoutTime(line);
        if (frameLine(t))
            shown.push_back(lineHash(t));
    }
    const size_t n = std::min(shown.size(), expected.paneLines.size());
    const bool endRight = n > 0 && std::equal(shown.end() - qsizetype(n), shown.end(), expected.paneLines.end() - qsizetype(n));
    right = right && endRight;
    if (!endRight)
        std::fprintf(stderr, "the pane does not end with the last %lld expected lines\n", qlonglong(n));
    return QStringLiteral("pane %1 of %2 lines written in order, the %3 it shows at the end %4")
        .arg(tap.lines - tap.wrongLines)
        .arg(wanted)
        .arg(n)
        .arg(endRight ? QStringLiteral("right") : QStringLiteral("WRONG"));
}

struct Burst
{
    QByteArray bytes;
    Expected expected;
};

Figures oneRun(QThread &thread, const Row &row, const QByteArray &bytes, const Expected &expected,
               const Burst &warmUp, const QString &folder)
{
    Figures f;
    Outside outside;
    outside.moveToThread(&thread);
    QMetaObject::invokeMethod(&outside, [&] { outside.make(); }, Qt::BlockingQueuedConnection);
    // However the run ends, what lives on the other thread is deleted there, and the rest comes back.
    const auto tidy = qScopeGuard([&] {
        QMetaObject::invokeMethod(&outside, [&] {
            delete outside.client;
            delete outside.gateway;
            delete outside.sampler;
            outside.moveToThread(qApp->thread());
        }, Qt::BlockingQueuedConnection);
    });

    SilentMessageBox boxes{SilentMessageBox::OnMessage::Print};
    QTemporaryDir settingsDir;
    Program::Seams seams = BenchHarness::seams(folder, settingsDir.path(), &boxes);
    seams.voices = [](const QString &) -> std::unique_ptr<SpeechEngine> { return std::make_unique<SlowVoice>(); };
    {
        Program program(seams);
        ProgramSettings &s = program.settings();
        s.save(SettingKeys::ServerIP, QStringLiteral("127.0.0.1"));
        s.save(SettingKeys::ServerPORT, QString::number(outside.gateway->port()));
        s.save(SettingKeys::Monitor, QStringLiteral("1"));
        s.save(SettingKeys::Agent, row.character ? QStringLiteral("Civetta") : QStringLiteral("0"));
        s.save(SettingKeys::WsChum, QStringLiteral("1"));
        const QString on = row.notices ? QStringLiteral("1") : QStringLiteral("0");
        s.save(SettingKeys::OptionSection, SettingKeys::whoKey(0), on);
        s.save(SettingKeys::OptionSection, SettingKeys::whoAKey(0), row.character ? on : QStringLiteral("0"));
        program.start();
        const auto monitorOpen = [&] {
            int open = 0;
            QMetaObject::invokeMethod(&outside, [&] { open = outside.gateway->openSessions(FakeGateway::Kind::Monitor); },
                                      Qt::BlockingQueuedConnection);
            return open == 1;
        };
        RemoteAccess &remote = program.services().remote;
        if (!waitFor(monitorOpen, 10000) || !waitFor([&] { return remote.chum().isListening(); }, 5000)) {
            std::fprintf(stderr, "the monitor session or the display listener did not open\n");
            return f;
        }
        if (row.character && !program.services().character.AgentCaricato()) {
            std::fprintf(stderr, "the character did not load\n");
            return f;
        }
        PaneTap tap(program.window().Tlog());
        const quint16 chumPort = remote.chum().serverPort();
        QMetaObject::invokeMethod(&outside, [&] { outside.connectClient(chumPort); }, Qt::BlockingQueuedConnection);
        if (!waitFor([&] { return remote.chum().ClienteConnesso(); }, 5000)) {
            std::fprintf(stderr, "the display client did not connect\n");
            return f;
        }
        row.open(program);
        // A short burst first, so that what the program makes once (the notice, the character's
        // pictures, caches) is there before "before": the figures are what the burst adds.
        QMetaObject::invokeMethod(&outside, [&] { outside.burst(warmUp.bytes, warmUp.expected); },
                                  Qt::BlockingQueuedConnection);
        const qint64 warmLines = warmUp.expected.displayLines;
        const bool warm = waitFor([&] { return outside.lines.load() >= warmLines; }, 60000);
        QMetaObject::invokeMethod(&outside, [&] { outside.stop(); }, Qt::BlockingQueuedConnection);
        if (!warm) {
            std::fprintf(stderr, "the warm-up burst did not reach the client\n");
            return f;
        }
        settle(AfterBurstMs);
        const qint64 before = trimmedResidentBytes();

        BenchHarness::StallWatch stalls;
        tap.start(expected);
        const qint64 cpuBefore = threadCpuNs();
        QMetaObject::invokeMethod(&outside, [&] { outside.burst(bytes, expected); }, Qt::BlockingQueuedConnection);
        const qint64 frames = expected.displayLines;
        f.complete = waitFor([&] { return outside.lines.load() >= frames; }, int(std::max<qint64>(120000, frames * 2)));
        f.cpuMs = double(threadCpuNs() - cpuBefore) / 1e6;
        stalls.stop();
        QMetaObject::invokeMethod(&outside, [&] { outside.stop(); }, Qt::BlockingQueuedConnection);
        f.stallMs = stalls.longestMs();
        f.replyMs = double(outside.worstReplyNs.load()) / 1e6;
        f.totalMs = double(outside.lastLineNs.load()) / 1e6;
        settle(AfterBurstMs);
        tap.stop();
        f.checkMs = double(tap.checkNs) / 1e6;
        f.beforeMiB = double(before) / MiB;
        f.peakMiB = double(outside.peakBytes.load() - before) / MiB;
        f.afterMiB = double(trimmedResidentBytes() - before) / MiB;
        f.linesRight = f.complete && outside.wrongLines.load() == 0;
        f.linesChecked = QStringLiteral("client %1 of %2 lines in order").arg(outside.lines.load() - outside.wrongLines.load()).arg(frames);
        if (outside.wrongLines.load())
            std::fprintf(stderr, "%lld client lines wrong, the first at %lld\n", qlonglong(outside.wrongLines.load()),
                         qlonglong(outside.firstWrong.load()));
        f.linesChecked += QStringLiteral(", ") + checkPane(program.window().Tlog(), tap, expected, f.linesRight);
        if (!f.complete)
            std::fprintf(stderr, "only %lld of %lld lines reached the client\n", qlonglong(outside.lines.load()),
                         qlonglong(frames));
        program.state().InChiusura = true;
    }
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int frames = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    QStringList chosen;
    for (int a = 3; a < argc; ++a)
        chosen << QString::fromLocal8Bit(argv[a]);
    if (frames <= 0 || runs <= 0) {
        std::fprintf(stderr, "bench_burst [frames] [runs] [row...]\n");
        return 2;
    }

    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("characters/Civetta"));
    for (const char *name : {"italian.lng", "english.lng", "conf.xml", "characters/Civetta.chr"})
        copyShipped(QLatin1String(name), folder.path());
    const QDir pictures(QStringLiteral(OMBRIX_SOURCE_DIR "/data/characters/Civetta"));
    for (const QString &f : pictures.entryList(QDir::Files))
        copyShipped(QStringLiteral("characters/Civetta/") + f, folder.path());

    QThread thread;
    thread.start();
    std::printf("bursts of %d frames on the monitor session, display client connected, %d runs\n", frames, runs);
    bool allRight = true;
    bool complete = true;
    for (const Row &row : rows()) {
        if (!complete)
            break;
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(row.name)))
            continue;
        const QString command = QStringLiteral("bench_burst %1 %2 %3").arg(frames).arg(runs).arg(QLatin1String(row.name));
        const QByteArray bytes = burstOf(row, frames);
        const Expected expected = expectedOf(folder.path(), bytes);
        Burst warmUp;
        warmUp.bytes = burstOf(row, std::clamp(frames / 100, 500, 5000));
        warmUp.expected = expectedOf(folder.path(), warmUp.bytes);
        std::vector<double> stall, reply, total, perFrame, cpu, check, before, peak, after;
        QString checked;
        bool rowRight = true;
        for (int r = 0; r < runs && complete; ++r) {
            const Figures f = oneRun(thread, row, bytes, expected, warmUp, folder.path());
            complete = f.complete;
            rowRight = rowRight && f.linesRight;
            checked = f.linesChecked;
            stall.push_back(f.stallMs);
            reply.push_back(f.replyMs);
            total.push_back(f.totalMs);
            perFrame.push_back(f.totalMs * 1000.0 / frames);
            cpu.push_back(f.cpuMs * 1000.0 / frames);
            check.push_back(f.checkMs);
            before.push_back(f.beforeMiB);
            peak.push_back(f.peakMiB);
            after.push_back(f.afterMiB);
        }
        if (!complete)
            break;
        std::printf("%s (%s):\n", row.name, row.what);
        report("longest event-loop stall", stall, "ms", command);
        report("display client \"cam\" reply", reply, "ms", command);
        report("burst until the client has all", total, "ms", command);
        report("per frame, end to end", perFrame, "us", command);
        report("window's thread CPU per frame", cpu, "us", command);
        report("resident before the burst", before, "MiB", command);
        report("peak above before", peak, "MiB", command);
        report("after the burst above before", after, "MiB", command);
        report("checking the pane's lines, in total", check, "ms", command);
        std::printf("  harness: burst text %.1f MiB and expected lines %.1f MiB kept throughout; the gateway's\n"
                    "  copy of the burst on its way out (about %.1f MiB) is inside the peak\n",
                    double(bytes.size()) / MiB,
                    double(expected.display.size() + qsizetype(expected.paneLines.size() * sizeof(size_t))) / MiB,
                    3.0 * double(bytes.size()) / MiB);
        std::printf("  lines checked, last run: %s%s\n", qPrintable(checked), rowRight ? "" : "  -- WRONG in a run");
        allRight = allRight && rowRight;
        std::fflush(stdout);
    }
    thread.quit();
    thread.wait();
    return complete && allRight ? 0 : 1;
}
