/*
 * Checks the character, the startup update check, the update and about windows and the notice
 * preview as wired to the main window. Each test builds a ProgramUnderTest, writes settings before
 * start(), and then reads the main window, the services, the saved settings and the fake tray and
 * voices. The fixture copies the shipped Civetta character into the test folder and carries a
 * loopback HTTP server, which the update tests must be pointed at before their request goes out.
 */
#include "app/ProgramOptionsServices.h"
#include "shell/character/CharacterWindow.h"
#include "shell/character/SpeakingCharacter.h"
#include "shell/main/ConsolePane.h"
#include "shell/notice/FrmMsg.h"
#include "shell/notice/FrmPrev.h"
#include "support/FakeSpeechEngine.h"
#include "shell/update/FrmUpd.h"
#include "support/LoopbackHttpServer.h"
#include "ProgramFixture.h"
#include "engine/config/SettingKeys.h"
#include "shell/update/StartupUpdateCheck.h"
#include "support/TestFolder.h"
#include "engine/model/WindowNames.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QDir>
#include <QStandardPaths>
#include <QtTest>

// The character, the update check, the update window and the about box as the program wires
// them to its main window, on the shipped language files and character.
namespace {
struct ProgramUnderTest : ProgramFixture
{
    ProgramUnderTest() : ProgramFixture(With{true, true})
    {
        const QDir shipped(TestFolder::shippedDataPath(QStringLiteral("characters")));
        // The character's folder is made before the files from the shipped folder are copied into
        // it, so the character can load from the test folder.
        QDir(dir.path()).mkpath(QStringLiteral("characters/Civetta"));
        dir.copyShipped(QStringLiteral("characters/Civetta.chr"));
        for (const QString &f : QDir(shipped.filePath(QStringLiteral("Civetta"))).entryList(QDir::Files))
            dir.copyShipped(QStringLiteral("characters/Civetta/") + f);
        // The monitor is off for every test on this fixture; each test chooses the agent itself.
        settings.save(SettingKeys::Monitor, QStringLiteral("0"));
    }
    LoopbackHttpServer server;
};
} // namespace

class TestShellFeatures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void loadAgents_data();
    void loadAgents();
    void characterLogsWhatItLeavesOut();
    void closingReleasesTheCharacter();
    void startupCheckReportsANewerVersion();
    void menuEntriesOpenTheWindows();
    void noticePreviewIsModalOverTheOptions();
};

void TestShellFeatures::loadAgents_data()
{
    QTest::addColumn<QString>("agent");
    QTest::addColumn<QString>("hlet");
    QTest::addColumn<bool>("voice");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("savedAgent");
    QTest::addColumn<QString>("agsound");
    // Columns in order: agent, hlet, voice engine available, expected loaded, expected visible,
    // agent saved afterwards, agsound. A load that fails, as with "Nobody" or with no speech
    // engine, leaves an empty saved agent, while "0" and "" are kept as written; hlet "1" loads
    // the character but keeps it hidden.
    QTest::newRow("shipped character") << "Civetta" << "0" << true << true << true << "Civetta" << "1";
    QTest::newRow("hidden until it speaks") << "Civetta" << "1" << true << true << false << "Civetta" << "0";
    QTest::newRow("no character wanted") << "0" << "0" << true << false << false << "0" << "1";
    QTest::newRow("empty setting") << "" << "0" << true << false << false << "" << "1";
    QTest::newRow("missing file") << "Nobody" << "0" << true << false << false << "" << "1";
    QTest::newRow("no speech engine") << "Civetta" << "0" << false << false << false << "" << "1";
}

void TestShellFeatures::loadAgents()
{
    QFETCH(QString, agent);
    QFETCH(QString, hlet);
    QFETCH(bool, voice);
    QFETCH(bool, loaded);
    QFETCH(bool, shown);
    QFETCH(QString, savedAgent);
    QFETCH(QString, agsound);
    ProgramUnderTest p;
    p.settings.save(SettingKeys::Agent, agent);
    p.settings.save(SettingKeys::Hlet, hlet);
    p.settings.save(SettingKeys::AgSound, agsound);
    p.voices.available = voice;
    p.start();

    // Every row ends at the same stage with no message box, whether the character loaded or not.
    QCOMPARE(p.window.stage(), QStringLiteral("load voice"));
    QVERIFY(p.boxes.shown.isEmpty());
    QCOMPARE(p.window.AgentCaricato(), loaded);
    QCOMPARE(p.services.character.AgentCaricato(), loaded);
    QCOMPARE(p.settings.read(SettingKeys::Agent), savedAgent);
    // Only these agent values skip asking the speech engine for a language; "Civetta" with no
    // engine still asks, so its languages list is not empty although nothing loads.
    const bool noAttempt = agent == QLatin1String("0") || agent.isEmpty() || agent == QLatin1String("Nobody");
    QCOMPARE(p.voices.languages.isEmpty(), noAttempt);
    if (loaded) {
        QCOMPARE(p.voices.languages, QStringList{p.state.lang.Lingua});
        QCOMPARE(p.services.character.window()->isVisible(), shown);
        QCOMPARE(p.services.character.soundEffectsOn(), agsound == QLatin1String("1"));
    }
}

// A voice slower than the bus: the character says in the monitor log how many sentences it
// left out.
void TestShellFeatures::characterLogsWhatItLeavesOut()
{
    ProgramUnderTest p;
    p.settings.save(SettingKeys::Agent, QStringLiteral("Civetta"));
    p.start();
    SpeakingCharacter &character = p.services.character;
    QVERIFY(character.isLoaded());
    // One more than the queue holds beyond the sentence being spoken; once the first sentence
    // finishes, the log must report exactly one older sentence left out.
    for (int i = 0; i < SpeakingCharacter::MaxWaiting + 2; ++i)
        character.Speak(QStringLiteral("frase %1").arg(i));
    QVERIFY(p.voices.last);
    p.voices.last->finishSentence();
    QTRY_VERIFY(p.window.Tlog().text().contains(
        QStringLiteral("character: 1 older sentence not spoken, to keep up with the bus")));
}

void TestShellFeatures::closingReleasesTheCharacter()
{
    ProgramUnderTest p;
    p.settings.save(SettingKeys::Agent, QStringLiteral("Civetta"));
    p.start();
    QVERIFY(p.services.character.isLoaded());
    p.services.character.Speak(QStringLiteral("luce accesa"));
    // requestUnload releases the character at once: the checks below run without waiting on the
    // event loop.
    p.window.requestUnload();
    QVERIFY(p.window.ChiusuraAvviata());
    QVERIFY(!p.services.character.isLoaded());
    QVERIFY(p.voices.last.isNull());
}

void TestShellFeatures::startupCheckReportsANewerVersion()
{
    ProgramUnderTest p;
    p.settings.save(SettingKeys::Agent, QStringLiteral("0"));
    p.settings.save(SettingKeys::StartChk, QStringLiteral("1"));
    // Any version above the running one fits here; the status text is the translated UpdReady, two
    // spaces, then the version.
    p.server.reply("99.0.0,https://dl.example.org/\r\n");
    // Set before start() so the startup check fetches from the loopback server.
    p.services.updateCheck->fetch().setAddress(p.server.url());
    p.start();
    QVERIFY(p.tray.shown);
    const QString expected = p.state.lang.t(QStringLiteral("UpdReady")) + QStringLiteral("  99.0.0");
    // Without this, an empty translation would let the expected text be just the spaces and the
    // version.
    QVERIFY(!p.state.lang.t(QStringLiteral("UpdReady")).isEmpty());
    QTRY_COMPARE(p.window.statusText(), expected);
    // The balloon the desktop shows, titled with the program's name whatever the language.
    QCOMPARE(p.tray.balloons.size(), 1);
    QCOMPARE(p.tray.balloons.at(0).title, QStringLiteral("Tervalia"));
    QCOMPARE(p.tray.balloons.at(0).text, expected);
}

void TestShellFeatures::menuEntriesOpenTheWindows()
{
    ProgramUnderTest p;
    p.settings.save(SettingKeys::Agent, QStringLiteral("0"));
    p.start();
    QAction *mAgg = p.window.findChild<QAction *>(QStringLiteral("mAgg"));
    QAction *mAbout = p.window.findChild<QAction *>(QStringLiteral("mAbout"));
    QVERIFY(mAgg->isEnabled());
    QVERIFY(mAbout->isEnabled());

    // The reply is held back for 100 ms and names version 1.0.0.
    p.server.setDelayMs(100);
    p.server.reply("1.0.0,https://dl.example.org/");
    mAgg->trigger();
    auto *upd = qobject_cast<FrmUpd *>(p.services.devices.window(WindowNames::FrmUpd));
    QVERIFY(upd);
    // Before its half second is over, the window is pointed at the loopback server.
    upd->fetch().setAddress(p.server.url());
    QVERIFY(upd->isVisible());
    QVERIFY(upd->isModal());
    QCOMPARE(upd->windowTitle(), mAgg->text());
    // Exactly one request reaches the server from the update window.
    QTRY_COMPARE(p.server.requests(), 1);
    upd->close();

    mAbout->trigger();
    QWidget *about = p.services.devices.window(WindowNames::FrmAbout);
    QVERIFY(about && about->isVisible());
    // The about box is a child of the main window.
    QCOMPARE(about->parentWidget(), &p.window);
}

void TestShellFeatures::noticePreviewIsModalOverTheOptions()
{
    ProgramUnderTest p;
    p.settings.save(SettingKeys::Agent, QStringLiteral("0"));
    p.start();
    QVERIFY(p.services.options);
    ProgramOptionsServices &services = *p.services.options;
    // The options dialog as the program shows it: modal, without a nested event loop.
    QDialog options(&p.window);
    options.setWindowModality(Qt::ApplicationModal);
    options.show();

    // A second call with the preview already open must not open another one.
    services.previewNoticePosition(&options);
    QPointer<FrmPrev> preview = options.findChild<FrmPrev *>();
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), preview.data());
    services.previewNoticePosition(&options);
    QCOMPARE(options.findChildren<FrmPrev *>().size(), 1);

    // A live notice raised while it is open waits: the preview stays above it and its OK is
    // the preview's.
    p.services.notice.MostraMessaggio(QStringLiteral("live"), QString(), 5000, 0);
    QCoreApplication::processEvents();
    // The live notice is held back while the modal preview is open.
    QVERIFY(!p.services.notice.window() || !p.services.notice.window()->isVisible());
    QVERIFY(preview->isVisible());
    auto *ok = preview->findChild<QPushButton *>(QStringLiteral("Cok"));
    QCOMPARE(QApplication::widgetAt(ok->mapToGlobal(ok->rect().center())), ok);

    // Dragged and confirmed with the options still open: the place is stored at once.
    preview->move(40, 30);
    QTest::mouseClick(ok, Qt::LeftButton);
    // The stored place is 15 times the pixel place the preview was moved to: 40,30 is saved as
    // 600,450.
    QCOMPARE(p.settings.read(SettingKeys::MsgPosX), QStringLiteral("600"));
    QCOMPARE(p.settings.read(SettingKeys::MsgPosY), QStringLiteral("450"));
    // The running options take the new place too, not only the settings file.
    QCOMPARE(p.window.shellOptions().MsgPosY, 450);
    QVERIFY(options.isVisible());
    // Confirming closes the preview, but the options dialog stays open.
    QTRY_VERIFY(preview.isNull());
    // Then the notice that waited shows, where the preview left it.
    QTRY_VERIFY(p.services.notice.window() && p.services.notice.window()->isVisible());
    // The notice that shows is the one raised earlier, found by its accessible name "live".
    QCOMPARE(p.services.notice.window()->accessibleName(), QStringLiteral("live"));
    // Once the first preview has gone, the options can open a new one.
    services.previewNoticePosition(&options);
    QVERIFY(options.findChild<FrmPrev *>());
}

QTEST_MAIN(TestShellFeatures)
#include "tst_shellfeatures.moc"
