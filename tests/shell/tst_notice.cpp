/*
 * Checks the on-screen notice and its placement preview by driving their state machines directly
 * and inspecting the resulting windows, timers, settings and pixels. The Popup helper wires a
 * NoticePopup to its own temporary folder, engine state, options and built-in images, then calls
 * the timer slot Tpopup_Timer by hand, so each phase step (ComingIn, Held, GoingOut, Idle) is
 * deterministic. Positions are stored in twips at 15 per pixel, and the tests convert both ways.
 * FrmPrev tests check where the preview opens, what OK, Enter and Escape store, and that notices
 * queue behind it. One test lets the real QTimer run, to show the popup stops its timer once idle.
 */
#include "shell/snapping/Snapping.h"
#include "engine/model/EngineState.h"
#include "shell/notice/FrmMsg.h"
#include "shell/notice/FrmPrev.h"
#include "shell/icons/ImageList.h"
#include "shell/notice/NoticePopup.h"
#include "engine/config/ProgramSettings.h"
#include "engine/config/SettingKeys.h"
#include "shell/main/ShellOptions.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int PosX = 1500; // twips: 100 px
constexpr int PosY = 3000; // 200 px

// Bundles everything a NoticePopup needs; the members are destroyed in reverse order, so the popup
// goes before the state, options and images it was attached to.
struct Popup
{
    // All options are filled in before attach so the first notice sees them; later tests still
    // change options after construction and see the effect, so the popup reads them at notice time
    // rather than at attach time.
    explicit Popup(int effect, int tras = 255, int scheme = 0)
    {
        options.MsgPosX = QString::number(PosX);
        options.MsgPosY = PosY;
        options.OpzFx = quint8(effect);
        options.OpzMsgTras = quint8(tras);
        options.OpzMsgType = QString::number(scheme);
        // The program folder is the temporary folder, so any custom picture lookups stay inside
        // the test's own directory.
        state.programFolder = folder.path();
        images = ImageList::builtIn();
        popup.attach(state, options, images);
    }
    void notice(const QString &text = QStringLiteral("Luce cucina ON"), int ms = 1000)
    {
        // The second argument is a fixed string the tests never vary; ms is the hold time, which
        // later becomes the timer interval during the Held phase.
        popup.MostraMessaggio(text, QStringLiteral("*1*1*12##"), ms, 0);
    }
    // Ticks until the phase changes (at most `limit`); the number of ticks taken.
    int ticksUntilPhaseChanges(int limit = 100)
    {
        // Ticks go through the slot itself, not the QTimer, so no event loop or wall-clock time is
        // involved.
        const int phase = popup.FasePopup();
        for (int n = 1; n <= limit; ++n) {
            popup.Tpopup_Timer();
            if (popup.FasePopup() != phase)
                return n;
        }
        // A result of -1 means the phase stayed the same for every tick up to the limit, which
        // makes a comparison with an expected count fail instead of hanging.
        return -1;
    }

    // Declared first so that folder.path() is valid when the constructor body hands it to state.
    TestFolder folder;
    EngineState state;
    ShellOptions options;
    ImageList images;
    NoticePopup popup;
};

// Looks a label up by object name anywhere under the widget; it returns null if no such label
// exists, so callers rely on the notice window having been created.
QLabel *label(QWidget *w, const char *name) { return w->findChild<QLabel *>(QString::fromLatin1(name)); }

} // namespace

// Each private slot is a QtTest case; a slot with a _data twin runs once per row that the twin
// adds.
class TestNotice : public QObject
{
    Q_OBJECT

private slots:
    void slideComesInInThirtyOneStepsAndGoesOutAgain();
    void fadeRunsToTheTargetAndBack_data();
    void fadeRunsToTheTargetAndBack();
    void plainShowsAtOnceAndHoldsForItsTime_data();
    void plainShowsAtOnceAndHoldsForItsTime();
    void noticeDuringTheHoldRestartsIt();
    void noticeDuringTheSlideOutStartsFromTheBottom();
    void fadeNoticeDuringTheHoldLeavesInOneStep();
    void nothingWhileTheProgramCloses();
    void offScreenPositionUsesThePrimaryCorner_data();
    void offScreenPositionUsesThePrimaryCorner();
    void showsWithoutTakingTheFocus();
    void whiteOutlineRows_data();
    void whiteOutlineRows();
    void fontFollowsTheTextLength_data();
    void fontFollowsTheTextLength();
    void auxiliaryWindowOnTopAgainAfterTheNotice_data();
    void auxiliaryWindowOnTopAgainAfterTheNotice();
    void previewStoresItsPlaceOnlyOnOk();
    void noTicksOnceTheNoticeHasGone();
    void previewShowsTheNoticeAsItWillLook_data();
    void previewShowsTheNoticeAsItWillLook();
    void noticesWaitBehindThePreview_data();
    void noticesWaitBehindThePreview();
    void placeOutsideTheWorkAreaShowsInside_data();
    void placeOutsideTheWorkAreaShowsInside();
    void previewDraggedPastTheWorkAreaStaysInside();
};

// With the slide effect the window starts with zero height at PosY + 915 twips (915 = 61 px) and
// ends at PosY - 15, one pixel above its place. That is 930 twips of travel over 31 ticks of 10 ms
// each.
void TestNotice::slideComesInInThirtyOneStepsAndGoesOutAgain()
{
    Popup p(1);
    QVERIFY(!p.popup.Tpopup()->isActive());
    p.notice();
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::ComingIn));
    QCOMPARE(p.popup.heightTwips(), 0);
    QCOMPARE(p.popup.topTwips(), PosY + 915);
    QCOMPARE(p.popup.Tpopup()->interval(), 10);

    QCOMPARE(p.ticksUntilPhaseChanges(), 31);
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Held));
    QCOMPARE(p.popup.topTwips(), PosY - 15);
    QCOMPARE(p.popup.heightTwips(), 915);
    // 199 px is PosY's 200 px minus the one row the slide overshoots; 360 x 61 is the notice size
    // used throughout.
    QCOMPARE(p.popup.window()->geometry(), QRect(100, 199, 360, 61));
    QVERIFY(p.popup.window()->isVisible());
    QCOMPARE(p.popup.Tpopup()->interval(), 1000);

    // The single Held tick ends the hold after its interval, which is the ms given to notice().
    QCOMPARE(p.ticksUntilPhaseChanges(), 1);
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::GoingOut));
    QCOMPARE(p.ticksUntilPhaseChanges(), 31);
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Idle));
    QVERIFY(!p.popup.window()->isVisible());
    // Idle costs nothing: no timer runs until the next notice.
    QVERIFY(!p.popup.Tpopup()->isActive());
}

// The rows list the opacity after each tick. For 255 the rise goes 230, 240, then jumps to 255
// instead of 250, and the fall goes 25, 15, then 0 instead of 5. For a target of 5, the first step
// of 10 would overshoot, so the target is reached at once.
void TestNotice::fadeRunsToTheTargetAndBack_data()
{
    QTest::addColumn<int>("tras");
    QTest::addColumn<QList<int>>("in");
    QTest::addColumn<QList<int>>("out");
    QList<int> in, out;
    for (int v = 10; v <= 240; v += 10)
        in << v;
    in << 255;
    for (int v = 245; v >= 15; v -= 10)
        out << v;
    out << 0;
    QTest::newRow("255") << 255 << in << out;
    QTest::newRow("5: reached at once") << 5 << QList<int>{5} << QList<int>{0};
    // At 100 the fall goes 30, 20 and then straight to 0, so 10 never appears.
    QTest::newRow("100") << 100 << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}
                         << QList<int>{90, 80, 70, 60, 50, 40, 30, 20, 0};
}

void TestNotice::fadeRunsToTheTargetAndBack()
{
    QFETCH(int, tras);
    QFETCH(QList<int>, in);
    QFETCH(QList<int>, out);
    Popup p(2, tras);
    p.notice();
    QList<int> seen;
    // The size guard stops the loop at 100 ticks if the phase never leaves ComingIn.
    while (p.popup.FasePopup() == NoticePopup::ComingIn && seen.size() < 100) {
        p.popup.Tpopup_Timer();
        seen << p.popup.OpacitaPopup();
    }
    QCOMPARE(seen, in);
    // OpacitaPopup counts 0 to 255, and the window's opacity is the same value scaled to 0.0 to
    // 1.0.
    QCOMPARE(p.popup.window()->windowOpacity(), tras / 255.0);
    // A fade does not move the window, unlike the slide, which ends 15 twips above PosY.
    QCOMPARE(p.popup.topTwips(), PosY);
    // This tick ends the hold and moves the phase to GoingOut, so the loop below records only the
    // fall.
    p.popup.Tpopup_Timer();
    seen.clear();
    while (p.popup.FasePopup() == NoticePopup::GoingOut && seen.size() < 100) {
        p.popup.Tpopup_Timer();
        seen << p.popup.OpacitaPopup();
    }
    QCOMPARE(seen, out);
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Idle));
}

void TestNotice::plainShowsAtOnceAndHoldsForItsTime_data()
{
    QTest::addColumn<int>("effect");
    QTest::newRow("plain") << 0;
    // Effect 7 is outside the values the other tests use and is expected to behave exactly like 0.
    QTest::newRow("an unknown effect shows plainly") << 7;
}

void TestNotice::plainShowsAtOnceAndHoldsForItsTime()
{
    QFETCH(int, effect);
    Popup p(effect);
    p.notice(QStringLiteral("x"), 2500);
    // Plain shows in one tick with no overshoot, so the window sits at 200 px, not the slide's
    // 199.
    QCOMPARE(p.ticksUntilPhaseChanges(), 1);
    QCOMPARE(p.popup.topTwips(), PosY);
    QCOMPARE(p.popup.window()->geometry(), QRect(100, 200, 360, 61));
    QCOMPARE(p.popup.Tpopup()->interval(), 2500);
    p.popup.Tpopup_Timer();
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::GoingOut));
    p.popup.Tpopup_Timer();
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Idle));
    QVERIFY(!p.popup.window()->isVisible());
}

// A second notice during Held replaces the text and restarts the hold with the new time. The
// window stays where it is and does not slide in again.
void TestNotice::noticeDuringTheHoldRestartsIt()
{
    Popup p(1);
    p.notice(QStringLiteral("first"), 1000);
    p.ticksUntilPhaseChanges();
    p.notice(QStringLiteral("second"), 4000);
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Held));
    QCOMPARE(p.popup.Tpopup()->interval(), 4000);
    QVERIFY(p.popup.Tpopup()->isActive());
    QCOMPARE(p.popup.topTwips(), PosY - 15);
    // Both labels carry the text, and both must change.
    QCOMPARE(label(p.popup.window(), "Lstato1")->text(), QStringLiteral("second"));
    QCOMPARE(label(p.popup.window(), "Lstato0")->text(), QStringLiteral("second"));
}

// One tick ends the hold and five more are part of the slide out. A notice then resets height and
// top to the slide's starting values and needs all 31 steps again.
void TestNotice::noticeDuringTheSlideOutStartsFromTheBottom()
{
    Popup p(1);
    p.notice();
    p.ticksUntilPhaseChanges();
    p.popup.Tpopup_Timer();
    for (int n = 0; n < 5; ++n)
        p.popup.Tpopup_Timer();
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::GoingOut));
    p.notice(QStringLiteral("again"));
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::ComingIn));
    QCOMPARE(p.popup.heightTwips(), 0);
    QCOMPARE(p.popup.topTwips(), PosY + 915);
    QCOMPARE(p.ticksUntilPhaseChanges(), 31);
}

// During a faded hold, a new notice sets the opacity counter to 0 while the window is still fully
// opaque. The next tick goes straight to GoingOut and the one after to Idle, with no fade.
void TestNotice::fadeNoticeDuringTheHoldLeavesInOneStep()
{
    Popup p(2);
    p.notice();
    p.ticksUntilPhaseChanges();
    p.notice(QStringLiteral("second"));
    QCOMPARE(p.popup.OpacitaPopup(), 0);
    QCOMPARE(p.popup.window()->windowOpacity(), 1.0);
    p.popup.Tpopup_Timer();
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::GoingOut));
    p.popup.Tpopup_Timer();
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Idle));
}

// While InChiusura is set, a notice creates no window at all and starts no timer.
void TestNotice::nothingWhileTheProgramCloses()
{
    Popup p(1);
    p.state.InChiusura = true;
    p.notice();
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Idle));
    QVERIFY(!p.popup.Tpopup()->isActive());
    QVERIFY(p.popup.window() == nullptr);
}

void TestNotice::offScreenPositionUsesThePrimaryCorner_data()
{
    // availableGeometry is the work area without task bars; geometry is the whole screen. The
    // fallback corner is the work area's bottom-right minus the 360 x 61 notice size.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint corner(area.right() + 1 - 360, area.bottom() + 1 - 61);
    QTest::addColumn<QString>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QPoint>("expected");
    // 300 twips are 20 px. On a screen more than about 2200 px tall the y twips pass 32767, so the
    // value must not be held in 16 bits.
    QTest::newRow("on screen, low on it (beyond 16 bits for a tall screen too)")
        << QString::number(15 * 20) << (screen.bottom() - 61) * 15 << QPoint(20, screen.bottom() - 61);
    QTest::newRow("far right of every screen") << QString::number((screen.right() + 500) * 15) << PosY << corner;
    QTest::newRow("far below every screen") << QString::number(PosX) << 40000 * 15 << corner;
    // An x that does not parse as a number is treated like an off-screen place.
    QTest::newRow("not a number") << QStringLiteral("abc") << PosY << corner;
}

void TestNotice::offScreenPositionUsesThePrimaryCorner()
{
    QFETCH(QString, x);
    QFETCH(int, y);
    QFETCH(QPoint, expected);
    Popup p(0);
    p.options.MsgPosX = x;
    p.options.MsgPosY = y;
    p.notice();
    // Plain effect: one tick makes the window visible at its final place.
    p.popup.Tpopup_Timer();
    QCOMPARE(p.popup.window()->pos(), expected);
}

void TestNotice::showsWithoutTakingTheFocus()
{
    Popup p(0);
    p.notice();
    p.popup.Tpopup_Timer();
    FrmMsg *w = p.popup.window();
    QVERIFY(w->isVisible());
    // Together these flags give a frameless, always-on-top tool window that never takes focus, so
    // a notice cannot steal keyboard input from the user's window.
    for (Qt::WindowType flag : {Qt::WindowDoesNotAcceptFocus, Qt::WindowStaysOnTopHint, Qt::Tool,
                                Qt::FramelessWindowHint})
        QVERIFY(w->windowFlags().testFlag(flag));
    QVERIFY(w->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(w->focusPolicy(), Qt::NoFocus);
}

// Each row is a pixel and whether it lies inside the white scheme's rounded outline; the outline
// covers rows 0 to 60 of the 360 x 61 notice, with corners cut away.
void TestNotice::whiteOutlineRows_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("inside");
    QTest::newRow("top left corner cut") << QPoint(0, 0) << false;
    QTest::newRow("row 0 starts at 9") << QPoint(9, 0) << true;
    QTest::newRow("row 0 before 9") << QPoint(8, 0) << false;
    QTest::newRow("row 0 ends at 350") << QPoint(350, 0) << true;
    QTest::newRow("row 0 after 350") << QPoint(351, 0) << false;
    // In row 3 the region has two spans that join, so the row is covered from 3 up to 358.
    QTest::newRow("row 3: both entries join up to 358") << QPoint(358, 3) << true;
    QTest::newRow("row 3: 359 cut") << QPoint(359, 3) << false;
    QTest::newRow("row 3 starts at 3") << QPoint(3, 3) << true;
    QTest::newRow("middle, full width left") << QPoint(0, 30) << true;
    QTest::newRow("middle, full width right") << QPoint(359, 30) << true;
    QTest::newRow("row 60 ends at 351") << QPoint(351, 60) << true;
    QTest::newRow("row 60 cut at 352") << QPoint(352, 60) << false;
    QTest::newRow("below the last row") << QPoint(100, 61) << false;
}

void TestNotice::whiteOutlineRows()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, inside);
    QCOMPARE(FrmMsg::whiteOutline().contains(pixel), inside);
    // Only the White scheme sets a window mask, and it equals whiteOutline; Gray has no mask.
    QCOMPARE(FrmMsg(FrmMsg::White, QString()).mask().contains(pixel), inside);
    QVERIFY(FrmMsg(FrmMsg::Gray, QString()).mask().isEmpty());
}

// 33 characters is the longest text that keeps the 12-point font; from 34 on it drops to 11.
void TestNotice::fontFollowsTheTextLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("points");
    QTest::newRow("33 characters") << 33 << 12;
    QTest::newRow("34 characters") << 34 << 11;
}

void TestNotice::fontFollowsTheTextLength()
{
    QFETCH(int, length);
    QFETCH(int, points);
    Popup p(0);
    p.notice(QString(length, QLatin1Char('a')));
    for (const char *name : {"Lstato0", "Lstato1"}) {
        QCOMPARE(label(p.popup.window(), name)->font().pointSize(), points);
        QVERIFY(label(p.popup.window(), name)->font().bold());
    }
}

void TestNotice::auxiliaryWindowOnTopAgainAfterTheNotice_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("kept on top: on top again") << true;
    QTest::newRow("not kept on top: left alone") << false;
}

// The auxiliary window is found by the object names FrmAux and Contop. Its stays-on-top flag after
// the notice follows the checkbox.
void TestNotice::auxiliaryWindowOnTopAgainAfterTheNotice()
{
    QFETCH(bool, checked);
    QWidget aux;
    aux.setObjectName(QStringLiteral("FrmAux"));
    auto *contop = new QCheckBox(&aux);
    contop->setObjectName(QStringLiteral("Contop"));
    contop->setChecked(checked);
    aux.show();
    Popup p(0);
    p.notice();
    // Three phase changes for a plain notice: shown, hold ended, gone.
    p.ticksUntilPhaseChanges();
    p.ticksUntilPhaseChanges();
    p.ticksUntilPhaseChanges();
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Idle));
    QCOMPARE(aux.windowFlags().testFlag(Qt::WindowStaysOnTopHint), checked);
    // In Qt, changing a visible widget's window flags hides it, so this checks that the window is
    // shown again after its flag is set.
    QVERIFY(aux.isVisible());
}

void TestNotice::previewStoresItsPlaceOnlyOnOk()
{
    TestFolder folder;
    ProgramSettings settings(folder.settingsFile());
    ShellOptions options;
    options.MsgPosX = QStringLiteral("1500");
    options.MsgPosY = 3000;
    {
        // The preview opens at the stored place (1500 and 3000 twips are 100 and 200 px) and is
        // docked, presumably to that place, as Snapping reports. Rejecting it after a move must
        // leave settings and options untouched.
        FrmPrev cancelled(settings, options);
        cancelled.show();
        QCOMPARE(cancelled.pos(), QPoint(100, 200));
        QVERIFY(Snapping::isDocked(&cancelled));
        cancelled.move(10, 10);
        cancelled.reject();
    }
    QCOMPARE(settings.read(SettingKeys::MsgPosX), QString());
    QCOMPARE(options.MsgPosY, 3000);

    FrmPrev prev(settings, options);
    prev.show();
    // 40 and 300 px become the 600 and 4500 twips that OK writes both to the settings file and to
    // the shared options.
    prev.move(40, 300);
    auto *ok = prev.findChild<QPushButton *>(QStringLiteral("Cok"));
    QVERIFY(ok);
    QCOMPARE(ok->accessibleName(), QStringLiteral("OK"));
    ok->click();
    QCOMPARE(prev.result(), int(QDialog::Accepted));
    QCOMPARE(settings.read(SettingKeys::MsgPosX), QStringLiteral("600"));
    QCOMPARE(settings.read(SettingKeys::MsgPosY), QStringLiteral("4500"));
    QCOMPARE(options.MsgPosX, QStringLiteral("600"));
    QCOMPARE(options.MsgPosY, 4500);
    QVERIFY(!Snapping::isDocked(&prev));
    QVERIFY(!prev.isVisible());

    // A stored place off every screen: the preview opens where the notice would show.
    options.MsgPosX = QStringLiteral("9999999");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Only the constructor runs here, no show, so the position is chosen on construction; off
    // every screen it is the work area's bottom-right corner.
    QCOMPARE(FrmPrev(settings, options).pos(), QPoint(area.right() + 1 - 360, area.bottom() + 1 - 61));
}

void TestNotice::previewShowsTheNoticeAsItWillLook_data()
{
    QTest::addColumn<int>("scheme");
    // The custom scheme reads mymsg.jpg from the program folder named in the preview's last
    // argument.
    QTest::addColumn<bool>("ownPicture"); // a mymsg.jpg in the program folder
    QTest::newRow("blue") << int(FrmMsg::Blue) << false;
    QTest::newRow("gray") << int(FrmMsg::Gray) << false;
    QTest::newRow("white, with its outline") << int(FrmMsg::White) << false;
    QTest::newRow("custom: mymsg.jpg") << int(FrmMsg::Custom) << true;
}

// The preview is the notice itself with a sample line: the same background, picture, text
// and outline, under the instruction and the OK button.
void TestNotice::previewShowsTheNoticeAsItWillLook()
{
    QFETCH(int, scheme);
    QFETCH(bool, ownPicture);
    TestFolder folder;
    if (ownPicture) {
        QImage own(FrmMsg::Width, FrmMsg::Height, QImage::Format_RGB32);
        own.fill(QColor(200, 30, 40));
        QVERIFY(own.save(folder.filePath(QStringLiteral("mymsg.jpg"))));
    }
    ProgramSettings settings(folder.settingsFile());
    ShellOptions options;
    options.OpzMsgType = QString::number(scheme);
    const QString line = QStringLiteral("Monitor del bus avviato");
    // The extra arguments give the program folder and the sample line the preview shows in its
    // embedded FrmMsg named sample.
    FrmPrev prev(settings, options, nullptr, {folder.path(), line});
    auto *sample = prev.findChild<FrmMsg *>(QStringLiteral("sample"));
    QVERIFY(sample);
    QCOMPARE(label(sample, "Lstato1")->text(), line);

    FrmMsg notice(scheme, folder.path());
    // The reference notice is built with the same line, an empty second text and the same 32 px
    // picture, so the two renders can be compared pixel by pixel.
    notice.setTexts(line, QString(), QIcon(QStringLiteral(":/notice/notice-picture.svg")).pixmap(32, 32));
    // Below the instruction and left of the button, the preview is pixel for pixel the notice.
    const QImage shown = prev.grab().toImage();
    const QImage expected = notice.grab().toImage();
    // For White only the pixels inside the outline are compared; for the other schemes the whole
    // compared area counts.
    const QRegion outline = scheme == FrmMsg::White ? FrmMsg::whiteOutline() : QRegion(prev.rect());
    int differing = 0;
    // Rows from 20 down to the notice height and columns below 280 exclude the instruction at the
    // top and the OK button at the right.
    for (int y = 20; y < FrmMsg::Height; ++y)
        for (int x = 0; x < 280; ++x)
            differing += outline.contains(QPoint(x, y)) && shown.pixel(x, y) != expected.pixel(x, y);
    QCOMPARE(differing, 0);
    QCOMPARE(prev.mask(), scheme == FrmMsg::White ? FrmMsg::whiteOutline() : QRegion());
    // The own picture is a flat red, and JPEG is lossy, so only a strong red channel is required
    // where the picture shows.
    if (ownPicture)
        QVERIFY(QColor(shown.pixel(20, 55)).red() > 150);
}

void TestNotice::noticesWaitBehindThePreview_data()
{
    QTest::addColumn<QString>("close"); // how the preview is left
    QTest::addColumn<bool>("stored");
    QTest::newRow("OK clicked") << "click" << true;
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("Escape") << "escape" << false;
}

// While the preview is up the notice makes way; the latest notice that came meanwhile shows
// once the preview goes. The preview takes its OK, Enter and Escape itself.
void TestNotice::noticesWaitBehindThePreview()
{
    QFETCH(QString, close);
    QFETCH(bool, stored);
    Popup p(0);
    p.notice(QStringLiteral("before"));
    p.popup.Tpopup_Timer();
    QVERIFY(p.popup.window()->isVisible());

    ProgramSettings settings(p.folder.settingsFile());
    // The preview shares the popup's options, so a place it stores is where later notices appear.
    FrmPrev prev(settings, p.options);
    // Registering the preview makes the popup hide its notice and go Idle as soon as the preview
    // is shown, and hold back new notices until the preview closes.
    p.popup.waitFor(&prev);
    prev.show();
    QVERIFY(p.popup.waiting());
    QVERIFY(!p.popup.window()->isVisible());
    QCOMPARE(p.popup.FasePopup(), int(NoticePopup::Idle));
    p.notice(QStringLiteral("during, first"));
    p.notice(QStringLiteral("during, latest"));
    // Pending events are delivered, and the notices must still not appear or start the timer while
    // the preview is up.
    QCoreApplication::processEvents();
    QVERIFY(!p.popup.window()->isVisible());
    QVERIFY(!p.popup.Tpopup()->isActive());

    auto *ok = prev.findChild<QPushButton *>(QStringLiteral("Cok"));
    // Enter acts like the OK button and stores the place; Escape rejects and stores nothing.
    if (close == QLatin1String("click"))
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        QTest::keyClick(&prev, close == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Escape);
    QVERIFY(!prev.isVisible());
    QCOMPARE(prev.result(), int(stored ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(settings.read(SettingKeys::MsgPosX).isEmpty(), !stored);
    QVERIFY(!p.popup.waiting());
    // Only the latest of the notices held back is shown: one tick makes it visible and its text
    // must be the second one.
    p.popup.Tpopup_Timer();
    QTRY_VERIFY(p.popup.window()->isVisible());
    QCOMPARE(label(p.popup.window(), "Lstato1")->text(), QStringLiteral("during, latest"));
}

void TestNotice::noTicksOnceTheNoticeHasGone()
{
    // The real timer this time: in, held 50 ms, out, and then silence.
    Popup p(1);
    // The spy counts real timeouts. The phase change below is awaited with QTRY, which spins the
    // event loop so the QTimer actually fires.
    QSignalSpy ticks(p.popup.Tpopup(), &QTimer::timeout);
    p.notice(QStringLiteral("x"), 50);
    QTRY_COMPARE_WITH_TIMEOUT(p.popup.FasePopup(), int(NoticePopup::Idle), 5000);
    // At least 31 slide-in ticks, one hold tick and 31 slide-out ticks must have fired.
    QVERIFY(ticks.size() >= 31 + 1 + 31);
    // Gone means its timer stopped, not merely that its ticks now do nothing.
    QVERIFY(!p.popup.Tpopup()->isActive());
    QVERIFY(!p.popup.window()->isVisible());
}

void TestNotice::placeOutsideTheWorkAreaShowsInside_data()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // right and bottom are the largest x and y that keep the whole 360 x 61 notice inside the work
    // area.
    const int right = area.x() + area.width() - 360;
    const int bottom = area.y() + area.height() - 61;
    QTest::addColumn<int>("effect");
    QTest::addColumn<QPoint>("stored"); // pixels
    QTest::addColumn<QPoint>("shown");  // the notice's place, pixels
    QTest::newRow("inside: as stored") << 0 << QPoint(area.x() + 40, area.y() + 50) << QPoint(area.x() + 40, area.y() + 50);
    // A place 22 px below that limit is pulled up to the bottom of the work area, so the notice
    // does not cover the task bar.
    QTest::newRow("22 px under the bottom (over a task bar)") << 0 << QPoint(right, bottom + 22) << QPoint(right, bottom);
    QTest::newRow("past the right and the bottom") << 2 << QPoint(right + 50, bottom + 40) << QPoint(right, bottom);
    QTest::newRow("above the top, plain") << 0 << QPoint(area.x() + 10, area.y() - 30) << QPoint(area.x() + 10, area.y());
    // The slide ends a row above its place: that row is inside too.
    QTest::newRow("above the top, sliding")
        << 1 << QPoint(area.x() + 10, area.y() - 30) << QPoint(area.x() + 10, area.y() + 1);
}

// A stored place that would put the notice outside the work area (over a task bar or a panel,
// partly off the screen) shows it inside, at the nearest place.
void TestNotice::placeOutsideTheWorkAreaShowsInside()
{
    QFETCH(int, effect);
    QFETCH(QPoint, stored);
    QFETCH(QPoint, shown);
    Popup p(effect);
    // Pixels are stored as twips, 15 per pixel, the same form the settings use.
    p.options.MsgPosX = QString::number(stored.x() * 15);
    p.options.MsgPosY = stored.y() * 15;
    // placeTwips gives the place already clamped, and pixels converts twips back, so the table's
    // pixel values can be compared directly.
    const QPointF at = NoticePopup::placeTwips(p.options);
    QCOMPARE(QPoint(NoticePopup::pixels(at.x()), NoticePopup::pixels(at.y())), shown);

    p.notice();
    // With plain or fade this runs one tick or until the fade completes; with the slide it runs
    // the full slide, so the window is at its final place.
    while (p.popup.FasePopup() == NoticePopup::ComingIn)
        p.popup.Tpopup_Timer();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.contains(p.popup.window()->geometry()));
}

// Dragged 22 px down from its place above the task bar, the preview stays above it, and OK
// stores a place inside the work area.
void TestNotice::previewDraggedPastTheWorkAreaStaysInside()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TestFolder folder;
    ProgramSettings settings(folder.settingsFile());
    ShellOptions options;
    // The stored place is the bottom-right corner of the work area, so any move down or right
    // would leave it.
    const QPoint corner(area.x() + area.width() - 360, area.y() + area.height() - 61);
    options.MsgPosX = QString::number(corner.x() * 15);
    options.MsgPosY = corner.y() * 15;
    FrmPrev prev(settings, options);
    prev.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prev));
    QCOMPARE(prev.pos(), corner);

    const QPoint grab = corner + QPoint(100, 20);
    // Mouse events are built and sent straight to the preview, with local positions mapped from
    // the global ones, so dragging is tested without a real cursor.
    const auto mouse = [&prev](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent e(type, prev.mapFromGlobal(global), prev.mapFromGlobal(global), global, Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(&prev, &e);
    };
    mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    mouse(QEvent::MouseMove, grab + QPoint(0, 22), Qt::LeftButton);
    // A move 22 px down is refused: the preview stays at the corner instead of crossing the work
    // area's bottom.
    QCOMPARE(prev.pos(), corner);
    // Up again with the cursor where it was grabbed.
    mouse(QEvent::MouseMove, grab + QPoint(-200, -100), Qt::LeftButton);
    // Dragging up and left follows the cursor exactly, keeping the offset where the window was
    // grabbed, even after the refused move.
    QCOMPARE(prev.pos(), corner + QPoint(-200, -100));
    mouse(QEvent::MouseMove, grab + QPoint(0, 40), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grab + QPoint(0, 40), Qt::NoButton);
    // Dropped 40 px below the grab point, the window ends back at the corner, the lowest place
    // inside the work area.
    QCOMPARE(prev.pos(), corner);

    prev.findChild<QPushButton *>(QStringLiteral("Cok"))->click();
    // OK stores the clamped corner, not the place the cursor was dropped.
    QCOMPARE(options.MsgPosY, corner.y() * 15);
    QCOMPARE(settings.read(SettingKeys::MsgPosY), QString::number(corner.y() * 15));
}

// QTEST_MAIN creates the application and runs every private slot; including the moc output is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestNotice)
#include "tst_notice.moc"
