/*
 * Drives the notice window through its phases on one timer: Idle, then ComingIn, Held and
 * GoingOut, then Idle again. MostraMessaggio records the latest texts and starts or extends a
 * notice, and Tpopup_Timer advances it one step per tick with the effect chosen in the options.
 * Text changes are gathered into one queued showLatest per event-loop turn. attach must come
 * first, because frmMsg, picture and placeTwips read the attached options, state and pictures.
 * waitFor holds notices back while a preview window is up, and end hides the window and puts
 * checked on-top auxiliary windows back above it.
 */
#include "shell/notice/NoticePopup.h"

#include "engine/model/EngineState.h"
#include "shell/notice/FrmMsg.h"
#include "shell/notice/NoticeCorner.h"
#include "shell/icons/ImageList.h"
#include "shell/main/ShellOptions.h"
#include "shell/services/TopLevelWindows.h"
#include "shell/services/WindowUtils.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

NoticePopup::NoticePopup(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("Tpopup"));
    connect(m_timer, &QTimer::timeout, this, &NoticePopup::Tpopup_Timer);
}

// Deleting through the QPointer is harmless when the window is already gone, because the pointer
// is then null.
NoticePopup::~NoticePopup() { delete m_window.data(); }

void NoticePopup::attach(const EngineState &state, const ShellOptions &options, const ImageList &images)
{
    m_state = &state;
    m_options = &options;
    m_images = &images;
}

// Flushes any queued texts first, so the caller sees the latest notice; null while no notice has
// built the window.
FrmMsg *NoticePopup::window()
{
    showLatest();
    return m_window.data();
}

// Rounds to the nearest pixel: the 915-twip window height is 61 px and a 30-twip slide step is 2
// px.
int NoticePopup::pixels(double twips) { return int(std::lround(twips / TwipsPerPixel)); }

// Built lazily, with the message type from the options; it dereferences the attached state and
// options, and only MostraMessaggio calls it, after checking them.
FrmMsg *NoticePopup::frmMsg()
{
    if (!m_window)
        m_window = new FrmMsg(m_options->OpzMsgType.toInt(), m_state->programFolder);
    return m_window;
}

void NoticePopup::unload()
{
    m_timer->stop();
    m_phase = Idle;
    delete m_window.data();
    // The cached pictures belong to the deleted window, so the next window draws them again.
    m_pictures.clear();
}

void NoticePopup::waitFor(QWidget *window)
{
    if (!window)
        return;
    // Only one window is watched at a time: the previous one loses both the filter and the
    // destroyed connection.
    if (m_waitFor) {
        m_waitFor->removeEventFilter(this);
        disconnect(m_waitFor, nullptr, this, nullptr);
    }
    m_waitFor = window;
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, &NoticePopup::endWait);
    // The preview stands where the notice shows: the notice makes way at once.
    m_timer->stop();
    m_phase = Idle;
    m_height = 0;
    if (m_window)
        m_window->hide();
}

bool NoticePopup::eventFilter(QObject *watched, QEvent *event)
{
    // Either hiding or destruction ends the wait. If both happen, the second call finds nothing
    // waiting and does nothing.
    if (watched == m_waitFor && event->type() == QEvent::Hide)
        endWait();
    return QObject::eventFilter(watched, event);
}

void NoticePopup::endWait()
{
    if (m_waitFor)
        m_waitFor->removeEventFilter(this);
    m_waitFor = nullptr;
    // The slot is cleared before the replay, so the replayed notice is not stored again; only the
    // last notice that arrived during the wait survives.
    if (const std::optional<Waiting> latest = std::exchange(m_waiting, std::nullopt))
        MostraMessaggio(latest->text, latest->detail, latest->durationMs, latest->icon);
}

const QPixmap &NoticePopup::picture(int icon)
{
    auto found = m_pictures.find(icon);
    if (found != m_pictures.end())
        return *found;
    // Notice pictures sit seven positions further on in the image list; a missing one falls back
    // to the built-in picture.
    QIcon picture = m_images->icon(icon + 7);
    if (picture.isNull())
        picture = QIcon(QStringLiteral(":/notice/notice-picture.svg"));
    return *m_pictures.insert(icon, picture.pixmap(32, 32));
}

void NoticePopup::showLatest()
{
    if (m_latestShown)
        return;
    m_latestShown = true;
    FrmMsg *w = m_window;
    if (!w)
        return;
    w->setTexts(m_text, m_detail, picture(m_icon));
    // The raise is used up here, and only a window with some height shows, so a notice still at
    // zero height stays hidden.
    if (std::exchange(m_raise, false) && m_height > 0) {
        w->show();
        w->raise();
    }
}

void NoticePopup::MostraMessaggio(const QString &text, const QString &detail, int durationMs, int icon)
{
    // While the program closes nothing new appears, and no timer starts.
    if (!m_state || m_state->InChiusura)
        return;
    if (m_waitFor) {
        m_waiting = Waiting{text, detail, durationMs, icon};
        return;
    }
    // A negative duration becomes zero, so the hold ends on the next turn.
    m_duration = std::max(0, durationMs);
    m_opacity = 0;
    FrmMsg *w = frmMsg();
    m_text = text;
    m_detail = detail;
    m_icon = icon;
    // The first notice in a burst queues the flush; later ones in the same turn only overwrite the
    // fields it reads.
    if (m_latestShown) {
        m_latestShown = false;
        QMetaObject::invokeMethod(this, &NoticePopup::showLatest, Qt::QueuedConnection);
    }

    switch (m_phase) {
    // A new notice during the hold keeps the window up for the new notice's full duration.
    case Held:
        restartTimer(m_duration);
        break;
    case Idle:
    case GoingOut: {
        const QPointF at = placeTwips(*m_options);
        m_left = at.x();
        m_posY = int(at.y());
        m_height = 0;
        // The top starts at the bottom edge of the place, so a slide grows upwards from there.
        m_top = m_posY + WindowHeightTwips;
        // A fade starts from nothing; the other effects show the window solid even after a
        // fade has left it clear.
        w->setWindowOpacity(m_options->OpzFx == 2 ? 0.0 : 1.0);
        place();
        m_phase = ComingIn;
        restartTimer(10);
        break;
    }
    default:
        break;
    }
    // Shown at once (a notice never waits for its window), raised with the latest texts.
    if (m_height > 0) {
        m_raise = true;
        if (!w->isVisible())
            showLatest();
    }
}

QPointF NoticePopup::placeTwips(const ShellOptions &options)
{
    bool ok = false;
    const double left = options.MsgPosX.toDouble(&ok);
    const QRect at(pixels(left), pixels(options.MsgPosY), FrmMsg::Width, FrmMsg::Height);
    // The screen that holds most of it.
    const QScreen *on = nullptr;
    qint64 most = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect seen = s->geometry().intersected(at);
        const qint64 size = qint64(seen.width()) * seen.height();
        if (!seen.isEmpty() && size > most) {
            most = size;
            on = s;
        }
    }
    if (!ok || !on)
        on = QGuiApplication::primaryScreen();
    if (!on)
        return QPointF(left, options.MsgPosY);
    const QRect area = on->availableGeometry();
    if (!ok || most == 0)
        return QPointF((area.x() + area.width() - FrmMsg::Width) * TwipsPerPixel,
                       (area.y() + area.height() - FrmMsg::Height) * TwipsPerPixel);
    // Never over the task bar or a panel: within the work area, the slide's last pixel row
    // above the place included.
    const int topRow = area.y() + (options.OpzFx == 1 ? NoticeCorner::SlideRow : 0);
    // The max keeps the upper bound no lower than the lower one when the work area is narrower or
    // shorter than the notice, which std::clamp requires.
    const int x = std::clamp(at.x(), area.x(), std::max(area.x(), area.x() + area.width() - FrmMsg::Width));
    const int y = std::clamp(at.y(), topRow, std::max(topRow, area.y() + area.height() - FrmMsg::Height));
    // A coordinate left inside the area is returned exactly as stored, without rounding to pixels.
    return QPointF(x == at.x() ? left : double(x * TwipsPerPixel), y == at.y() ? options.MsgPosY : y * TwipsPerPixel);
}

void NoticePopup::restartTimer(int intervalMs)
{
    m_timer->stop();
    m_timer->setInterval(intervalMs);
    m_timer->start();
}

void NoticePopup::place()
{
    FrmMsg *w = m_window;
    if (!w)
        return;
    const int h = pixels(m_height);
    if (h <= 0) {
        w->hide();
        return;
    }
    // The window stands at the running top, and its height never goes past FrmMsg::Height.
    w->setGeometry(pixels(m_left), pixels(m_top), FrmMsg::Width, std::min(h, int(FrmMsg::Height)));
    if (!w->isVisible()) {
        w->show();
        w->raise();
    }
}

void NoticePopup::applyOpacity()
{
    if (m_window)
        m_window->setWindowOpacity(m_opacity / 255.0);
}

// The next tick, after the notice's duration, starts the way out.
void NoticePopup::hold()
{
    m_phase = Held;
    restartTimer(m_duration);
}

void NoticePopup::goOut()
{
    m_phase = GoingOut;
    restartTimer(10);
}

void NoticePopup::Tpopup_Timer()
{
    if (!m_options)
        return;
    showLatest();
    // An effect the program does not know shows plainly, rather than leaving the timer
    // ticking for a notice that never comes or goes.
    const int effect = m_options->OpzFx <= 2 ? m_options->OpzFx : 0;
    if (m_phase == Held) {
        goOut();
        return;
    }
    if (effect == 0) {
        if (m_phase == ComingIn) {
            m_top = m_posY;
            m_height = WindowHeightTwips;
            place();
            hold();
        } else if (m_phase == GoingOut) {
            end();
        }
    } else if (effect == 1) {
        // 915 twips in 30-twip steps takes 31 ticks, about 310 ms. The 31st step overshoots to 930
        // and is cut back to 915, which leaves the top at the place minus 15.
        if (m_phase == ComingIn) {
            // The top is not corrected at full height: the window ends 15 twips above its place.
            m_top -= SlideStepTwips;
            m_height += SlideStepTwips;
            if (m_height >= WindowHeightTwips) {
                m_height = WindowHeightTwips;
                place();
                hold();
                return;
            }
            place();
        } else if (m_phase == GoingOut) {
            m_top += SlideStepTwips;
            // The height never goes below zero, and the window hides in place once it reaches
            // zero.
            m_height = m_height < SlideStepTwips ? 0 : m_height - SlideStepTwips;
            place();
            if (m_height <= 0)
                end();
        }
    } else {
        // With a target of 200, the opacity climbs 10, 20 and so on to 190, then 200 is within 9
        // of the target and the notice holds.
        const int tras = m_options->OpzMsgTras;
        if (m_phase == ComingIn) {
            m_top = m_posY;
            m_height = WindowHeightTwips;
            // A step past 255 is refused; close to the target, the target itself.
            if (m_opacity + 10 <= 255)
                m_opacity += 10;
            if (m_opacity >= tras - 9)
                m_opacity = tras;
            applyOpacity();
            place();
            if (m_opacity == tras)
                hold();
        } else if (m_phase == GoingOut) {
            // The fade out leaves the geometry alone and ends once the opacity drops to 10 or
            // below, which then counts as zero.
            if (m_opacity - 10 >= 0)
                m_opacity -= 10;
            if (m_opacity <= 10)
                m_opacity = 0;
            applyOpacity();
            if (m_opacity == 0)
                end();
        }
    }
}

void NoticePopup::end()
{
    m_phase = Idle;
    m_timer->stop();
    if (m_window)
        m_window->hide();
    // The notice was above everything; an auxiliary window kept on top goes back above it.
    for (QWidget *w : TopLevelWindows::programWindows()) {
        // Only visible FrmAux windows whose Contop box is checked are raised again.
        if (w->objectName() != QLatin1String("FrmAux") || !w->isVisible())
            continue;
        const auto *onTop = w->findChild<QCheckBox *>(QStringLiteral("Contop"));
        if (onTop && onTop->isChecked())
            WindowUtils::SempreInPrimoPiano(w, true);
    }
}
