/*
 * Checks where device windows open. The placement rule is run on made-up desks, the reachability
 * check is run on saved places, and real windows are opened through the host or built and measured
 * one by one. Each case builds a Desk holding the work area, the main frame and the bottom of its
 * chrome. It asks DevicePlacement for a default place and checks the rectangle against the work
 * area, the chrome, the notice corner, the probe stack and the windows already placed. Any overlap
 * is turned into a message that names the pair.
 */
#include "devices/alarm/FrmAI.h"
#include "devices/aux/FrmAux.h"
#include "devices/camera/CameraContext.h"
#include "devices/camera/FrmCamera.h"
#include "devices/host/DeviceHost.h"
#include "devices/host/DevicePlacement.h"
#include "devices/host/SavedPosition.h"
#include "devices/meters/FrmMeter.h"
#include "devices/meters/MeterVariant.h"
#include "devices/probe/FrmProbe.h"
#include "devices/scenarios/FrmScen.h"
#include "engine/config/SettingKeys.h"
#include "engine/model/WindowNames.h"
#include "shell/character/SpeakingCharacter.h"
#include "shell/notice/NoticeCorner.h"
#include "support/DeviceFixture.h"
#include "support/RecordingLogPane.h"
#include "support/RecordingMessageBox.h"

#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <memory>

using DevicePlacement::Desk;

namespace {

// Checks each unordered pair once, since the inner loop starts after the outer one. It reports the
// first overlap in key order as "A over B". An empty or one-entry map gives the empty string,
// which is what the tests compare against.
QString overlapBetween(const QMap<QString, QRect> &rects)
{
    for (auto a = rects.cbegin(); a != rects.cend(); ++a)
        for (auto b = std::next(a); b != rects.cend(); ++b)
            if (a.value().intersects(b.value()))
                return a.key() + QStringLiteral(" over ") + b.key();
    return {};
}

} // namespace

// Where the device windows open when they have no saved place, and when a saved place wins.
class TestDevicePlacement : public QObject
{
    Q_OBJECT

private slots:
    void slotsBesideTheMainWindow_data();
    void slotsBesideTheMainWindow();
    void reachable_data();
    void reachable();
    void windowsOpenAtTheirPlaces_data();
    void windowsOpenAtTheirPlaces();
    void realWindowsAtCommonWidths_data();
    void realWindowsAtCommonWidths();
};

// chromeBottom is absolute. It sits 90 pixels below the frame's top in most rows, 86 pixels in the
// maximised row and 180 pixels at scale 2.0.
void TestDevicePlacement::slotsBesideTheMainWindow_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<int>("chromeBottom");
    QTest::addColumn<bool>("allBeside");
    QTest::addColumn<double>("scale");

    QTest::newRow("wide screen, main at the left") << QRect(0, 0, 1920, 1040) << QRect(0, 0, 900, 700) << 90 << true << 1.0;
    QTest::newRow("main at the right edge") << QRect(0, 0, 1920, 1040) << QRect(1020, 120, 900, 700) << 210 << true << 1.0;
    QTest::newRow("main in the middle") << QRect(0, 0, 1920, 1040) << QRect(600, 200, 700, 600) << 290 << true << 1.0;
    QTest::newRow("top panel, main low") << QRect(0, 28, 1600, 972) << QRect(40, 700, 800, 290) << 790 << true << 1.0;
    QTest::newRow("second screen right of the first")
        << QRect(1920, 0, 1280, 984) << QRect(2000, 50, 560, 480) << 140 << true << 1.0;
    QTest::newRow("screen left of the primary")
        << QRect(-1280, 0, 1280, 1024) << QRect(-1200, 300, 560, 480) << 390 << true << 1.0;
    // allBeside is false here, so slots may lie over the main frame's panes but still not over its
    // chrome strip or over each other.
    QTest::newRow("small screen") << QRect(0, 0, 1024, 738) << QRect(0, 0, 640, 480) << 90 << false << 1.0;
    QTest::newRow("laptop, main in the middle")
        << QRect(0, 0, 1280, 720) << QRect(240, 80, 800, 560) << 170 << false << 1.0;
    QTest::newRow("maximised") << QRect(0, 0, 1366, 728) << QRect(0, 0, 1366, 728) << 86 << false << 1.0;
    QTest::newRow("twice the pixels") << QRect(0, 0, 3840, 2100) << QRect(0, 0, 1800, 1400) << 180 << true << 2.0;
    // The frame starts 300 pixels left of the work area, yet every slot must still fall wholly
    // inside the work area.
    QTest::newRow("main partly off the screen") << QRect(0, 0, 1280, 1024) << QRect(-300, 50, 900, 700) << 140 << true << 1.0;
}

void TestDevicePlacement::slotsBesideTheMainWindow()
{
    QFETCH(QRect, workArea);
    QFETCH(QRect, mainFrame);
    QFETCH(int, chromeBottom);
    QFETCH(bool, allBeside);
    QFETCH(double, scale);
    Desk desk;
    desk.workArea = workArea;
    desk.mainFrame = mainFrame;
    desk.chromeBottom = chromeBottom;
    // The chrome is the strip across the top of the main frame, down to chromeBottom. For "main at
    // the right edge" that is QRect(1020, 120, 900, 90).
    const QRect chrome(mainFrame.x(), mainFrame.y(), mainFrame.width(), chromeBottom - mainFrame.y());

    {
        QMap<QString, QRect> taken;
        // Every placed window must get a place, and its slot at this scale must lie inside the
        // work area and off the chrome. The slots are collected to check that no two overlap.
        for (const QString &name : DevicePlacement::placedWindows()) {
            const auto at = DevicePlacement::defaultPlace(name, desk, scale);
            QVERIFY2(at, qPrintable(name));
            const QRect slot(*at, DevicePlacement::slotSize(name, scale));
            QVERIFY2(workArea.contains(slot), qPrintable(name));
            QVERIFY2(!slot.intersects(chrome), qPrintable(name));
            if (allBeside)
                QVERIFY2(!slot.intersects(mainFrame), qPrintable(name));
            taken.insert(name, slot);
        }
        QCOMPARE(overlapBetween(taken), QString());
    }
    // FrmOpt gets an empty optional, so it cannot be among the placed windows checked above.
    QVERIFY(!DevicePlacement::defaultPlace(WindowNames::FrmOpt, desk));
}

// The sliver row spans x 1910 to 2109 against an area ending at 1919. That leaves ten columns on
// screen, and it is not reachable. The bottom row spans y 1020 to 1169 against an area ending at
// 1039. That leaves twenty rows, including the window's top, and it is reachable.
void TestDevicePlacement::reachable_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<bool>("expected");

    const QList<QRect> one{QRect(0, 0, 1920, 1040)};
    const QList<QRect> two{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    QTest::newRow("inside") << one << QRect(100, 100, 200, 150) << true;
    QTest::newRow("on a second screen") << two << QRect(2500, 400, 200, 150) << true;
    QTest::newRow("second screen gone") << one << QRect(2500, 400, 200, 150) << false;
    QTest::newRow("only a sliver at the right") << one << QRect(1910, 100, 200, 150) << false;
    QTest::newRow("a strip left at the bottom") << one << QRect(100, 1020, 200, 150) << true;
    QTest::newRow("above the top") << one << QRect(100, -150, 200, 150) << false;
    QTest::newRow("negative, no screen there") << two << QRect(-900, 200, 200, 150) << false;
}

void TestDevicePlacement::reachable()
{
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, window);
    QFETCH(bool, expected);
    QCOMPARE(DevicePlacement::reachable(window, areas), expected);
}

// A saved place is in twips. The expected (400, 300) below is 6000 by 4500 twips at fifteen twips
// to the pixel. 90000 twips is expected to lie off every screen, so the window falls back to its
// default place.
void TestDevicePlacement::windowsOpenAtTheirPlaces_data()
{
    QTest::addColumn<QPoint>("mainAt");
    QTest::addColumn<QPoint>("savedVoltTwips"); // null: nothing saved
    QTest::addColumn<bool>("savedWins");

    // QPoint::isNull is also true for (0, 0), so no row can save the origin. mainAt is never
    // tested for null.
    QTest::newRow("nothing saved") << QPoint(0, 0) << QPoint() << false;
    QTest::newRow("main moved right") << QPoint(420, 10) << QPoint() << false;
    QTest::newRow("saved on the screen") << QPoint(0, 0) << QPoint(6000, 4500) << true;
    QTest::newRow("saved off every screen") << QPoint(0, 0) << QPoint(90000, 4500) << false;
}

void TestDevicePlacement::windowsOpenAtTheirPlaces()
{
    QFETCH(QPoint, mainAt);
    QFETCH(QPoint, savedVoltTwips);
    QFETCH(bool, savedWins);

    // The main window is shown and exposed before any device opens, so placement reads a real
    // frame and screen.
    DeviceFixture f;
    f.mainWindow.setCentralWidget(new QWidget);
    f.mainWindow.resize(360, 300);
    f.mainWindow.move(mainAt);
    f.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow));
    if (!savedVoltTwips.isNull()) {
        f.settings.save(WindowNames::FrmVolt, SettingKeys::PosX, QString::number(savedVoltTwips.x()));
        f.settings.save(WindowNames::FrmVolt, SettingKeys::PosY, QString::number(savedVoltTwips.y()));
    }

    DeviceHost host;
    host.setMainWindow(&f.mainWindow);
    host.setProbeZones([] { return 3; });
    const QRect notice = NoticeCorner::defaultRect();
    const QRect probes = DevicePlacement::probeStack(notice, 3);
    const DeviceContext context = f.context();
    host.addWindow(WindowNames::FrmVolt, [context] { return new FrmMeter(context, MeterVariant::volt()); });
    host.addWindow(WindowNames::FrmAmp, [context] { return new FrmMeter(context, MeterVariant::amp()); });
    host.addWindow(WindowNames::FrmWatt, [context] { return new FrmMeter(context, MeterVariant::watt()); });
    host.addWindow(WindowNames::FrmScen, [context] { return new FrmScen(context); });
    host.addWindow(WindowNames::FrmAI, [context] { return new FrmAI(context); });
    host.addWindow(WindowNames::FrmAux, [context] { return new FrmAux(context); });

    // Runs from the frame's top-left corner to where the central widget's top meets the window's
    // right edge, in screen coordinates. That covers the title bar, menu bar and toolbars but none
    // of the panes.
    const QRect chrome(f.mainWindow.frameGeometry().topLeft(),
                       f.mainWindow.centralWidget()->mapToGlobal(QPoint(f.mainWindow.width(), 0)));
    QMap<QString, QRect> opened;
    for (const QString &name : {WindowNames::FrmVolt, WindowNames::FrmAmp, WindowNames::FrmWatt, WindowNames::FrmScen,
                                WindowNames::FrmAI, WindowNames::FrmAux}) {
        QVERIFY(host.show(name, false));
        QWidget *w = host.window(name);
        // Each window fits the slot the rule keeps for it.
        const QSize slot = DevicePlacement::slotSize(name);
        QVERIFY2(w->width() <= slot.width() && w->height() <= slot.height(), qPrintable(name));
        opened.insert(name, w->frameGeometry());
    }

    const QRect volt = opened.value(WindowNames::FrmVolt);
    // A reachable saved place wins outright. FrmVolt is then dropped from the checks below, which
    // apply only to default places.
    if (savedWins) {
        QCOMPARE(volt.topLeft(), QPoint(400, 300));
        opened.remove(WindowNames::FrmVolt);
    } else {
        // Otherwise FrmVolt must sit exactly where the rule puts it on the desk read from the live
        // main window. This includes the row where the main window has moved right.
        const auto place = DevicePlacement::defaultPlace(WindowNames::FrmVolt, DevicePlacement::deskOf(&f.mainWindow));
        QCOMPARE(volt.topLeft(), *place);
    }
    // Each window at its default place must stay off the chrome, the notice corner and the
    // three-probe stack. It must also stay inside the available area of the main window's screen
    // and off every other window.
    for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
        QVERIFY2(!it.value().intersects(chrome), qPrintable(it.key()));
        QVERIFY2(!it.value().intersects(notice) && !it.value().intersects(probes), qPrintable(it.key()));
        QVERIFY2(f.mainWindow.screen()->availableGeometry().contains(it.value()), qPrintable(it.key()));
    }
    QCOMPARE(overlapBetween(opened), QString());
}

void TestDevicePlacement::realWindowsAtCommonWidths_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QStringList>("firstOpen"); // opened before the others, in this order
    QTest::addColumn<QStringList>("overMain");  // the windows that find no room beside it
    QTest::addColumn<QStringList>("toolbar");   // ...nor over its panes: over its menu bar and toolbar
    // The program's window (780 x 540 and its frame) where a window manager centres it, a task
    // bar of 32 pixels at the bottom, two probe zones and the character on them. At 1280 the
    // alarm window misses the room at the left by two pixels of the gap; the camera is wider
    // than either side; at 1366 the character takes the room the channels had at the right.
    // At 1024 the meters go above the main window and the rest over it; the alarm window
    // finds room only at the right of its toolbar, whichever window comes first.
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QStringList{}
                                << QStringList{"FrmScen", "FrmAI", "FrmAux", "FrmCamera"} << QStringList{"FrmAI"};
    // overMain lists names in the order the windows open. Opening FrmAux and FrmAI first puts them
    // at its head, and the rest follow in the list's own order.
    QTest::newRow("1024 x 768, the channels and the alarm open first")
        << QSize(1024, 768) << QStringList{"FrmAux", "FrmAI"}
        << QStringList{"FrmAux", "FrmAI", "FrmScen", "FrmCamera"} << QStringList{"FrmAI"};
    QTest::newRow("1024 x 768, the camera first")
        << QSize(1024, 768) << QStringList{"FrmCamera"} << QStringList{"FrmCamera", "FrmScen", "FrmAI", "FrmAux"}
        << QStringList{"FrmAI"};
    QTest::newRow("1280 x 800") << QSize(1280, 800) << QStringList{} << QStringList{"FrmAI", "FrmCamera"}
                                << QStringList{};
    QTest::newRow("1366 x 768") << QSize(1366, 768) << QStringList{} << QStringList{"FrmAux", "FrmCamera"}
                                << QStringList{};
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QStringList{} << QStringList{} << QStringList{};
}

// The windows as built, opened one after the other: each finds room by its own size, clear
// of the windows already open, the notice's corner, the probe stack and the character, and
// beside the main window wherever there is room for it there.
void TestDevicePlacement::realWindowsAtCommonWidths()
{
    QFETCH(QSize, screen);
    QFETCH(QStringList, firstOpen);
    QFETCH(QStringList, overMain);
    QFETCH(QStringList, toolbar);
    constexpr int Taskbar = 32;
    const QRect geometry(QPoint(0, 0), screen);
    // The 788 by 575 frame is centred in the space above the task bar. At 1024 x 768 it sits at
    // (118, 80): (1024 - 788) / 2 = 118, and (768 - 32 - 575) / 2 rounds down to 80.
    const QRect main(QPoint((screen.width() - 788) / 2, (screen.height() - Taskbar - 575) / 2), QSize(788, 575));
    const QRect notice = NoticeCorner::defaultRect(geometry, Taskbar);
    const QRect probes = DevicePlacement::probeStack(notice, 2);
    // For two zones the stack sits at the screen's right edge, directly above the notice corner,
    // and is two probes high.
    QCOMPARE(probes, QRect(screen.width() - FrmProbe::Width, notice.y() - 2 * FrmProbe::Height, FrmProbe::Width,
                           2 * FrmProbe::Height));

    Desk desk;
    desk.workArea = geometry.adjusted(0, 0, 0, -Taskbar);
    desk.mainFrame = main;
    // Ninety pixels of title, menu bar and toolbar below the frame's top.
    desk.chromeBottom = main.y() + 90;
    // The character's corner is worked out from the same notice and probe stack. All three go into
    // keepClear so the rule avoids them.
    const QRect character(SpeakingCharacter::cornerPlace(QSize(240, 254), geometry, desk.workArea, notice, {probes}),
                          QSize(240, 254));
    desk.keepClear = {notice, probes, character};

    DeviceFixture f;
    for (int i = 1; i <= 8; ++i)
        f.state.model.NomiAux[size_t(i)] = QStringLiteral("Channel %1").arg(i);
    RecordingMessageBox messages;
    RecordingLogPane log{QStringLiteral("Tlog")};
    const DeviceContext c = f.context();
    const CameraContext camera{f.state, f.settings, messages, f.sender, &log, {}};
    QList<std::pair<QString, std::function<QWidget *()>>> windows{
        {WindowNames::FrmVolt, [c] { return new FrmMeter(c, MeterVariant::volt()); }},
        {WindowNames::FrmAmp, [c] { return new FrmMeter(c, MeterVariant::amp()); }},
        {WindowNames::FrmWatt, [c] { return new FrmMeter(c, MeterVariant::watt()); }},
        {WindowNames::FrmScen, [c] { return new FrmScen(c); }},
        {WindowNames::FrmAI, [c] { return new FrmAI(c); }},
        {WindowNames::FrmAux, [c] { return new FrmAux(c); }},
        {WindowNames::FrmCamera, [camera] { return new FrmCamera(camera); }},
    };
    // stable_partition moves the firstOpen windows to the front and keeps the rest in list order.
    // sort then orders that front block by position in firstOpen. For {FrmAux, FrmAI} the
    // partition gives FrmAI, FrmAux, FrmVolt and so on, and the sort swaps the first two. Every
    // name in firstOpen must be in the list, or the sorted block would reach past the partitioned
    // windows.
    std::stable_partition(windows.begin(), windows.end(), [&](const auto &w) { return firstOpen.contains(w.first); });
    std::sort(windows.begin(), windows.begin() + firstOpen.size(), [&](const auto &a, const auto &b) {
        return firstOpen.indexOf(a.first) < firstOpen.indexOf(b.first);
    });
    QMap<QString, QRect> opened;
    QStringList over;
    QStringList overChrome;
    for (const auto &[name, make] : windows) {
        // Each window is built, measured and destroyed within its pass. It is never shown.
        const std::unique_ptr<QWidget> w(make());
        const QSize size = DevicePlacement::ownSize(w.get(), name);
        // The slot is the window's own size but where the window grows by its own controls.
        if (name != WindowNames::FrmCamera)
            QCOMPARE(size, w->windowFlags() & Qt::FramelessWindowHint ? w->size() : w->size() + QSize(8, 32));
        // Placed at scale 1.0 with the measured size rather than a fixed slot size.
        const auto at = DevicePlacement::defaultPlace(name, desk, 1.0, size);
        QVERIFY2(at, qPrintable(name));
        const QRect rect(*at, size);
        QVERIFY2(desk.workArea.contains(rect), qPrintable(name));
        const QRect chrome(main.x(), main.y(), main.width(), desk.chromeBottom - main.y());
        // Landing on the chrome is recorded rather than failed. The toolbar column names the
        // windows expected there.
        if (rect.intersects(chrome))
            overChrome << name;
        // Clear of the notice's corner, the probe stack and the character by the gap between
        // windows, and of every window already open.
        for (const QRect &kept : {notice, probes, character})
            QVERIFY2(!rect.intersects(kept.adjusted(-8, -8, 8, 8)), qPrintable(name));
        for (auto it = opened.cbegin(); it != opened.cend(); ++it)
            QVERIFY2(!rect.intersects(it.value()), qPrintable(name + QStringLiteral(" over ") + it.key()));
        if (rect.intersects(main))
            over << name;
        // Each placed window joins keepClear and desk.open before the next one is placed. This is
        // why the opening order changes where later windows go.
        opened.insert(name, rect);
        desk.keepClear << rect;
        desk.open << name;
    }
    QCOMPARE(over, overMain);
    QCOMPARE(overChrome, toolbar);
}

QTEST_MAIN(TestDevicePlacement)
#include "tst_deviceplacement.moc"
