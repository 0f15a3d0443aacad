/*
 * Moves a frameless window by hand from mouse events filtered off the window and its added parts.
 * A left press records the grab offset with Snap::start and collects snap targets, but only for
 * windows that Snapping has docked. Each move with the left button held computes a frame from the
 * cursor, swaps in the work area of the screen under the cursor, and lets Snap::moveStep place it.
 * A left release ends the drag. m_drag and m_targets carry state across these events.
 */
#include "shell/snapping/SnapDrag.h"

#include "shell/snapping/Snapping.h"
#include "shell/services/TopLevelWindows.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

// The filter is the window's child, so it is destroyed with the window.
SnapDrag::SnapDrag(QWidget *window) : QObject(window), m_window(window) { addPart(window); }

void SnapDrag::addPart(QWidget *part) { part->installEventFilter(this); }

QList<Snap::Edges> SnapDrag::targets(const QWidget *window)
{
    QList<Snap::Edges> out;
    // Falls back to the primary screen. With no screen at all the list stays empty and the drag
    // does not snap.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return out;
    out.append(Snap::Edges::of(screen->availableGeometry()));
    // Frame geometry is used so that outer edges, frame included, line up.
    for (const QWidget *w : TopLevelWindows::programWindows())
        if (w != window && w->isVisible())
            out.append(Snap::Edges::of(w->frameGeometry()));
    return out;
}

bool SnapDrag::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        const QPoint cursor = e->globalPosition().toPoint();
        m_drag = Snap::start(Snap::Edges::of(m_window->frameGeometry()), cursor);
        // Empty targets make moveStep just follow the cursor, with no work-area hold.
        m_targets = Snapping::isDocked(m_window) ? targets(m_window) : QList<Snap::Edges>{};
        m_dragging = true;
        // The press is consumed so the part under the cursor does not also act on it.
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A move without the left button held is passed on untouched.
        if (!m_dragging || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint cursor = e->globalPosition().toPoint();
        // Keeps the window's size and puts its corner at the recorded grab offset from the cursor.
        const QRect proposed(cursor - m_drag.cursorOffset, m_window->frameGeometry().size());
        // The work area is the one of the screen the cursor is on, so a window can be taken
        // to another screen.
        if (const QScreen *under = QGuiApplication::screenAt(cursor); under && !m_targets.isEmpty())
            m_targets.first() = Snap::Edges::of(under->availableGeometry());
        const Snap::Edges placed = Snap::moveStep(Snap::Edges::of(proposed), cursor, m_targets, m_drag);
        m_window->move(placed.left, placed.top);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Checked before the drag state, so a right release works whether or not a drag is under
        // way.
        if (e->button() == Qt::RightButton && onRightRelease) {
            onRightRelease();
            return true;
        }
        if (e->button() != Qt::LeftButton || !m_dragging)
            return false;
        m_dragging = false;
        // Cleared so the next press reads the windows again.
        m_targets.clear();
        return true;
    }
    default:
        return false;
    }
}
