#pragma once

#include "engine/ports/CharacterService.h"
#include "shell/character/CharacterWindow.h"
#include "shell/character/SpeechEngine.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>

struct ShellOptions;

// The speaking character: one of our character files on the desktop, its sentences spoken
// by a speech engine one after the other. It also looks after itself as the main window
// would: hides when its last sentence ends if the user wants it hidden ("hlet" 1), and is
// released 2.5 s later when it is no longer wanted.
class SpeakingCharacter : public QObject, public CharacterService
{
    Q_OBJECT

public:
    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>(const QString &language)>;
    // Sentences waiting behind the one being spoken. A sentence takes a few seconds to say, so
    // this is some ten seconds of speech: a listener follows that much, not the backlog of a
    // burst, which the log and the notices show whole. The newest sentences are the ones kept.
    static constexpr int MaxWaiting = 4;

    // Without a factory the desktop's text-to-speech is used.
    explicit SpeakingCharacter(EngineFactory engines = {}, QObject *parent = nullptr);
    ~SpeakingCharacter() override;

    // Where the character files are (DirWindows) and the live "hlet"; the language picks the voice.
    void attach(const ShellOptions &options, const QString &language);
    // What the character keeps clear of besides the notice's corner (the probe stack of the
    // installation's zones, where the notice shows): read at each load.
    void setKeepClear(std::function<QList<QRect>()> rects) { m_keepClear = std::move(rects); }
    // Loads the named character and puts it at the lower right of the screen, 30 pixels above
    // the bottom and clear of the notice's corner and of what it keeps clear, not yet shown.
    // False, with nothing loaded, on any failure.
    bool load(const QString &name);
    // The character's place, in the lower right corner of the screen's work area: at the right
    // edge, standing on the notice's corner (and 30 pixels above the screen's bottom at the
    // lowest) or on what else is kept clear there (the probe stack); just left of them where
    // the right edge has no room; the plain corner when nowhere is clear.
    static QPoint cornerPlace(QSize size, const QRect &screen, const QRect &workArea, const QRect &notice,
                              const QList<QRect> &keepClear);
    // Stops and drops the character and its voice.
    void release();
    bool isLoaded() const { return m_window != nullptr; }
    // The user no longer wants a character: it goes once its last sentence is over.
    void setAgentCaricato(bool on) { m_agentCaricato = on; }
    CharacterWindow *window() const { return m_window.data(); }
    bool isShown() const { return m_shown; }
    int UltimaRichiesta() const { return m_ultimaRichiesta; }
    const QTimer &Tagoff() const { return m_tagoff; }

    // CharacterService
    bool AgentCaricato() const override { return m_agentCaricato && isLoaded(); }
    void Show() override;
    void Play(const QString &animation) override;
    int Speak(const QString &text) override;

    // Plays the hide animation and leaves the screen; queued sentences are still spoken.
    void Hide();
    // Drops every pending request, the one under way included; none of them completes.
    void Stop();
    // Position and size on the screen, in pixels.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void Move(int left, int top);
    void Move(QPoint at);
    void SetSoundEffectsOn(bool on) { m_sound = on; }
    bool soundEffectsOn() const { return m_sound; }
    // Called with the id that Speak gave once that sentence has been spoken.
    using RequestCompleteHandler = std::function<void(int request)>;
    void setRequestCompleteHandler(RequestCompleteHandler handler) { m_onComplete = std::move(handler); }

    // Where the character says it left sentences unspoken: a line of the monitor log.
    void setLog(std::function<void(const QString &text)> log) { m_log = std::move(log); }
    int waiting() const { return int(m_queue.size()); }

    void Agent1_RequestComplete(int request);
    void Tagoff_Timer();

private:
    struct Request
    {
        int id;
        QString text;
    };
    CharacterWindow &loaded() const;
    void startNext();
    void sentenceSpoken();
    void animationEnded(const QString &name);
    void rest();

    EngineFactory m_engines;
    std::function<QList<QRect>()> m_keepClear;
    const ShellOptions *m_options = nullptr;
    QString m_language;
    QPointer<CharacterWindow> m_window;
    std::unique_ptr<SpeechEngine> m_voice;
    QList<Request> m_queue;
    // Sentences dropped from the queue since the last one was started.
    int m_dropped = 0;
    std::function<void(const QString &text)> m_log;
    int m_speaking = 0; // id of the sentence under way, 0 when silent
    int m_lastId = 0;
    int m_ultimaRichiesta = 0;
    bool m_agentCaricato = false;
    bool m_shown = false;
    // The sound-effects switch that the start-up and the options set ("agsound"): part of the
    // character's interface, kept though this character has no sound effects to play.
    bool m_sound = false;
    QTimer m_tagoff;
    // A sentence stays readable in the balloon for a while even when the voice is quicker
    // (or there is no sound at all).
    QElapsedTimer m_sentenceClock;
    QTimer m_balloonLinger;
    RequestCompleteHandler m_onComplete;
};
