/*
 * Exercises the tray menu built by TrayMenu and the click, balloon and timer handling of TrayIcon.
 * The Menu fixture fills the language texts, one named scenario and one launch program, and wires
 * every menu action to a lambda that appends a label to done, so a test checks what a choice
 * triggered by comparing that list. describe flattens a built QMenu into one line per action,
 * which menuEntries compares with the expected layout. The TrayIcon tests call activated,
 * showStatus and the balloon methods directly, then watch the signals with QSignalSpy and the
 * Tclick and Tpop timers through their accessors.
 */
#include "shell/main/DeviceWindows.h"
#include "engine/model/EngineState.h"
#include "engine/config/ProgramIdentity.h"
#include "engine/config/ProgramSettings.h"
#include "engine/config/SettingKeys.h"
#include "support/TestFolder.h"
#include "shell/services/TrayIcon.h"
#include "shell/tray/TrayMenu.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

namespace {

// Window source that answers provides only for names in its list; menuEntries uses it to give
// FrmOpt and frmAbout, whose absence leaves Options and About greyed.
class SomeWindows : public NoDeviceWindows
{
public:
    explicit SomeWindows(QStringList names) : m_names(std::move(names)) {}
    bool provides(const QString &name) const override { return m_names.contains(name); }

private:
    QStringList m_names;
};

struct Menu
{
    // folder is declared before settings, and members are built in declaration order, so the
    // settings file exists before ProgramSettings opens it; keep that order.
    Menu() : settings(folder.settingsFile())
    {
        auto &t = state.lang.text;
        t.insert(QStringLiteral("Open"), QStringLiteral("Open Tervalia"));
        t.insert(QStringLiteral("Traystart"), QStringLiteral("Start the monitor"));
        t.insert(QStringLiteral("Traystop"), QStringLiteral("Stop the monitor"));
        t.insert(QStringLiteral("Options"), QStringLiteral("Options"));
        t.insert(QStringLiteral("Exit"), QStringLiteral("Exit"));
        state.lang.NomiProg = {QStringLiteral("calc"), QStringLiteral("...")};
        // The test data expect this scenario as the third entry (index 2) of the submenu, enabled
        // and showing Cinema, while the entry after it stays greyed.
        state.model.ScenariF420[3].defined = QStringLiteral("1");
        state.model.ScenariF420[3].name = QStringLiteral("Cinema");
        settings.save(SettingKeys::LaunchSection, SettingKeys::launchProgKey(1), QStringLiteral("1"));
        settings.save(SettingKeys::LaunchSection, SettingKeys::launchPathKey(1), QStringLiteral("/usr/bin/calc"));
        // Actions are given in the order restore, monitor, show window, exit, scenario, open URL.
        // The lambdas capture this, so a Menu must stay where it was built: a moved copy would
        // leave them appending to the old object.
        menu = std::make_unique<TrayMenu>(
            state, settings,
            TrayMenu::Actions{[this] { done << QStringLiteral("restore"); },
                              [this] { done << QStringLiteral("monitor"); },
                              [this](const QString &name) { done << QStringLiteral("show ") + name; },
                              [this] { done << QStringLiteral("exit"); },
                              [this](int k) { done << QStringLiteral("scenario %1").arg(k); },
                              [this](const QUrl &url) { done << QStringLiteral("open ") + url.toString(); }});
    }

    TestFolder folder;
    EngineState state;
    ProgramSettings settings;
    std::unique_ptr<TrayMenu> menu;
    QStringList done;
};

// One line per entry: identifier, text (or "-"), and its state.
QStringList describe(const QMenu &menu)
{
    QStringList out;
    for (const QAction *a : menu.actions()) {
        // A separator prints "-", a submenu entry prints its menu's title and every other action
        // its text; for example "1 Open Tervalia (default)" or "5 ... (greyed)".
        QString line = QString::number(TrayMenu::identifier(a)) + QLatin1Char(' ')
                       + (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->title() : a->text());
        if (!a->isEnabled())
            line += QStringLiteral(" (greyed)");
        if (menu.defaultAction() == a)
            line += QStringLiteral(" (default)");
        out << line;
    }
    return out;
}

} // namespace

class TestTray : public QObject
{
    Q_OBJECT

private slots:
    void menuEntries_data();
    void menuEntries();
    void scenarioSubmenu();
    void menuChoices_data();
    void menuChoices();
    void launchSlotWithoutPathOpensNothing();
    void clickShowsStatusOnlyWhenNoDoubleClickFollows();
    void rightClickAsksForTheMenu();
    void statusText();
    void balloons();
    void nothingWhileClosingOrWithoutTray();
};

// monitorImage 1 gives the Start entry and 2 the Stop entry. Both separators after the programs
// and before About carry identifier 6, and the scenario submenu entry carries 0.
void TestTray::menuEntries_data()
{
    QTest::addColumn<int>("monitorImage");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("monitor off, no options or about window yet")
        << 1 << QStringList{}
        << QStringList{"1 Open Tervalia (default)", "2 Start the monitor", "3 -", "4 calc", "5 ... (greyed)", "6 -",
                       "7 Options (greyed)", "8 -", "0 Scenari", "6 -", "9 About.. (greyed)", "10 Exit"};
    QTest::newRow("monitor on, both windows there")
        << 2 << QStringList{QStringLiteral("FrmOpt"), QStringLiteral("frmAbout")}
        << QStringList{"1 Open Tervalia (default)", "2 Stop the monitor", "3 -", "4 calc", "5 ... (greyed)", "6 -",
                       "7 Options", "8 -", "0 Scenari", "6 -", "9 About..", "10 Exit"};
}

void TestTray::menuEntries()
{
    QFETCH(int, monitorImage);
    QFETCH(QStringList, windows);
    QFETCH(QStringList, expected);
    Menu m;
    const auto menu = m.menu->build(monitorImage, SomeWindows(windows));
    QCOMPARE(describe(*menu), expected);
}

// The submenu sits at position 8 of the top-level actions and holds 16 entries numbered 101 to
// 116.
void TestTray::scenarioSubmenu()
{
    Menu m;
    const auto menu = m.menu->build(1, NoDeviceWindows());
    const QMenu *sub = menu->actions().at(8)->menu();
    QVERIFY(sub);
    QCOMPARE(sub->actions().size(), 16);
    QCOMPARE(TrayMenu::identifier(sub->actions().first()), 101);
    QCOMPARE(TrayMenu::identifier(sub->actions().last()), 116);
    QVERIFY(sub->actions().at(2)->isEnabled());
    QVERIFY(sub->actions().at(2)->text().contains(QStringLiteral("Cinema")));
    QVERIFY(!sub->actions().at(3)->isEnabled());
}

void TestTray::menuChoices_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("open") << 1 << QStringList{"restore"};
    QTest::newRow("start/stop") << 2 << QStringList{"monitor"};
    QTest::newRow("first program") << 4 << QStringList{"open file:///usr/bin/calc"};
    QTest::newRow("options") << 7 << QStringList{"show FrmOpt"};
    QTest::newRow("about") << 9 << QStringList{"show frmAbout"};
    QTest::newRow("exit") << 10 << QStringList{"exit"};
    QTest::newRow("scenario 1") << 101 << QStringList{"scenario 1"};
    QTest::newRow("scenario 16") << 116 << QStringList{"scenario 16"};
    // Identifiers with no action behind them, a dismissed menu's 0, a separator's 3 and 117 past
    // the last scenario, must trigger nothing, so done stays empty.
    QTest::newRow("dismissed") << 0 << QStringList{};
    QTest::newRow("a separator's number") << 3 << QStringList{};
    QTest::newRow("past the scenarios") << 117 << QStringList{};
}

void TestTray::menuChoices()
{
    QFETCH(int, id);
    QFETCH(QStringList, expected);
    Menu m;
    m.menu->act(id);
    QCOMPARE(m.done, expected);
}

// Slot 2 is enabled in the settings but has no path: its entry (index 4, identifier 5) becomes
// enabled, yet choosing it opens nothing.
void TestTray::launchSlotWithoutPathOpensNothing()
{
    Menu m;
    m.settings.save(SettingKeys::LaunchSection, SettingKeys::launchProgKey(2), QStringLiteral("1"));
    QVERIFY(m.menu->build(1, NoDeviceWindows())->actions().at(4)->isEnabled());
    m.menu->act(TrayMenu::Prog2);
    QVERIFY(m.done.isEmpty());
}

// A single Trigger only starts Tclick for the double-click interval; the status signal comes when
// that timer fires, and the wait allows 2000 ms beyond the interval.
void TestTray::clickShowsStatusOnlyWhenNoDoubleClickFollows()
{
    const bool closing = false;
    TrayIcon tray(closing, false);
    QSignalSpy status(&tray, &TrayIcon::statusRequested);
    QSignalSpy restore(&tray, &TrayIcon::restoreRequested);

    tray.activated(QSystemTrayIcon::Trigger);
    QVERIFY(status.isEmpty());
    QVERIFY(tray.Tclick()->isActive());
    QCOMPARE(tray.Tclick()->interval(), QApplication::doubleClickInterval());
    QVERIFY(status.wait(QApplication::doubleClickInterval() + 2000));
    QCOMPARE(status.size(), 1);
    QVERIFY(restore.isEmpty());

    // A double click: the first click is withdrawn, the window comes back, no balloon.
    tray.showStatus(QStringLiteral("up"));
    tray.activated(QSystemTrayIcon::Trigger);
    tray.activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(restore.size(), 1);
    QVERIFY(!tray.Tclick()->isActive());
    QVERIFY(!tray.Tpop()->isActive());
    QCOMPARE(tray.balloonText(), QString());
    QCOMPARE(status.size(), 1);

    // The next single click is a click again, and the status it brings is the only one since:
    // the withdrawn click, due before it, would have come first.
    tray.activated(QSystemTrayIcon::Trigger);
    QVERIFY(status.wait(QApplication::doubleClickInterval() + 2000));
    QVERIFY(!tray.Tclick()->isActive());
    QCOMPARE(status.size(), 2);
}

// Context asks for the menu once, with no status request.
void TestTray::rightClickAsksForTheMenu()
{
    const bool closing = false;
    TrayIcon tray(closing, false);
    QSignalSpy menu(&tray, &TrayIcon::menuRequested);
    QSignalSpy status(&tray, &TrayIcon::statusRequested);
    tray.activated(QSystemTrayIcon::Context);
    QCOMPARE(menu.size(), 1);
    // Other mouse messages do nothing.
    for (int m : {512, 513, 517, 521})
        tray.Form_MouseMove(m);
    QCOMPARE(menu.size(), 1);
    QVERIFY(status.isEmpty());
}

// With no last message the status is the RClick text alone; with one it is the Lastmsg text, CRLF,
// the time, " : " and the message. Only minutes and seconds, 05:07, are checked, so the hour's
// format is left open.
void TestTray::statusText()
{
    LanguageTexts lang;
    lang.text.insert(QStringLiteral("RClick"), QStringLiteral("Right-click the icon for the menu"));
    lang.text.insert(QStringLiteral("Lastmsg"), QStringLiteral("Last message:"));
    LiveState live;
    QCOMPARE(TrayMenu::statusText(lang, live), QStringLiteral("Right-click the icon for the menu"));
    live.UltimoMessaggio = QStringLiteral("Luce cucina ON");
    live.OraUltimoMessaggio = QTime(9, 5, 7);
    const QString text = TrayMenu::statusText(lang, live);
    QVERIFY2(text.startsWith(QStringLiteral("Last message:\r\n")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" : Luce cucina ON")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("05:07")), qPrintable(text));
}

// MSG replaces an earlier balloon, carries the application title and leaves Tpop stopped, while
// showStatus starts Tpop at 10000 ms so its balloon goes away on its own.
void TestTray::balloons()
{
    const bool closing = false;
    TrayIcon tray(closing, true);
    tray.I_Show();
    tray.MostraBalloon(QStringLiteral("first"), QStringLiteral("A"));
    tray.MSG(QStringLiteral("A new version is out"));
    QCOMPARE(tray.balloonText(), QStringLiteral("A new version is out"));
    QCOMPARE(tray.balloonTitle(), ProgramIdentity::TitoloApp);
    QVERIFY(!tray.Tpop()->isActive());

    tray.showStatus(QStringLiteral("status"));
    QCOMPARE(tray.balloonText(), QStringLiteral("status"));
    QVERIFY(tray.Tpop()->isActive());
    QCOMPARE(tray.Tpop()->interval(), 10000);
    // The 10 seconds, hastened: the balloon goes and the timer stops.
    tray.Tpop()->start(1);
    QTRY_COMPARE(tray.balloonText(), QString());
    QVERIFY(!tray.Tpop()->isActive());
}

// I_Show shows no icon while closing is true, nor when the second constructor argument is false.
void TestTray::nothingWhileClosingOrWithoutTray()
{
    bool closing = true;
    TrayIcon tray(closing, true);
    tray.I_Show();
    QVERIFY(!tray.isShown());
    closing = false;
    TrayIcon none(closing, false);
    none.I_Show();
    QVERIFY(!none.isShown());
    // Idle: no timer runs.
    for (const TrayIcon *t : {&tray, &none}) {
        QVERIFY(!t->Tpop()->isActive());
        QVERIFY(!t->Tclick()->isActive());
    }
}

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
