#include "shell/notice/NoticeCorner.h"

#include "shell/notice/FrmMsg.h"
#include "shell/notice/NoticePopup.h"
#include "shell/services/WindowUtils.h"

#include <QGuiApplication>
#include <QScreen>

namespace NoticeCorner {

QRect defaultRect(const QRect &screen, int taskbarPx)
{
    // The slide ends one pixel row above the place (see NoticePopup): that row is the notice's too.
    return {screen.x() + screen.width() - FrmMsg::Width,
            screen.y() + screen.height() - taskbarPx - FrmMsg::Height - SlideRow, FrmMsg::Width,
            FrmMsg::Height + SlideRow};
}

QRect defaultRect()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return defaultRect(QRect(0, 0, 1024, 768), 0);
    // The task bar's height, as the notice's own default position counts it.
    return defaultRect(s->geometry(), WindowUtils::taskbarPixels());
}

QRect shownRect(const ShellOptions &options)
{
    const QPointF at = NoticePopup::placeTwips(options);
    return {NoticePopup::pixels(at.x()), NoticePopup::pixels(at.y()) - SlideRow, FrmMsg::Width,
            FrmMsg::Height + SlideRow};
}

} // namespace NoticeCorner
