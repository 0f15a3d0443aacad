/*
 * Checks the alarm window (FrmAI) against the alarm state it reads when built and while it is
 * shown. Each test makes a DeviceFixture, sets alarm state or language texts in it, then builds
 * the window from the fixture's context. The window's pictures, zone lamps and captions are then
 * compared by object name. Some tests run frames through a TranslatorFixture and build the device
 * fixture on the translator's state, so the window sees what the translator decoded. Only a shown
 * window follows later changes, through its follower timer.
 */
#include "support/DeviceFixture.h"
#include "devices/alarm/FrmAI.h"
#include "devices/host/LampShape.h"
#include "devices/host/PictureBox.h"
#include "support/TranslatorFixture.h"
#include "engine/model/WindowNames.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

// The alarm window: its pictures and zone lamps from the state the translator keeps.
class TestAlarmWindow : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths writable locations to test folders, so saved window positions
    // do not reach the user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void beforeAnyFrame();
    void captionsFromTheLanguage_data();
    void captionsFromTheLanguage();
    void pictures_data();
    void pictures();
    void zoneFrameLightsItsLamp();
    void followsTheStateWhileOpen();
    void closingHides();
};

namespace {
// Looks the PictureBox up by its object name, such as "Istat", and returns the picture index it
// shows; the tests compare these indices and never the images.
int picture(const FrmAI &w, const char *icon) { return w.findChild<PictureBox *>(QString::fromLatin1(icon))->picture(); }
// Zone lamps are named "Szone" plus the zone number, so zone(w, 3) finds "Szone3".
LampShape *zone(const FrmAI &w, int z) { return w.findChild<LampShape *>(QStringLiteral("Szone%1").arg(z)); }
} // namespace

// A fixture with no state set gives the window's defaults. The loop starts at 1 because zone 0's
// lamp is not grey, and the check after the loop asserts just that.
void TestAlarmWindow::beforeAnyFrame()
{
    DeviceFixture f;
    FrmAI w(f.context());
    QCOMPARE(w.windowTitle(), QStringLiteral("ANTIFURTO"));
    QCOMPARE(picture(w, "Istat"), 2);
    QCOMPARE(picture(w, "Ipow"), 4);
    QCOMPARE(picture(w, "Ilock"), 5);
    QCOMPARE(picture(w, "Ibatt"), 8);
    for (int z = 1; z < FrmAI::ZoneRows; ++z)
        QCOMPARE(zone(w, z)->fill(), QColor(128, 128, 128));
    QVERIFY(zone(w, 0)->fill() != QColor(128, 128, 128));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Lz8"))->text(), QStringLiteral("Zona 8"));
}

// Each row gives six texts for the language keys, in the order of keys in the test, and the eight
// captions expected in the order the test reads them. "Control unit" is listed twice because
// AlUnit feeds both the Lcentrale label and the Istat tooltip. With empty texts, the first five
// captions still read the same. The zone labels fall back to "Zona" plus the number, while Lzone
// shows "Zone".
void TestAlarmWindow::captionsFromTheLanguage_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("language file") << QStringList{"Control unit", "Armed", "Battery", "Mains", "Zones", "Zone"}
                                   << QStringList{"Control unit", "Control unit", "Armed", "Battery", "Mains", "Zones",
                                                  "Zone 0", "Zone 8"};
    QTest::newRow("older file: built-in texts") << QStringList{"", "", "", "", "", ""}
                                                << QStringList{"Control unit", "Control unit", "Armed", "Battery",
                                                               "Mains", "Zone", "Zona 0", "Zona 8"};
}

void TestAlarmWindow::captionsFromTheLanguage()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, shown);
    DeviceFixture f;
    const QStringList keys{"AlUnit", "AlArmed", "AlBattery", "AlMains", "AlZones", "AlZone"};
    // Keys and texts pair by index, so both lists must stay six long and in the same order.
    for (int i = 0; i < keys.size(); ++i)
        f.state.lang.text.insert(keys.at(i), texts.at(i));
    // The texts are inserted before the window is built because the constructor reads the
    // captions; a change made later would not show.
    FrmAI w(f.context());
    QStringList captions{w.findChild<QLabel *>(QStringLiteral("Lcentrale"))->text()};
    for (const char *icon : {"Istat", "Ilock", "Ibatt", "Ipow"})
        captions << w.findChild<PictureBox *>(QString::fromLatin1(icon))->toolTip();
    for (const char *label : {"Lzone", "Lz0", "Lz8"})
        captions << w.findChild<QLabel *>(QString::fromLatin1(label))->text();
    QCOMPARE(captions, shown);
    // The lamp for zone 8 carries the same name as its label, so a screen reader hears the caption
    // the language gives.
    QCOMPARE(zone(w, 8)->accessibleName(), captions.last());
}

// element indexes StatoAllarme and value is written there. shown is the picture index the named
// icon must then show. For example, element 2 with value 2 gives Ibatt picture 9. With value 3 the
// battery picture keeps the default 8 that beforeAnyFrame checks.
void TestAlarmWindow::pictures_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("shown");
    QTest::newRow("system active") << 0 << 1 << QStringLiteral("Istat") << 1;
    QTest::newRow("system in maintenance") << 0 << 0 << QStringLiteral("Istat") << 2;
    QTest::newRow("engaged") << 1 << 1 << QStringLiteral("Ilock") << 6;
    QTest::newRow("battery ok") << 2 << 1 << QStringLiteral("Ibatt") << 7;
    QTest::newRow("battery unloaded") << 2 << 2 << QStringLiteral("Ibatt") << 9;
    QTest::newRow("battery: other value unchanged") << 2 << 3 << QStringLiteral("Ibatt") << 8;
    QTest::newRow("mains present") << 3 << 1 << QStringLiteral("Ipow") << 3;
}

void TestAlarmWindow::pictures()
{
    QFETCH(int, element);
    QFETCH(int, value);
    QFETCH(QString, icon);
    QFETCH(int, shown);
    DeviceFixture f;
    // The state is set before the window exists, so this checks what the constructor draws.
    // followsTheStateWhileOpen covers changes made while the window is open.
    f.state.live.StatoAllarme[size_t(element)] = value;
    FrmAI w(f.context());
    QCOMPARE(picture(w, qPrintable(icon)), shown);
}

// The frame goes through the translator first, and the fixture is built on the translator's state,
// so the window draws whatever that decoding left. The grey lamp of zone 2 shows that only the
// zone named by the frame was lit.
void TestAlarmWindow::zoneFrameLightsItsLamp()
{
    TranslatorFixture t;
    t.monitor(QStringLiteral("*5*11*#3##"));
    DeviceFixture f(t.state);
    FrmAI w(f.context());
    QCOMPARE(zone(w, 3)->fill(), QColor(0, 255, 0));
    QCOMPARE(zone(w, 2)->fill(), QColor(128, 128, 128));
}

// The lamps here change only through the follower timer, which is active only while the window is
// shown. That is why QTRY_COMPARE polls instead of comparing once.
void TestAlarmWindow::followsTheStateWhileOpen()
{
    TranslatorFixture t;
    DeviceFixture f(t.state);
    FrmAI w(f.context());
    w.show();
    QVERIFY(w.follower()->isActive());
    t.monitor(QStringLiteral("*5*8*##*5*11*#5##"));
    QTRY_COMPARE(picture(w, "Ilock"), 6);
    QTRY_COMPARE(zone(w, 5)->fill(), QColor(0, 255, 0));
    // A second frame turns zone 5 back to grey, so the follower tracks changes both ways and does
    // not only light lamps.
    t.monitor(QStringLiteral("*5*18*#5##"));
    QTRY_COMPARE(zone(w, 5)->fill(), QColor(128, 128, 128));
    w.hide();
    // Once hidden, the window stops polling the state.
    QVERIFY(!w.follower()->isActive());
}

// close() returns false because the window refuses to close and only hides. It also unticks the
// Alarm menu entry and saves its position, here y = 30 pixels stored as 30 × 15 = 450.
void TestAlarmWindow::closingHides()
{
    DeviceFixture f;
    FrmAI w(f.context());
    w.show();
    w.move(15, 30);
    f.menus->tick(MainMenus::Entry::Alarm, true);
    QVERIFY(!w.close());
    QVERIFY(!w.isVisible());
    QVERIFY(!f.menus->isTicked(MainMenus::Entry::Alarm));
    QCOMPARE(f.settings.read(QStringLiteral("FrmAi"), QStringLiteral("y"), QString()), QStringLiteral("450"));
}

QTEST_MAIN(TestAlarmWindow)
#include "tst_alarmwindow.moc"
