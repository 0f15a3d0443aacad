/*
 * Drives the device windows through the main window's own handlers and checks what they show, what
 * they send to the fake gateway, and what they leave in settings and menus. Every test builds a
 * fresh DemoProgram and calls start() before acting, so nothing carries over between tests. press
 * and switchLanguage reach windows as a user would, and closeAsWindowManager closes one from
 * outside the program. QTRY checks wait for answers that arrive asynchronously from the gateway.
 */
#include "shell/main/ConsolePane.h"
#include "demo-gateway/DemoScript.h"
#include "demo-gateway/FakeGateway.h"
#include "devices/alarm/FrmAI.h"
#include "devices/aux/FrmAux.h"
#include "devices/meters/FrmMeter.h"
#include "devices/probe/FrmProbe.h"
#include "devices/scenarios/FrmScen.h"
#include "devices/host/LampShape.h"
#include "devices/host/PictureBox.h"
#include "ProgramFixture.h"
#include "support/WindowManagerClose.h"
#include "engine/config/SettingKeys.h"
#include "shell/services/WindowUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>

// The device windows opened from the main window's toolbar, on the program's own wiring,
// the shipped conf.xml and the demo gateway's installation on loopback.
namespace {
// The settings are saved in the constructor, so they are in place before any test calls start().
struct DemoProgram : ProgramFixture
{
    DemoProgram()
    {
        useGateway();
        settings.save(SettingKeys::Monitor, QStringLiteral("1"));
        settings.save(SettingKeys::Agent, QStringLiteral("0"));
    }
    // Built from the fixture's gateway, which as a base-class member already exists when this
    // member is initialised.
    DemoScript script{gateway, 250};
};

// Both helpers read a named child's current text or picture index and assume that child exists.
QString labelText(const QWidget *w, const QString &name) { return w->findChild<QLabel *>(name)->text(); }
int picture(const QWidget *w, const QString &name) { return w->findChild<PictureBox *>(name)->picture(); }

// The toolbar button or entry that opens (or closes) the window of that name.
void press(DemoProgram &p, const QString &name)
{
    // Names not listed here do nothing, so a row for another window would fail at its visibility
    // check. FrmVolt is reached through item 1 of button 8's menu.
    if (name == WindowNames::FrmAux)
        p.window.barra_ButtonClick(5);
    else if (name == WindowNames::FrmCamera)
        p.window.barra_ButtonClick(7);
    else if (name == WindowNames::FrmVolt)
        p.window.barra_ButtonMenuClick(8, 1);
    else if (name == WindowNames::FrmScen)
        p.window.barra_ButtonClick(9);
    else if (name == WindowNames::FrmAI)
        p.window.Command1_Click();
}

bool switchLanguage(DemoProgram &p, const QString &language)
{
    // Walks the indices until languageAt gives an empty string and reports false when the language
    // never appears, so callers can QVERIFY the result.
    for (int index = 0; !p.window.menus().languageAt(index).isEmpty(); ++index) {
        if (p.window.menus().languageAt(index) == language) {
            p.window.mSetLingua_Click(index);
            return true;
        }
    }
    return false;
}
} // namespace

class TestDeviceWindowsDemo : public QObject
{
    Q_OBJECT

private slots:
    // Test mode keeps the standard paths apart from the user's own files during the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void windowsShowLiveValues();
    void scenarioPanelRunsOnTheGateway();
    void windowTitlesNameTheWindows_data();
    void windowTitlesNameTheWindows();
    void windowManagerCloseIsAClose_data();
    void windowManagerCloseIsAClose();
    void probesClosedByTheWindowManager();
    void languageSwitchRetextsWindows_data();
    void languageSwitchRetextsWindows();
};

void TestDeviceWindowsDemo::windowsShowLiveValues()
{
    DemoProgram p;
    p.start();
    // Values are read only once one monitor session is open, waited for up to 4 s.
    QTRY_COMPARE_WITH_TIMEOUT(p.gateway.openSessions(FakeGateway::Kind::Monitor), 1, 4000);
    // The Volt entry starts unticked, so the press below is what opens the meters.
    QVERIFY(p.window.menus().isTicked(MainMenus::Entry::Volt) == false);

    // Meters: each polls on its own and its needle heads for the reading.
    p.window.barra_ButtonClick(8);
    // The single press of button 8 opens both the voltmeter and the wattmeter; the Watt entry is
    // ticked afterwards.
    auto *volt = dynamic_cast<FrmMeter *>(p.services.devices.window(WindowNames::FrmVolt));
    auto *watt = dynamic_cast<FrmMeter *>(p.services.devices.window(WindowNames::FrmWatt));
    QVERIFY(volt && watt && volt->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(labelText(volt, QStringLiteral("Lv")).toInt() >= 228, 3000);
    // The first check waits for a reading, and this one then holds it to the demo's narrow band.
    QVERIFY(labelText(volt, QStringLiteral("Lv")).toInt() <= 232);
    QTRY_VERIFY_WITH_TIMEOUT(labelText(watt, QStringLiteral("Lw")).toInt() >= 600, 3000);
    // The needle moves after the label does, so it gets the longest wait.
    QTRY_VERIFY_WITH_TIMEOUT(volt->PosLancetta() > 90, 4000);
    QVERIFY(p.window.menus().isTicked(MainMenus::Entry::Watt));

    // Probes: one pill per named zone, filled by its zone's answers.
    p.window.barra_ButtonClick(6);
    // Each open zone is listed here and its window is stored under its zone number.
    QCOMPARE(p.window.shellOptions().SondeAperte, QStringLiteral("1,2"));
    auto *zone1 = dynamic_cast<FrmProbe *>(p.window.shellOptions().FinestreSonda[1].data());
    auto *zone2 = dynamic_cast<FrmProbe *>(p.window.shellOptions().FinestreSonda[2].data());
    QVERIFY(zone1 && zone2);
    QCOMPARE(zone1->windowTitle(), QStringLiteral("FrmProbe1"));
    QCOMPARE(labelText(zone1, QStringLiteral("Lname")), QStringLiteral("Soggiorno"));
    QTRY_COMPARE_WITH_TIMEOUT(labelText(zone1, QStringLiteral("Lsetp")), QStringLiteral("21°C (+0)"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(labelText(zone2, QStringLiteral("Lsetp")), QStringLiteral("19°C (-1)"), 3000);
    QVERIFY(labelText(zone1, QStringLiteral("Ltemp")).endsWith(QStringLiteral("°C")));
    // Only zone 1 is waited for; zone 2's picture is expected to be set by then.
    QTRY_COMPARE(zone1->picture(), FrmProbe::Red);
    QCOMPARE(zone2->picture(), FrmProbe::Grey);

    // Auxiliary channels: the state read once, then a switch the gateway acknowledges.
    p.window.barra_ButtonClick(5);
    auto *aux = dynamic_cast<FrmAux *>(p.services.devices.window(WindowNames::FrmAux));
    QVERIFY(aux && aux->isVisible());
    QTRY_COMPARE(picture(aux, QStringLiteral("ImgAux0")), 1);
    QCOMPARE(picture(aux, QStringLiteral("ImgAux1")), 0);
    QTRY_COMPARE(picture(aux, QStringLiteral("ImgAux10")), 1);
    // The click changes ImgAux1 at once, before any answer, and the frame it sent is checked
    // afterwards.
    aux->findChild<QPushButton *>(QStringLiteral("Laux1"))->click();
    QCOMPARE(picture(aux, QStringLiteral("ImgAux1")), 1);
    QVERIFY(p.gateway.commandFrames().contains(QStringLiteral("*9*1*2##")));

    // The alarm: the control unit's state and its zones, following the bus while open.
    p.window.Command1_Click();
    auto *alarm = dynamic_cast<FrmAI *>(p.services.devices.window(WindowNames::FrmAI));
    QVERIFY(alarm && alarm->isVisible());
    // Only Istat is waited for; the other pictures are expected to be filled by the same update.
    QTRY_COMPARE(picture(alarm, QStringLiteral("Istat")), 1);
    QCOMPARE(picture(alarm, QStringLiteral("Ilock")), 5);
    QCOMPARE(picture(alarm, QStringLiteral("Ibatt")), 7);
    QCOMPARE(picture(alarm, QStringLiteral("Ipow")), 3);
    QCOMPARE(alarm->findChild<LampShape *>(QStringLiteral("Szone4"))->fill(), QColor(0, 255, 0));
    QCOMPARE(alarm->findChild<LampShape *>(QStringLiteral("Szone3"))->fill(), QColor(128, 128, 128));

    // A second press of the probe button closes the pills.
    p.window.barra_ButtonClick(6);
    // A second press clears both the list and the stored window.
    QVERIFY(p.window.shellOptions().SondeAperte.isEmpty());
    QVERIFY(p.window.shellOptions().FinestreSonda[1].isNull());
}

// The toolbar opens the panel; its button runs the scenario through the command session.
void TestDeviceWindowsDemo::scenarioPanelRunsOnTheGateway()
{
    DemoProgram p;
    p.start();
    // Seeds entry 12 before the panel opens, so the panel shows it; its button Isc11 is expected
    // to run it.
    p.state.model.ScenariF420[12] = {QStringLiteral("Away"), QStringLiteral("10"), QStringLiteral("1")};
    p.window.barra_ButtonClick(9);
    auto *panel = qobject_cast<FrmScen *>(p.services.devices.window(WindowNames::FrmScen));
    QVERIFY(panel && panel->isVisible());
    auto *button = panel->findChild<QWidget *>(QStringLiteral("Isc11"));
    const QPointF at = button->rect().center();
    // The press and release are sent straight to the button, so no real pointer is needed; both
    // are needed to make a click.
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    QTRY_VERIFY(p.gateway.commandFrames().contains(QStringLiteral("*0*12*10##")));
    // The sent command also shows in the main window's log.
    QVERIFY(p.window.TlogC().text().contains(QStringLiteral("*0*12*10##")));
    p.window.barra_ButtonClick(9);
    // The second press unloads the panel rather than just hiding it.
    QVERIFY(!p.services.devices.isLoaded(WindowNames::FrmScen));
}

// A task bar lists each borderless window by the text of the entry that opens it, in the
// language in use when it opens; the window still has no title bar.
void TestDeviceWindowsDemo::windowTitlesNameTheWindows_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("italian");
    QTest::addColumn<QString>("english");
    // The first column is the object name of a QAction, or of a toolbar button when no action has
    // that name.
    QTest::newRow("camera") << "mWcam" << WindowNames::FrmCamera << "Telecamere" << "Cameras";
    QTest::newRow("voltmeter") << "mWvolt" << WindowNames::FrmVolt << "Voltmetro" << "Voltmeter";
    QTest::newRow("ammeter") << "mWampere" << WindowNames::FrmAmp << "Amperometro" << "Ammeter";
    QTest::newRow("wattmeter") << "mWwatt" << WindowNames::FrmWatt << "Wattmetro" << "Wattmeter";
    QTest::newRow("scenario panel") << "barraButton9" << WindowNames::FrmScen << "Scenari" << "Scenarios";
}

void TestDeviceWindowsDemo::windowTitlesNameTheWindows()
{
    QFETCH(QString, entry);
    QFETCH(QString, window);
    QFETCH(QString, italian);
    QFETCH(QString, english);
    DemoProgram p;
    p.start();
    // Tries an action of that name first and clicks a button of that name otherwise.
    const auto open = [&p, &entry] {
        if (auto *action = p.window.findChild<QAction *>(entry))
            action->trigger();
        else
            p.window.findChild<QAbstractButton *>(entry)->click();
    };

    open();
    QWidget *w = p.services.devices.window(window);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), italian);
    QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));

    // Opened again after a language change, it takes the new language.
    open();
    if (p.services.devices.isLoaded(window))
        p.services.devices.unload(window);
    QVERIFY(switchLanguage(p, QStringLiteral("english")));
    open();
    w = p.services.devices.window(window);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), english);
}

// Alt+F4 or a window switcher's close is a close: the window unloads (the aux and alarm
// windows are hidden, as their own close does), its place is saved, its entry unticked, and
// one press of its button opens it again.
void TestDeviceWindowsDemo::windowManagerCloseIsAClose_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("entry"); // -1: no window menu entry
    QTest::addColumn<bool>("kept"); // hidden, not unloaded
    QTest::newRow("scenario panel") << WindowNames::FrmScen << "FrmScen" << -1 << false;
    QTest::newRow("voltmeter") << WindowNames::FrmVolt << "FrmVolt" << int(MainMenus::Entry::Volt) << false;
    QTest::newRow("camera") << WindowNames::FrmCamera << "FrmCamera" << int(MainMenus::Entry::Camera) << false;
    QTest::newRow("aux channels") << WindowNames::FrmAux << "FrmAux" << int(MainMenus::Entry::Aux) << true;
    QTest::newRow("alarm") << WindowNames::FrmAI << "FrmAi" << int(MainMenus::Entry::Alarm) << true;
}

void TestDeviceWindowsDemo::windowManagerCloseIsAClose()
{
    QFETCH(QString, window);
    QFETCH(QString, section);
    QFETCH(int, entry);
    QFETCH(bool, kept);
    DemoProgram p;
    p.start();
    press(p, window);
    QPointer<QWidget> first = p.services.devices.window(window);
    QVERIFY(first && first->isVisible());
    if (entry >= 0)
        QVERIFY(p.window.menus().isTicked(MainMenus::Entry(entry)));
    // Moved by an odd offset so the saved place differs from where it opened.
    first->move(first->x() + 7, first->y() + 5);
    const QPoint left = first->pos();

    // The result is expected to be false exactly for the kept windows, which are hidden rather
    // than unloaded.
    QCOMPARE(closeAsWindowManager(first), !kept);
    QVERIFY(!first->isVisible());
    QCOMPARE(p.services.devices.isLoaded(window), kept);
    if (entry >= 0)
        QVERIFY(!p.window.menus().isTicked(MainMenus::Entry(entry)));
    // The place is saved in twips. At 15 twips per pixel, an x of 107 is saved as "1605".
    QCOMPARE(p.settings.read(section, SettingKeys::PosX, QString()),
             QString::number(std::lround(left.x() * WindowUtils::twipsPerPixelX())));

    press(p, window);
    QWidget *again = p.services.devices.window(window);
    QVERIFY(again && again->isVisible());
    // A kept window comes back as the same object; any other is built anew.
    QCOMPARE(again == first, kept);
    QCOMPARE(again->pos(), left);
    if (entry >= 0)
        QVERIFY(p.window.menus().isTicked(MainMenus::Entry(entry)));
    // An unloaded window is deleted later, so its pointer is waited on.
    if (!kept)
        QTRY_VERIFY(first.isNull());
}

// Closed by the window manager, the probe windows leave the open list: the translator no
// longer finds them and one press of the probe button opens them again.
void TestDeviceWindowsDemo::probesClosedByTheWindowManager()
{
    DemoProgram p;
    p.start();
    // Held by reference, so each check sees the current options.
    const ShellOptions &shared = p.window.shellOptions();
    p.window.barra_ButtonClick(6);
    QCOMPARE(shared.SondeAperte, QStringLiteral("1,2"));
    QPointer<QWidget> zone1 = shared.FinestreSonda[1].data();
    QPointer<QWidget> zone2 = shared.FinestreSonda[2].data();
    QVERIFY(zone1 && zone2);
    QVERIFY(p.services.devices.probeOpen(1));

    QVERIFY(closeAsWindowManager(zone1));
    // Closing zone 1 leaves "2", and the Probe entry stays ticked while a zone is still open.
    QCOMPARE(shared.SondeAperte, QStringLiteral("2"));
    QVERIFY(!p.services.devices.probeOpen(1));
    QVERIFY(p.window.menus().isTicked(MainMenus::Entry::Probe));
    QVERIFY(closeAsWindowManager(zone2));
    QVERIFY(shared.SondeAperte.isEmpty());
    QVERIFY(!p.window.menus().isTicked(MainMenus::Entry::Probe));
    // The windows are deleted after the close returns, so the pointers are waited on.
    QTRY_VERIFY(zone1.isNull() && zone2.isNull());

    p.window.barra_ButtonClick(6);
    QCOMPARE(shared.SondeAperte, QStringLiteral("1,2"));
    for (int zone : {1, 2}) {
        // The cast turns the zone number into FinestreSonda's index type.
        const QWidget *w = shared.FinestreSonda[size_t(zone)].data();
        QVERIFY(w && w->isVisible());
        QVERIFY(p.services.devices.probeOpen(zone));
    }
    QVERIFY(p.window.menus().isTicked(MainMenus::Entry::Probe));
}

// Tools > Language reloads every text: each device window, open or kept hidden, takes the
// new language at once, and a hidden one shows it when opened again.
void TestDeviceWindowsDemo::languageSwitchRetextsWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty: the window's title
    QTest::addColumn<QString>("italian");
    QTest::addColumn<QString>("english");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("camera title") << WindowNames::FrmCamera << "" << "Telecamere" << "Cameras" << false;
    QTest::newRow("camera caption") << WindowNames::FrmCamera << "Lb0" << "Luminosità" << "Brightness" << false;
    QTest::newRow("voltmeter title") << WindowNames::FrmVolt << "" << "Voltmetro" << "Voltmeter" << false;
    QTest::newRow("scenario panel title") << WindowNames::FrmScen << "" << "Scenari" << "Scenarios" << false;
    QTest::newRow("aux check box") << WindowNames::FrmAux << "Contop" << "Sempre in primo piano" << "Always on top"
                                   << false;
    QTest::newRow("aux check box, hidden") << WindowNames::FrmAux << "Contop" << "Sempre in primo piano"
                                           << "Always on top" << true;
    QTest::newRow("alarm zone") << WindowNames::FrmAI << "Lz3" << "Zona 3" << "Zone 3" << false;
    QTest::newRow("alarm title, hidden") << WindowNames::FrmAI << "" << "ANTIFURTO" << "BURGLAR ALARM" << true;
    QTest::newRow("alarm heading, hidden") << WindowNames::FrmAI << "Lcentrale" << "Centrale" << "Control unit"
                                           << true;
    QTest::newRow("alarm zone, hidden") << WindowNames::FrmAI << "Lz0" << "Zona 0" << "Zone 0" << true;
}

void TestDeviceWindowsDemo::languageSwitchRetextsWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, italian);
    QFETCH(QString, english);
    QFETCH(bool, hidden);
    DemoProgram p;
    p.start();
    // An unloaded window gives "(not loaded)", so a comparison fails with readable text instead of
    // a null dereference.
    const auto shown = [&p, &window, &control] {
        const QWidget *w = p.services.devices.window(window);
        if (!w)
            return QStringLiteral("(not loaded)");
        return control.isEmpty() ? w->windowTitle() : w->findChild<QWidget *>(control)->property("text").toString();
    };
    press(p, window);
    QCOMPARE(shown(), italian);
    if (hidden) {
        // The close is expected to return false here, since hidden rows use the aux and alarm
        // windows, which are only hidden.
        QVERIFY(!closeAsWindowManager(p.services.devices.window(window)));
        QVERIFY(!p.services.devices.isVisible(window));
    }

    QVERIFY(switchLanguage(p, QStringLiteral("english")));
    // The text changes at once, even in a window that is hidden.
    QCOMPARE(shown(), english);
    if (hidden) {
        press(p, window);
        QVERIFY(p.services.devices.isVisible(window));
        QCOMPARE(shown(), english);
    }
}

QTEST_MAIN(TestDeviceWindowsDemo)
#include "tst_devicewindows_demo.moc"
