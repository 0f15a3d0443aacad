/*
 * Exercises the zone pill window FrmProbe against a DeviceFixture that records sent frames,
 * settings and menu ticks. Each test builds a fresh fixture, gives its context to the window, and
 * drives the window through its slots (pZona, Tempset, Knob, pCol, Tagg_Timer, menuChosen) or
 * through keyboard and window-manager events. It then checks the labels, colours, timer, frames
 * and saved settings. pZona is called before anything that depends on the zone, since the zone
 * decides what is polled and which saved place is read.
 */
#include "support/DeviceFixture.h"
#include "support/WindowManagerClose.h"
#include "devices/probe/FrmProbe.h"
#include "engine/config/SettingKeys.h"
#include "engine/model/WindowNames.h"
#include "shell/services/WindowUtils.h"

#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

// The pill of a thermoregulation zone: its texts and colours, its poll and its closing.
class TestProbeWindow : public QObject
{
    Q_OBJECT

private slots:
    // Test mode keeps QStandardPaths away from the user's own locations, so settings the windows
    // save go to a throwaway place.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void outline();
    void setPointTexts_data();
    void setPointTexts();
    void modes();
    void pollFrames_data();
    void pollFrames();
    void pollInterval_data();
    void pollInterval();
    void closing_data();
    void closing();
    void keyboardReachesItsMenu_data();
    void keyboardReachesItsMenu();
    void placeAndTemperatureOfItsZone();
};

namespace {
// The label must exist under that object name, so the names used by the tests have to match the
// window's children.
QString text(const FrmProbe &p, const char *label) { return p.findChild<QLabel *>(QString::fromLatin1(label))->text(); }
QString colour(const FrmProbe &p, const char *label)
{
    // Reads the WindowText role, which colours the label's text, and formats it as "r, g, b" so
    // the tests can compare it with contains.
    const QColor c = p.findChild<QLabel *>(QString::fromLatin1(label))->palette().color(QPalette::WindowText);
    return QStringLiteral("%1, %2, %3").arg(c.red()).arg(c.green()).arg(c.blue());
}
} // namespace

void TestProbeWindow::outline()
{
    // The region comes from a static call, so the shape is checked without building a window.
    const QRegion r = FrmProbe::RitagliaRegion();
    QCOMPARE(r.boundingRect(), QRect(0, 0, 130, 36));
    // The bounding box is 130 by 36, and the corners are cut in steps. On the top row the first
    // two pixels are gone: (1,0) is out and (2,0) is in. On the next row only the first pixel is
    // gone: (0,1) is out and (1,1) is in. From the third row the edge is whole: (0,2) is in.
    for (const QPoint &in : {QPoint(2, 0), QPoint(127, 0), QPoint(1, 1), QPoint(0, 2), QPoint(129, 33), QPoint(2, 35)})
        QVERIFY2(r.contains(in), qPrintable(QStringLiteral("%1,%2").arg(in.x()).arg(in.y())));
    for (const QPoint &out : {QPoint(1, 0), QPoint(128, 0), QPoint(0, 1), QPoint(129, 1), QPoint(0, 34), QPoint(128, 35)})
        QVERIFY2(!r.contains(out), qPrintable(QStringLiteral("%1,%2").arg(out.x()).arg(out.y())));
}

void TestProbeWindow::setPointTexts_data()
{
    // The first character of each push picks the slot, and the rest of the string is its argument.
    QTest::addColumn<QStringList>("pushes"); // "S" set point or "K" knob, then the text
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("set point before offset") << QStringList{QStringLiteral("S21.0°C"), QStringLiteral("K+1")}
                                             << QStringList{QStringLiteral("21.0°C ()"), QStringLiteral("21.0°C (+1)")};
    // The label keeps both halves apart. Pushing the offset first shows an empty set point before
    // " (-2)", and a later set point fills in only its own half.
    QTest::newRow("offset before set point") << QStringList{QStringLiteral("K-2"), QStringLiteral("S19.5°C")}
                                             << QStringList{QStringLiteral(" (-2)"), QStringLiteral("19.5°C (-2)")};
}

void TestProbeWindow::setPointTexts()
{
    QFETCH(QStringList, pushes);
    QFETCH(QStringList, shown);
    DeviceFixture f;
    FrmProbe p(f.context());
    // The label is checked after every push, so each row's shown list has one entry per push.
    for (int i = 0; i < pushes.size(); ++i) {
        const QString value = pushes.at(i).mid(1);
        if (pushes.at(i).startsWith(QLatin1Char('S')))
            p.Tempset(value);
        else
            p.Knob(value);
        QCOMPARE(text(p, "Lsetp"), shown.at(i));
    }
    // Temperatura is given the bare number and shows it with the unit appended.
    p.Temperatura(QStringLiteral("20.4"));
    QCOMPARE(text(p, "Ltemp"), QStringLiteral("20.4°C"));
}

void TestProbeWindow::modes()
{
    DeviceFixture f;
    FrmProbe p(f.context());
    // A new window starts grey, with white name text.
    QCOMPARE(p.picture(), FrmProbe::Grey);
    QVERIFY(colour(p, "Lname").contains(QStringLiteral("255, 255, 255")));
    p.pCol(1);
    QCOMPARE(p.picture(), FrmProbe::Blue);
    QVERIFY(colour(p, "Lname").contains(QStringLiteral("186, 210, 222")));
    QVERIFY(colour(p, "Lsetp").contains(QStringLiteral("193, 199, 213")));
    p.pCol(2);
    QCOMPARE(p.picture(), FrmProbe::Red);
    QVERIFY(colour(p, "Lname").contains(QStringLiteral("255, 208, 208")));
    QVERIFY(colour(p, "Lsetp").contains(QStringLiteral("197, 194, 216")));
    // A value of 7 also gives red, so values past 2 do not fall back to grey.
    p.pCol(7);
    QCOMPARE(p.picture(), FrmProbe::Red);
    QVERIFY(colour(p, "Lname").contains(QStringLiteral("255, 208, 208")));
    p.pCol(0);
    QCOMPARE(p.picture(), FrmProbe::Grey);
}

void TestProbeWindow::pollFrames_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QStringList>("tcp");
    QTest::addColumn<QStringList>("usb");
    // On the command link the requests go joined into one frame that holds one more request than
    // the serial case. On the serial link they go as three separate frames.
    QTest::newRow("command link: one joined request with the valves")
        << false << QStringList{QStringLiteral("*#4*7*0##*#4*7*12##*#4*7*13##*#4*7*19##")} << QStringList{};
    QTest::newRow("serial link: three requests, logged")
        << true << QStringList{}
        << QStringList{QStringLiteral("*#4*7*0##"), QStringLiteral("*#4*7*12##"), QStringLiteral("*#4*7*13##")};
}

void TestProbeWindow::pollFrames()
{
    QFETCH(bool, serial);
    QFETCH(QStringList, tcp);
    QFETCH(QStringList, usb);
    DeviceFixture f;
    f.state.link.ModoUsb = serial;
    FrmProbe p(f.context());
    p.pZona(7);
    // Loading the zone arms Tagg at 100 ms for the first poll, and QTRY_VERIFY spins the event
    // loop until that poll goes out.
    QCOMPARE(p.Tagg()->interval(), 100);
    QTRY_VERIFY(!f.sender.tcp.isEmpty() || !f.sender.usb.isEmpty());
    QCOMPARE(f.sender.tcp, tcp);
    QCOMPARE(f.sender.usb, usb);
}

void TestProbeWindow::pollInterval_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<int>("interval");
    // The expected values fit 30000 + draw × 5000, cut down to a whole number. A draw of 0.5 gives
    // 32500, and 0.99999 gives 4999.95, kept as 34999, so the interval stays between 30000 and
    // 34999 ms.
    QTest::newRow("lowest draw") << 0.0 << 30000;
    QTest::newRow("middle") << 0.5 << 32500;
    QTest::newRow("highest draw") << 0.99999 << 34999;
}

void TestProbeWindow::pollInterval()
{
    QFETCH(double, draw);
    QFETCH(int, interval);
    DeviceFixture f;
    f.draw = draw;
    FrmProbe p(f.context());
    p.pZona(1);
    // Calling the timer slot directly stands in for the first poll going out, after which Tagg is
    // re-armed with the drawn interval.
    p.Tagg_Timer();
    QCOMPARE(p.Tagg()->interval(), interval);
    QVERIFY(p.Tagg()->isActive());
}

void TestProbeWindow::closing_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("byWindowManager"); // else from its menu's Exit
    for (const bool wm : {false, true}) {
        const char *how = wm ? "window manager" : "menu";
        QTest::addRow("the only window, %s", how) << QStringLiteral("3") << 3 << QString() << wm;
        // Closing the middle entry of "1,3,5" leaves "1,5", with no doubled or stray comma.
        QTest::addRow("one of several, %s", how) << QStringLiteral("1,3,5") << 3 << QStringLiteral("1,5") << wm;
        // Closing 12 leaves "2", so an entry is removed by its whole number, and the 2 that ends
        // the list is left alone.
        QTest::addRow("the first of two, %s", how) << QStringLiteral("12,2") << 12 << QStringLiteral("2") << wm;
    }
}

// However it is closed, the window unloads: its zone leaves the open list, it never polls
// again and its place is kept; the last one closed unticks the window menu's entry.
void TestProbeWindow::closing()
{
    QFETCH(QString, open);
    QFETCH(int, zone);
    QFETCH(QString, left);
    QFETCH(bool, byWindowManager);
    DeviceFixture f;
    f.shellOptions.SondeAperte = open;
    // The menu entry starts ticked, so the check below shows that only closing the last window
    // unticks it.
    f.menus->tick(MainMenus::Entry::Probe, true);
    QPointer<FrmProbe> p = new FrmProbe(f.context());
    // Gone before the fixture, whatever check fails.
    const auto gone = qScopeGuard([&p] { delete p.data(); });
    // Registers the window as its zone's open one. Closing must clear this entry, as checked after
    // the wait.
    f.shellOptions.FinestreSonda[size_t(zone)] = p.data();
    p->setWindowTitle(WindowNames::probeCaption(zone));
    p->pZona(zone);
    // This pixel place is what closing must save, converted with twipsPerPixelX.
    p->move(210, 340);
    p->show();
    // Closed before its first poll, which is due 100 ms after it loaded.
    QVERIFY(p->Tagg()->isActive());
    if (byWindowManager)
        QVERIFY(closeAsWindowManager(p.data()));
    else
        p->menuChosen(1);
    QCOMPARE(f.shellOptions.SondeAperte, left);
    QCOMPARE(f.menus->isTicked(MainMenus::Entry::Probe), !left.isEmpty());
    // No longer the zone's open window for the translator.
    QVERIFY(p.isNull() || p->windowTitle() != WindowNames::probeCaption(zone));

    // Twice the first poll's delay on a precise timer: by then the poll would have gone out.
    QTimer due;
    due.setTimerType(Qt::PreciseTimer);
    due.setSingleShot(true);
    QSignalSpy passed(&due, &QTimer::timeout);
    due.start(200);
    QVERIFY(passed.wait());
    // By now the window has been deleted, so closing unloaded it rather than only hiding it.
    QVERIFY(p.isNull());
    QVERIFY(f.shellOptions.FinestreSonda[size_t(zone)].isNull());
    QCOMPARE(f.sender.sent, QStringList());
    // The saved x is 210 pixels times twipsPerPixelX, rounded to the nearest whole number.
    QCOMPARE(f.settings.read(WindowNames::probeCaption(zone), SettingKeys::PosX, QString()),
             QString::number(std::lround(210 * WindowUtils::twipsPerPixelX())));
}

void TestProbeWindow::keyboardReachesItsMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("menu"); // else the key closes the window at once
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
    // Escape closes the window with no menu. That is why the wait after the branch expects the
    // window gone in every row.
    QTest::newRow("Escape: as Exit") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
}

// Opened without the focus, the window takes it when brought forward; then the keyboard
// does what the right button does.
void TestProbeWindow::keyboardReachesItsMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, menu);
    DeviceFixture f;
    f.shellOptions.SondeAperte = QStringLiteral("2,3");
    QPointer<FrmProbe> p = new FrmProbe(f.context());
    p->pZona(3);
    // The window shows without taking activation but still accepts focus, so activateWindow below
    // can hand it the keyboard.
    QVERIFY(p->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!(p->windowFlags() & Qt::WindowDoesNotAcceptFocus));
    p->show();
    p->activateWindow();
    QTRY_VERIFY(p->isActiveWindow());

    QTest::keyClick(p.data(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (menu) {
        QMenu *m = p->findChild<QMenu *>(QStringLiteral("menu"));
        QVERIFY(m);
        QTRY_VERIFY(m->isVisible());
        // The menu holds the single Exit action, and that action is its default.
        QCOMPARE(m->actions().size(), 1);
        QCOMPARE(m->defaultAction()->text(), QStringLiteral("Exit"));
        // Opened from the keyboard, it hangs below the window, not wherever the mouse is.
        QCOMPARE(m->pos().x(), p->mapToGlobal(QPoint()).x());
        // Opening it again while it is up leaves the one menu.
        QTest::keyClick(p.data(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A second press while the menu is up still leaves one menu child.
        QCOMPARE(p->findChildren<QMenu *>().size(), 1);
        // Triggering Exit closes the window, just as Escape does in the other row.
        m->defaultAction()->trigger();
    }
    QTRY_VERIFY(p.isNull());
    // Closing zone 3 leaves only 2 in the open list.
    QCOMPARE(f.shellOptions.SondeAperte, QStringLiteral("2"));
}

void TestProbeWindow::placeAndTemperatureOfItsZone()
{
    DeviceFixture f;
    // The zone's live temperature is read when the zone is loaded.
    f.state.live.TempSonde[4] = QStringLiteral("21.5");
    // A saved x of 1500 and y of 3000 become (100, 200) below, so the fixture converts at 15 per
    // pixel. The later move to 120 is saved as 1800 when the window is destroyed at the end of the
    // block.
    f.settings.save(WindowNames::probeCaption(4), QStringLiteral("x"), QStringLiteral("1500"));
    f.settings.save(WindowNames::probeCaption(4), QStringLiteral("y"), QStringLiteral("3000"));
    {
        FrmProbe p(f.context());
        p.move(300, 400);
        // Moving before pZona shows that the saved place overrides wherever the window had been
        // put.
        p.pZona(4);
        QCOMPARE(p.pos(), QPoint(100, 200));
        QCOMPARE(text(p, "Ltemp"), QStringLiteral("21.5°C"));
        p.move(120, 220);
    }
    QCOMPARE(f.settings.read(WindowNames::probeCaption(4), QStringLiteral("x"), QString()), QStringLiteral("1800"));
    // A zone without a saved place stays where the main window put it.
    FrmProbe q(f.context());
    q.move(300, 400);
    q.pZona(5);
    QCOMPARE(q.pos(), QPoint(300, 400));
    // Zone 5 has no live temperature, so the label stays empty rather than showing a bare unit.
    QCOMPARE(text(q, "Ltemp"), QString());
}

QTEST_MAIN(TestProbeWindow)
#include "tst_probewindow.moc"
