/*
 * Exercises the speaking character end to end with a scripted voice. The Character helper builds a
 * SpeakingCharacter on the shipped characters folder, gives it a FakeVoices factory and records
 * each completed request id. Each test loads the character, drives Show, Speak, Stop, release or a
 * FrameTranslator burst, then finishes sentences by hand through the fake voice. Placement is
 * checked two ways: through the static cornerPlace calculation on made-up screens, and through a
 * real load on the primary screen. Both are measured against the notice corner and a stack of
 * probe windows.
 */
#include "shell/character/CharacterFile.h"
#include "shell/character/CharacterWindow.h"
#include "engine/model/EngineState.h"
#include "support/FakeSpeechEngine.h"
#include "support/FakeVoices.h"
#include "engine/translator/FrameTranslator.h"
#include "support/LinkRecorders.h"
#include "engine/translator/OutputError.h"
#include "shell/character/QtSpeechEngine.h"
#include "support/RecordingDisplayClient.h"
#include "support/RecordingLogPane.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingNotice.h"
#include "support/RecordingWindowRegistry.h"
#include "shell/main/ShellOptions.h"
#include "shell/character/SpeakingCharacter.h"
#include "support/TestFolder.h"
#include "support/TranslatorFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include "shell/notice/NoticeCorner.h"

#include <QtTest>

namespace {

// The shipped character with a fake voice, "hlet" as given.
struct Character
{
    // hlet defaults to "0", so unless a test passes "1" the character stays on screen after its
    // last sentence, as hidesOnlyAfterLastSentence checks.
    explicit Character(const QString &hlet = QStringLiteral("0"))
    {
        // Points at the characters folder shipped with the program, so load() can find Civetta;
        // loadFails replaces this path with a folder it writes itself.
        options.DirWindows = TestFolder::shippedDataPath(QStringLiteral("characters"));
        options.OpzHlet = hlet;
        // The language given here is what the voice factory receives:
        // shippedCharacterLoadsAtLowerRight expects FakeVoices to have recorded exactly "italian".
        character.attach(options, QStringLiteral("italian"));
        // Each request id the character reports as complete is appended in order; tests compare
        // this list with the ids Speak returned, and an empty list shows that no completion got
        // through.
        character.setRequestCompleteHandler([this](int id) { completed << id; });
    }
    bool load() { return character.load(QStringLiteral("Civetta")); }
    // The most recent voice made by the factory; after release it is null
    // (completionAfterReleaseDoesNothing), so dereference it only while a voice exists.
    FakeSpeechEngine &voice() { return *voices.last; }
    // The hide animation has run to its end and the window has left the screen.
    bool goneFromScreen() const { return !character.window()->isVisible(); }

    ShellOptions options;
    FakeVoices voices;
    // Members are built in declaration order, so voices already exists when character takes its
    // factory here.
    SpeakingCharacter character{voices.factory()};
    QList<int> completed;
};

// Wraps an animations fragment into a minimal manifest for a 40 x 50 character whose frame
// pictures live in a pics folder. The fragment must be the comma-separated body of the animations
// object, without its braces.
QByteArray manifest(const char *animations)
{
    return QByteArray(R"({"size": [40, 50], "pictures": "pics", "animations": {)") + animations + "}}";
}

} // namespace

class TestCharacter : public QObject
{
    Q_OBJECT

private slots:
    void shippedCharacterLoadsAtLowerRight();
    void clearOfTheProbesAndTheNotice_data();
    void clearOfTheProbesAndTheNotice();
    void loadsClearOfWhatItIsGiven();
    void loadFails_data();
    void loadFails();
    void hidesOnlyAfterLastSentence_data();
    void hidesOnlyAfterLastSentence();
    void translatorBurstPlaysReadOnce();
    void releasedTwoAndAHalfSecondsAfterLastSentence();
    void completionAfterReleaseDoesNothing();
    void stopDropsEveryRequest();
    void backlogKeepsTheNewest_data();
    void backlogKeepsTheNewest();
    void desktopVoiceNeverHoldsTheQueue();
};

// Loads the real shipped character on the primary screen and checks that it sits in the lower
// right corner, hidden until shown, and that showing it plays Show before settling on Idle.
void TestCharacter::shippedCharacterLoadsAtLowerRight()
{
    Character c;
    QVERIFY(c.load());
    QVERIFY(c.character.AgentCaricato());
    QCOMPARE(c.voices.languages, QStringList{QStringLiteral("italian")});
    QCOMPARE(CharacterFile::names(c.options.DirWindows), QStringList{QStringLiteral("Civetta")});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(c.character.Left() + c.character.Width(), screen.right() + 1);
    // Above the notice's place in that corner (itself above the task bar), so neither hides
    // the other.
    const QRect notice = NoticeCorner::defaultRect();
    // The bottom is the higher of two limits: 30 px above the screen's bottom, and the notice's
    // top. On an 800-px screen with the notice top at 710, min(770, 710) puts the bottom at 710.
    QCOMPARE(c.character.Top() + c.character.Height(), std::min(screen.bottom() + 1 - 30, notice.top()));
    QVERIFY(!c.character.window()->geometry().intersects(notice));
    // Loaded is not shown: start-up decides by "hlet".
    QVERIFY(!c.character.window()->isVisible());
    // Loading does not show the window; only Show does, which is why start-up can decide from hlet
    // whether the character appears.
    c.character.Show();
    QVERIFY(c.character.window()->isVisible());
    // The window appears without activating and never accepts focus, so a character popping up
    // does not take keystrokes from the window the user is typing in.
    QVERIFY(c.character.window()->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(c.character.window()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QCOMPARE(c.character.window()->animation(), QStringLiteral("Show"));
    // Show plays its own animation first; QTRY waits for the window to move on to Idle by itself.
    QTRY_COMPARE(c.character.window()->animation(), QStringLiteral("Idle"));
}

// Each row gives a screen size, a task bar height at the bottom and a number of 36-px probe zones
// stacked on the notice. The expected point is the top-left corner cornerPlace must pick for a 240
// x 254 character.
void TestCharacter::clearOfTheProbesAndTheNotice_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("taskbar");
    QTest::addColumn<int>("zones");  // probe windows of 130 x 36 stacked on the notice's corner
    // Worked for the first row: the work area ends at 800 - 28 = 772, the notice top is 772 - 62 =
    // 710, the character top is 710 - 254 = 456, and its left is 1280 - 240 = 1040. Two zones
    // raise the stack top by 72 to 638, so the top becomes 638 - 254 = 384.
    QTest::addColumn<QPoint>("expected");
    // The shipped character is 240 x 254; the notice's corner is 360 x 62 with the slide's row.
    QTest::newRow("no probes: at the right edge, on the notice") << QSize(1280, 800) << 28 << 0 << QPoint(1040, 456);
    QTest::newRow("two zones: on them") << QSize(1280, 800) << 28 << 2 << QPoint(1040, 384);
    // At 1024 x 768: the work area ends at 740 and the notice top is 678. The stack top is 678 -
    // 72 = 606, so the character top is 606 - 254 = 352 and its left is 1024 - 240 = 784.
    QTest::newRow("two zones at 1024 x 768") << QSize(1024, 768) << 28 << 2 << QPoint(784, 352);
    // Without a task bar the notice top is 800 - 62 = 738 while the 30-px floor would allow 770;
    // the higher limit wins, so the top is 738 - 254 = 484.
    QTest::newRow("no task bar: 30 px above the bottom at the lowest")
        << QSize(1280, 800) << 0 << 0 << QPoint(1040, 484);
    // Here the notice fills the whole 360-px width. The stack top is 640 - 28 - 62 - 72 = 478,
    // giving a top of 478 - 254 = 224 and a left of 360 - 240 = 120.
    QTest::newRow("as wide as the notice") << QSize(360, 640) << 28 << 2 << QPoint(120, 224);
    // No room above twelve zones: beside them, on the notice.
    QTest::newRow("twelve zones at 1024 x 768") << QSize(1024, 768) << 28 << 12 << QPoint(654, 424);
}

void TestCharacter::clearOfTheProbesAndTheNotice()
{
    QFETCH(QSize, screen);
    QFETCH(int, taskbar);
    QFETCH(int, zones);
    QFETCH(QPoint, expected);
    // The screen starts at the origin and the task bar is taken off its bottom only; that
    // rectangle is the work area the result must stay inside.
    const QRect geometry(QPoint(0, 0), screen);
    const QRect workArea = geometry.adjusted(0, 0, 0, -taskbar);
    const QRect notice = NoticeCorner::defaultRect(geometry, taskbar);
    QList<QRect> probes;
    // The probe stack is 130 px wide at the right edge and grows upward from the notice's top by
    // 36 px per zone, the shape the program gives its probe windows.
    if (zones > 0)
        probes << QRect(screen.width() - 130, notice.y() - zones * 36, 130, zones * 36);
    const QSize size(240, 254);
    // For twelve zones the 432-px stack tops out at 246, which leaves no 254 px above it. The
    // character then goes left of the stack at 1024 - 130 - 240 = 654, with its bottom on the
    // notice top at 678, so its top is 424.
    const QRect place(SpeakingCharacter::cornerPlace(size, geometry, workArea, notice, probes), size);
    QCOMPARE(place.topLeft(), expected);
    // Besides the exact point, the place must lie inside the work area and overlap neither the
    // notice nor any stack. QRect::intersects reports no overlap for rectangles that only meet at
    // an edge, so a bottom resting on the notice's top passes.
    QVERIFY(workArea.contains(place));
    QVERIFY(!place.intersects(notice));
    for (const QRect &stack : probes)
        QVERIFY(!place.intersects(stack));
}

// Loaded with the probe stack of two zones to keep clear (as the program gives it), the
// character covers neither the probes nor the notice.
void TestCharacter::loadsClearOfWhatItIsGiven()
{
    Character c;
    const QRect notice = NoticeCorner::defaultRect();
    // Built the way the program builds the stack for two zones: 130 x 72, right-aligned with the
    // notice and resting on its top.
    const QRect probes(notice.x() + notice.width() - 130, notice.y() - 72, 130, 72);
    // The geometry is read right after load(), so the keep-clear list must be set before loading.
    // The lambda captures the rectangle by value.
    c.character.setKeepClear([probes] { return QList<QRect>{probes}; });
    QVERIFY(c.load());
    const QRect owl = c.character.window()->geometry();
    QVERIFY(!owl.intersects(probes));
    QVERIFY(!owl.intersects(notice));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(owl));
}

// Each row must make load() fail for one reason only. The default manifest is complete, with Idle,
// Show, Hide and Read all drawn from a picture that exists.
void TestCharacter::loadFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<bool>("voice");
    const QByteArray complete = manifest(R"("Idle": {"frames": ["a.svg"]}, "Show": {"frames": ["a.svg"]},
                                            "Hide": {"frames": ["a.svg"]}, "Read": {"frames": ["a.svg"]})");
    QTest::newRow("empty setting") << QString() << complete << true;
    QTest::newRow("no such file") << QStringLiteral("Nobody") << complete << true;
    // Test.chr is also written one level above chars, so "../Test" names a real manifest; the row
    // can only fail because the name leaves the characters folder.
    QTest::newRow("name leaves the folder") << QStringLiteral("../Test") << complete << true;
    // With available false the fake factory offers no voice, while the manifest itself would load.
    QTest::newRow("no voice on this desktop") << QStringLiteral("Test") << complete << false;
    QTest::newRow("not a manifest") << QStringLiteral("Test") << QByteArray("[1, 2") << true;
    // Read is required: the same manifest minus that one animation must be refused.
    QTest::newRow("without Read") << QStringLiteral("Test")
                                  << manifest(R"("Idle": {"frames": ["a.svg"]}, "Show": {"frames": ["a.svg"]},
                                                 "Hide": {"frames": ["a.svg"]})")
                                  << true;
    // Show refers to gone.svg, which is not in pics; one missing frame picture is enough to refuse
    // the whole character.
    QTest::newRow("frame picture missing")
        << QStringLiteral("Test")
        << manifest(R"("Idle": {"frames": ["a.svg"]}, "Show": {"frames": ["gone.svg"]},
                       "Hide": {"frames": ["a.svg"]}, "Read": {"frames": ["a.svg"]})")
        << true;
}

void TestCharacter::loadFails()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, manifest);
    QFETCH(bool, voice);
    // A temporary folder gets chars/pics/a.svg, a 4 x 4 SVG, plus the row's manifest both as
    // chars/Test.chr and as Test.chr beside chars.
    TestFolder dir;
    QDir(dir.path()).mkpath(QStringLiteral("chars/pics"));
    dir.write(QStringLiteral("chars/pics/a.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
    dir.write(QStringLiteral("chars/Test.chr"), manifest);
    dir.write(QStringLiteral("Test.chr"), manifest);
    Character c;
    c.options.DirWindows = dir.filePath(QStringLiteral("chars"));
    c.voices.available = voice;

    // After a failed load the character is neither loaded nor AgentCaricato, and Speak throws
    // OutputError instead of queueing the sentence.
    QVERIFY(!c.character.load(name));
    QVERIFY(!c.character.isLoaded());
    QVERIFY(!c.character.AgentCaricato());
    QVERIFY_THROWS_EXCEPTION(OutputError, c.character.Speak(QStringLiteral("luce accesa")));
}

void TestCharacter::hidesOnlyAfterLastSentence_data()
{
    QTest::addColumn<QString>("hlet");
    QTest::addColumn<bool>("hides");
    QTest::newRow("hlet 1") << QStringLiteral("1") << true;
    QTest::newRow("hlet 0") << QStringLiteral("0") << false;
    QTest::newRow("hlet empty") << QString() << false;
}

// Two requests queued back to back get distinct ids, and UltimaRichiesta follows the newer one.
// Only the sentence under way reaches the voice; finishing it completes its id and starts the
// next. hlet matters only when the last request finishes: "1" hides, while "0" and an empty
// setting stay shown.
void TestCharacter::hidesOnlyAfterLastSentence()
{
    QFETCH(QString, hlet);
    QFETCH(bool, hides);
    Character c(hlet);
    QVERIFY(c.load());
    c.character.Show();
    const int first = c.character.Speak(QStringLiteral("luce cucina accesa"));
    const int second = c.character.Speak(QStringLiteral("luce cucina spenta"));
    QVERIFY(first != second);
    QCOMPARE(c.character.UltimaRichiesta(), second);
    // One sentence at a time, in order, each shown in the balloon while it is spoken.
    QCOMPARE(c.voice().said, QStringList{QStringLiteral("luce cucina accesa")});
    QCOMPARE(c.character.window()->balloon(), QStringLiteral("luce cucina accesa"));

    // finishSentence ends the fake voice's current sentence, which is what lets the character move
    // on to the next request.
    c.voice().finishSentence();
    QCOMPARE(c.completed, QList<int>{first});
    QVERIFY(c.character.isShown());
    QCOMPARE(c.voice().said.last(), QStringLiteral("luce cucina spenta"));

    c.voice().finishSentence();
    QCOMPARE(c.completed, (QList<int>{first, second}));
    // isShown changes as soon as the last sentence ends, whereas goneFromScreen only turns true
    // once the hide animation has run.
    QCOMPARE(c.character.isShown(), !hides);
    // The sentence stays readable a moment longer than the voice took.
    QCOMPARE(c.character.window()->balloon(), QStringLiteral("luce cucina spenta"));
    // The balloon is cleared later on a timer, so QTRY polls for it instead of checking at once.
    QTRY_VERIFY(c.character.window()->balloon().isEmpty());
    if (hides)
        QTRY_VERIFY(c.goneFromScreen());
    else
        QVERIFY(c.character.window()->isVisible());
    // Hidden or not, the character stays loaded.
    QVERIFY(c.character.AgentCaricato());
    // Hiding alone does not arm Tagoff; that timer only runs when the character is to be released,
    // as in releasedTwoAndAHalfSecondsAfterLastSentence.
    QVERIFY(!c.character.Tagoff().isActive());
}

// Two frames given to the translator in one call produce two sentences but only one Read
// animation. The second sentence queues behind the first, and the character, shown by the
// translator, hides once both are spoken.
void TestCharacter::translatorBurstPlaysReadOnce()
{
    EngineState state;
    fillLanguageFixture(state.lang);
    // Both filter entries at index 0 are switched on; the test relies on them to let these two
    // frames through to the character.
    state.filters.Who[0] = 1;
    state.filters.WhoA[0] = 1;
    RecordingNotice notice;
    RecordingWindowRegistry windows;
    RecordingDisplayClient display;
    RecordingStatusBar status;
    RecordingMessageBox messages;
    RecordingLogPane tlog(QStringLiteral("Tlog"));
    Character c(QStringLiteral("1"));
    QVERIFY(c.load());
    // The translator's outputs are passed as one list: the notice, the character and the recorders
    // for windows, display, status bar and message boxes.
    FrameTranslator translator(state, {notice, c.character, windows, display, status, messages});
    QSignalSpy started(c.character.window(), &CharacterWindow::animationStarted);

    // Two frames in a single string, each closed by ##; one Traduci call handles both.
    QString frames = QStringLiteral("*1*1*11##*1*0*11##");
    translator.Traduci(frames, tlog);
    // Any failure while translating would raise a message box, so an empty list shows that both
    // frames went through without one.
    QCOMPARE(messages.shown.size(), 0);
    QCOMPARE(c.voice().said.size(), 1);
    QVERIFY(c.character.window()->isVisible());
    // Counts the animationStarted signals whose first argument names Read, across the whole burst.
    int reads = 0;
    for (const QList<QVariant> &s : started)
        reads += s.at(0).toString() == QLatin1String("Read");
    QCOMPARE(reads, 1);

    // After the first finish the second sentence is still queued, so the character stays shown;
    // only the second finish, with hlet 1, hides it.
    c.voice().finishSentence();
    QVERIFY(c.character.isShown());
    c.voice().finishSentence();
    QCOMPARE(c.voice().said.size(), 2);
    QVERIFY(!c.character.isShown());
}

// Switching the character off while it speaks does not cut the sentence. When the last sentence
// ends, the character hides and Tagoff is armed for 2500 ms. Only when that timer fires is the
// character unloaded, after which Show throws OutputError.
void TestCharacter::releasedTwoAndAHalfSecondsAfterLastSentence()
{
    Character c(QStringLiteral("1"));
    QVERIFY(c.load());
    c.character.Show();
    c.character.Speak(QStringLiteral("allarme inserito"));
    // The user has chosen no character while it was still speaking.
    c.character.setAgentCaricato(false);
    QVERIFY(!c.character.AgentCaricato());
    c.voice().finishSentence();
    QVERIFY(!c.character.isShown());
    QVERIFY(c.character.Tagoff().isActive());
    QCOMPARE(c.character.Tagoff().interval(), 2500);
    QVERIFY(c.character.isLoaded());
    // The 4000-ms timeout leaves 1.5 s of slack over the 2500-ms interval.
    QTRY_VERIFY_WITH_TIMEOUT(!c.character.isLoaded(), 4000);
    QVERIFY(!c.character.Tagoff().isActive());
    QVERIFY_THROWS_EXCEPTION(OutputError, c.character.Show());
}

// release() discards the voice at once. A late completion carrying the last request id must then
// neither reach the completion handler nor arm Tagoff, and the character stays unloaded.
void TestCharacter::completionAfterReleaseDoesNothing()
{
    Character c(QStringLiteral("1"));
    QVERIFY(c.load());
    c.character.Show();
    c.character.Speak(QStringLiteral("porta aperta"));
    c.character.release();
    // The voice went with the character, so its sentence can no longer end; a completion
    // event that was already on its way reaches the handler all the same.
    QVERIFY(c.voices.last.isNull());
    // Called by hand to stand for an event already queued before release; UltimaRichiesta is the
    // id of the request that was in flight.
    c.character.Agent1_RequestComplete(c.character.UltimaRichiesta());
    QVERIFY(c.completed.isEmpty());
    QVERIFY(!c.character.isLoaded());
    QVERIFY(!c.character.Tagoff().isActive());
}

// Stop drops the queued sentence as well as the spoken one. The voice is told to stop exactly
// once, and a finish arriving afterwards completes nothing and does not start "due". With no last
// sentence ending, the character stays shown.
void TestCharacter::stopDropsEveryRequest()
{
    Character c(QStringLiteral("1"));
    QVERIFY(c.load());
    c.character.Show();
    c.character.Speak(QStringLiteral("uno"));
    c.character.Speak(QStringLiteral("due"));
    c.character.Stop();
    QCOMPARE(c.voice().stops, 1);
    c.voice().finishSentence();
    QVERIFY(c.completed.isEmpty());
    QCOMPARE(c.voice().said, QStringList{QStringLiteral("uno")});
    QVERIFY(c.character.isShown());
}

// Rows are derived from MaxWaiting, so they hold whatever the bound is. With 1 + bound sentences,
// one is spoken and the queue is exactly full. With 2 + bound, one is dropped. A burst of 100000
// drops 100000 - 1 - bound.
void TestCharacter::backlogKeepsTheNewest_data()
{
    QTest::addColumn<int>("sentences");
    QTest::addColumn<QStringList>("logged");
    const int bound = SpeakingCharacter::MaxWaiting;
    QTest::newRow("within the bound") << 1 + bound << QStringList{};
    // The message is singular when exactly one sentence is dropped.
    QTest::newRow("one over") << 2 + bound
                              << QStringList{QStringLiteral("character: 1 older sentence not spoken, to keep up with the bus")};
    QTest::newRow("a burst") << 100000
                             << QStringList{QStringLiteral("character: %1 older sentences not spoken, to keep up with the bus")
                                                .arg(100000 - 1 - bound)};
}

// A voice slower than the bus: the sentence under way goes on, then the newest ones are
// spoken, and the log says how many were left out.
void TestCharacter::backlogKeepsTheNewest()
{
    QFETCH(int, sentences);
    QFETCH(QStringList, logged);
    Character c(QStringLiteral("1"));
    QStringList log;
    c.character.setLog([&log](const QString &text) { log << text; });
    QVERIFY(c.load());
    c.character.Show();
    // most keeps the largest waiting() count seen while Speak is called in a tight loop. The first
    // sentence goes straight to the voice, so the queue reaches at most sentences - 1 and never
    // passes MaxWaiting.
    int most = 0;
    for (int i = 1; i <= sentences; ++i) {
        c.character.Speak(QStringLiteral("frase %1").arg(i));
        most = std::max(most, c.character.waiting());
    }
    QCOMPARE(most, std::min(sentences - 1, int(SpeakingCharacter::MaxWaiting)));
    // Nothing is logged while the sentences arrive; the count of dropped sentences appears only
    // once the voice works through the queue.
    QVERIFY(log.isEmpty());

    QStringList expected{QStringLiteral("frase 1")};
    // The kept sentences are frase 1, already under way, plus the newest MaxWaiting. With 2 +
    // bound sentences the loop starts at 3, so only frase 2 is left out. max(2, …) keeps frase 1
    // from being listed twice when nothing is dropped.
    for (int i = std::max(2, sentences - SpeakingCharacter::MaxWaiting + 1); i <= sentences; ++i)
        expected << QStringLiteral("frase %1").arg(i);
    // One finishSentence per kept sentence; each finish lets the character hand the voice the next
    // one.
    for (int k = 0; k < expected.size(); ++k)
        c.voice().finishSentence();
    QCOMPARE(c.voice().said, expected);
    QCOMPARE(log, logged);
    // The last sentence is among those kept: the character still hides once it is spoken.
    QCOMPARE(c.completed.size(), expected.size());
    QCOMPARE(c.completed.last(), c.character.UltimaRichiesta());
    QVERIFY(!c.character.isShown());
}

// Uses the desktop's real speech engine instead of the fake. A single sentence must raise finished
// within 15 s, or a queue waiting on it would stall. create returns null where the machine has no
// engine, and the test is then skipped.
void TestCharacter::desktopVoiceNeverHoldsTheQueue()
{
    // The desktop's own engine: whatever the sound output does, each sentence ends.
    std::unique_ptr<QtSpeechEngine> voice = QtSpeechEngine::create(QStringLiteral("english"));
    if (!voice)
        QSKIP("no text-to-speech engine on this machine");
    QSignalSpy finished(voice.get(), &SpeechEngine::finished);
    voice->say(QStringLiteral("the kitchen light is on"));
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.size(), 1);
}

QTEST_MAIN(TestCharacter)
#include "tst_character.moc"
