/*
 * Drives a speaking character made of an animated window and a speech engine, loaded by name from
 * the options' folder once attach has given the options and the language. Speak queues requests
 * under rising ids, drops the oldest beyond a bound, and starts the next sentence each time the
 * voice reports one finished. Each completion is passed on by id. When the option OpzHlet is 1 and
 * the request was the last one asked, the character is hidden, and it is released after 2.5 s when
 * m_agentCaricato is unset. Animations chain through animationEnded. Show, Hide, Play, Speak and
 * the geometry calls throw OutputError 91 when no window is loaded.
 */
#include "shell/character/SpeakingCharacter.h"

#include "shell/character/CharacterFile.h"
#include "shell/character/CharacterWindow.h"
#include "engine/protocol/NumberConversions.h"
#include "engine/translator/OutputError.h"
#include "shell/character/QtSpeechEngine.h"
#include "shell/main/ShellOptions.h"
#include "shell/notice/NoticeCorner.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Delay before Tagoff releases a hidden character whose m_agentCaricato is unset.
constexpr int ReleaseDelayMs = 2500;
// Pixels kept between the character's bottom and the screen's bottom in cornerPlace.
constexpr int AboveBottom = 30;
// 1.5 s plus 50 ms a character: about the time to read the balloon.
qint64 readingTimeMs(const QString &text) { return 1500 + 50 * qint64(text.size()); }

[[noreturn]] void notLoaded() { throw OutputError(91, QStringLiteral("no character is loaded")); }

} // namespace

SpeakingCharacter::SpeakingCharacter(EngineFactory engines, QObject *parent)
    : QObject(parent), m_engines(std::move(engines))
{
    // With no factory given, voices come from QtSpeechEngine for the attached language.
    if (!m_engines)
        m_engines = [](const QString &language) -> std::unique_ptr<SpeechEngine> {
            return QtSpeechEngine::create(language);
        };
    m_tagoff.setObjectName(QStringLiteral("Tagoff"));
    m_tagoff.setSingleShot(true);
    connect(&m_tagoff, &QTimer::timeout, this, &SpeakingCharacter::Tagoff_Timer);
    m_balloonLinger.setSingleShot(true);
    // Clears the balloon once its reading time has passed, unless another sentence is being spoken
    // by then.
    connect(&m_balloonLinger, &QTimer::timeout, this, [this] {
        if (m_window && !m_speaking)
            m_window->setBalloon(QString());
    });
}

SpeakingCharacter::~SpeakingCharacter() { release(); }

// Only a pointer to the options is kept, so they must outlive their use here; load fails until
// attach has run.
void SpeakingCharacter::attach(const ShellOptions &options, const QString &language)
{
    m_options = &options;
    m_language = language;
}

bool SpeakingCharacter::load(const QString &name)
{
    // A character loaded before is released first, so a failed load leaves none loaded.
    release();
    if (!m_options)
        return false;
    std::optional<CharacterFile> file = CharacterFile::load(m_options->DirWindows, name);
    if (!file)
        return false;
    // Each load makes a new voice for the language; without one the load fails.
    m_voice = m_engines(m_language);
    if (!m_voice)
        return false;
    connect(m_voice.get(), &SpeechEngine::finished, this, &SpeakingCharacter::sentenceSpoken);
    m_window = new CharacterWindow(std::move(*file));
    connect(m_window, &CharacterWindow::animationEnded, this, &SpeakingCharacter::animationEnded);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        Move(cornerPlace(m_window->size(), screen->geometry(), screen->availableGeometry(), NoticeCorner::defaultRect(),
                         m_keepClear ? m_keepClear() : QList<QRect>{}));
    }
    m_agentCaricato = true;
    return true;
}

// Tries x from right to left and y from bottom to top, taking the first place inside the work area
// that overlaps no kept-clear rect; otherwise it falls back to the bottom-right corner even if
// that overlaps.
QPoint SpeakingCharacter::cornerPlace(QSize size, const QRect &screen, const QRect &workArea, const QRect &notice,
                                      const QList<QRect> &keepClear)
{
    const int w = size.width();
    const int h = size.height();
    const int right = std::min(screen.x() + screen.width(), workArea.x() + workArea.width());
    // Standing on the notice's corner, and never lower than 30 pixels above the screen's bottom.
    const int bottom = std::min({screen.y() + screen.height() - AboveBottom, workArea.y() + workArea.height(),
                                 notice.isEmpty() ? INT_MAX : notice.y()});
    QList<QRect> clear = keepClear;
    if (!notice.isEmpty())
        clear << notice;
    // At the right edge, on that line or just above what is kept clear (the probes); where the
    // right edge has no room, just left of it.
    QList<int> xs{right - w};
    QList<int> ys{bottom - h};
    for (const QRect &r : std::as_const(clear)) {
        xs << r.x() - w;
        // A rect whose top is at or below the bottom line adds no row: the default row already
        // ends above it.
        if (r.y() < bottom)
            ys << r.y() - h;
    }
    // Example: right 1920, size 100x150, notice at (1620,900,300,140) gives bottom 900, xs
    // {1820,1520} and ys {750}; (1820,750) ends at row 899, clears the notice and is returned.
    std::sort(xs.begin(), xs.end(), std::greater<>());
    std::sort(ys.begin(), ys.end(), std::greater<>());
    for (const int x : std::as_const(xs)) {
        if (x < workArea.x() || x > right - w)
            continue;
        for (const int y : std::as_const(ys)) {
            if (y < workArea.y() || y > bottom - h)
                continue;
            const QRect place(x, y, w, h);
            if (std::none_of(clear.cbegin(), clear.cend(), [&](const QRect &r) { return r.intersects(place); }))
                return place.topLeft();
        }
    }
    return {right - w, bottom - h};
}

void SpeakingCharacter::release()
{
    m_tagoff.stop();
    m_balloonLinger.stop();
    if (m_voice) {
        // A sentence that ends after the release reaches nobody.
        m_voice->disconnect(this);
        m_voice->stop();
    }
    m_queue.clear();
    m_dropped = 0;
    m_speaking = 0;
    m_voice.reset();
    delete m_window.data();
    m_shown = false;
    m_agentCaricato = false;
}

// Every character operation goes through here, so with no window it throws OutputError 91.
CharacterWindow &SpeakingCharacter::loaded() const
{
    if (!m_window)
        notLoaded();
    return *m_window;
}

void SpeakingCharacter::Show()
{
    CharacterWindow &w = loaded();
    // A repeated Show neither shows the window again nor replays the animation until Hide has run.
    if (m_shown)
        return;
    m_shown = true;
    w.show();
    w.play(QStringLiteral("Show"));
}

void SpeakingCharacter::Play(const QString &animation)
{
    if (!loaded().play(animation))
        throw OutputError(91, QStringLiteral("the character has no animation ") + animation);
}

int SpeakingCharacter::Speak(const QString &text)
{
    // Called only so that it throws when nothing is loaded.
    loaded();
    // Ids rise by one per call. The last one is kept so that only its completion can hide the
    // character.
    const int id = ++m_lastId;
    m_ultimaRichiesta = id;
    m_queue.append({id, text});
    // The oldest give way; a dropped request never completes, as with Stop.
    while (m_queue.size() > MaxWaiting) {
        m_queue.removeFirst();
        ++m_dropped;
    }
    // When a sentence is under way, sentenceSpoken takes the next one in turn.
    if (!m_speaking)
        startNext();
    return id;
}

// Callers make sure the queue holds a request and that a window and a voice exist; takeFirst needs
// a non-empty queue.
void SpeakingCharacter::startNext()
{
    // Told once the voice goes on, not for every sentence of a burst.
    if (m_dropped > 0 && m_log)
        m_log(m_dropped == 1 ? QStringLiteral("character: 1 older sentence not spoken, to keep up with the bus")
                             : QStringLiteral("character: %1 older sentences not spoken, to keep up with the bus")
                                   .arg(m_dropped));
    m_dropped = 0;
    const Request r = m_queue.takeFirst();
    m_speaking = r.id;
    m_balloonLinger.stop();
    // Timing the speech lets the balloon linger afterwards only for the reading time left. For 40
    // characters reading takes 3500 ms, so a sentence spoken in 2800 ms lingers 700 ms, and one
    // spoken in 4000 ms lingers 0.
    m_sentenceClock.start();
    m_window->setBalloon(r.text);
    // The "Read" pose plays out before the talking one takes over.
    if (m_window->animation() != QLatin1String("Read") && m_window->hasAnimation(QStringLiteral("Speak")))
        m_window->play(QStringLiteral("Speak"));
    m_voice->say(r.text);
}

void SpeakingCharacter::sentenceSpoken()
{
    // Zero means nothing was being spoken, so a finished signal after Stop completes no request.
    const int done = m_speaking;
    m_speaking = 0;
    if (!m_window || !done)
        return;
    if (!m_queue.isEmpty()) {
        startNext();
    } else {
        m_balloonLinger.start(int(qMax<qint64>(0, readingTimeMs(m_window->balloon()) - m_sentenceClock.elapsed())));
        rest();
    }
    // Completion is reported after the next sentence has started.
    if (m_onComplete)
        m_onComplete(done);
    Agent1_RequestComplete(done);
}

void SpeakingCharacter::rest()
{
    const QString now = m_window->animation();
    if (now == QLatin1String("Hide") || now == QLatin1String("Show") || now == QLatin1String("Read"))
        return; // each goes on to the resting pose when it ends
    m_window->play(QStringLiteral("Idle"));
}

void SpeakingCharacter::animationEnded(const QString &name)
{
    // A Hide that ends hides the window and sets the resting pose for the next Show. Any other
    // ending loops Speak while a sentence is spoken and the character has that animation,
    // otherwise Idle.
    if (name == QLatin1String("Hide")) {
        m_window->hide();
        m_window->play(QStringLiteral("Idle"));
        return;
    }
    const bool talking = m_speaking && m_window->hasAnimation(QStringLiteral("Speak"));
    m_window->play(talking ? QStringLiteral("Speak") : QStringLiteral("Idle"));
}

void SpeakingCharacter::Hide()
{
    CharacterWindow &w = loaded();
    if (!m_shown)
        return;
    m_shown = false;
    w.play(QStringLiteral("Hide"));
}

// Unlike release, this keeps the character loaded and shown. Requests cleared here never complete.
void SpeakingCharacter::Stop()
{
    if (!m_window)
        return;
    m_queue.clear();
    m_dropped = 0;
    m_speaking = 0;
    if (m_voice)
        m_voice->stop();
    m_balloonLinger.stop();
    m_window->setBalloon(QString());
}

int SpeakingCharacter::Left() const { return loaded().x(); }
int SpeakingCharacter::Top() const { return loaded().y(); }
int SpeakingCharacter::Width() const { return loaded().width(); }
int SpeakingCharacter::Height() const { return loaded().height(); }
void SpeakingCharacter::Move(int left, int top) { loaded().move(left, top); }
void SpeakingCharacter::Move(QPoint at) { Move(at.x(), at.y()); }

void SpeakingCharacter::Agent1_RequestComplete(int request)
{
    // A character already released has nothing left to hide.
    if (!m_window || !m_options)
        return;
    // Hides only when OpzHlet reads as exactly 1 and the request is the last one asked, so earlier
    // completions in a burst leave the character shown.
    const auto hlet = NumberConversions::tryValue(m_options->OpzHlet);
    if (!(hlet && *hlet == 1.0) || request != m_ultimaRichiesta)
        return;
    Hide();
    // The release is scheduled only when m_agentCaricato is unset.
    if (!m_agentCaricato)
        m_tagoff.start(ReleaseDelayMs);
}

void SpeakingCharacter::Tagoff_Timer()
{
    m_tagoff.stop();
    release();
}
