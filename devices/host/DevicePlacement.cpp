#include "devices/host/DevicePlacement.h"

#include "devices/probe/FrmProbe.h"
#include "engine/model/WindowNames.h"
#include "shell/notice/NoticeCorner.h"
#include "shell/services/WindowUtils.h"

#include <QGuiApplication>
#include <QHash>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cmath>

namespace DevicePlacement {

namespace {

constexpr int Gap = 8;
// What a window manager adds around a window with a title bar, at most.
constexpr QSize Decoration(8, 32);

struct Slot
{
    const QString &name;
    QSize size; // design pixels, the window alone
    bool framed;
};

// The meters stack together, the scenario panel under them, then the alarm, the auxiliary
// channels and the camera.
const std::array<Slot, 7> &slotTable()
{
    static const std::array<Slot, 7> table{{
        {WindowNames::FrmVolt, {127, 72}, false},
        {WindowNames::FrmAmp, {127, 72}, false},
        {WindowNames::FrmWatt, {127, 72}, false},
        {WindowNames::FrmScen, {224, 184}, false},
        {WindowNames::FrmAI, {232, 196}, true},
        {WindowNames::FrmAux, {203, 334}, true}, // wider for long channel names: placed by its own size
        {WindowNames::FrmCamera, {334, 335}, false},
    }};
    return table;
}

// Room growing away from the main window: rightward from `edge` (the slots' left side) or
// leftward (their right side), between lo and hi, from `top` down to `bottom`.
struct Region
{
    int edge;
    int direction;
    int lo;
    int hi;
    int top;
    int bottom;
    // Fill rows (nearest the top first) rather than columns (nearest the edge first).
    bool rows = false;

    // The slot nearest the main window, then nearest the top (or the other way round), that
    // keeps a gap to every obstacle. Slots line up at the region's edge or just past an
    // obstacle, so windows placed one after the other stack and fill what room is left
    // between them.
    std::optional<QPoint> take(QSize size, const QList<QRect> &obstacles) const
    {
        QList<int> xs{direction > 0 ? edge : edge - size.width()};
        QList<int> ys{top};
        for (const QRect &o : obstacles) {
            xs << (direction > 0 ? o.x() + o.width() + Gap : o.x() - Gap - size.width());
            ys << o.y() + o.height() + Gap;
        }
        std::sort(xs.begin(), xs.end());
        if (direction < 0)
            std::reverse(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        const auto fits = [&](int x, int y) {
            if (x < lo || x + size.width() > hi || (direction > 0 ? x < edge : x + size.width() > edge))
                return false;
            if (y < top || y + size.height() > bottom)
                return false;
            const QRect slot(QPoint(x, y), size);
            return std::none_of(obstacles.cbegin(), obstacles.cend(),
                                [&](const QRect &o) { return o.adjusted(-Gap, -Gap, Gap, Gap).intersects(slot); });
        };
        for (const int outer : rows ? ys : xs)
            for (const int inner : rows ? xs : ys)
                if (fits(rows ? inner : outer, rows ? outer : inner))
                    return rows ? QPoint(inner, outer) : QPoint(outer, inner);
        return std::nullopt;
    }
};

// Square pixels of a that b covers.
qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return qint64(both.width()) * both.height();
}

// Where a window that finds no free room covers least of the others (and then least of
// `chrome`, the main window's menu bar and toolbar): at an edge of the work area or just past
// one of them, within the area.
QPoint leastCovering(QSize size, const QRect &area, const QList<QRect> &obstacles, const QRect &chrome)
{
    const int w = size.width();
    const int h = size.height();
    QList<int> xs{area.x(), area.x() + area.width() - w};
    QList<int> ys{area.y(), area.y() + area.height() - h};
    QList<QRect> edges = obstacles;
    edges << chrome;
    for (const QRect &o : std::as_const(edges)) {
        xs << o.x() - Gap - w << o.x() + o.width() + Gap;
        ys << o.y() - Gap - h << o.y() + o.height() + Gap;
    }
    QPoint best(area.x(), area.y());
    std::pair<qint64, qint64> least{-1, -1};
    for (const int y : std::as_const(ys)) {
        for (const int x : std::as_const(xs)) {
            if (x < area.x() || x + w > area.x() + area.width() || y < area.y() || y + h > area.y() + area.height())
                continue;
            const QRect slot(x, y, w, h);
            std::pair<qint64, qint64> cost{0, overlap(slot, chrome)};
            for (const QRect &o : obstacles)
                cost.first += overlap(slot, o);
            if (least.first < 0 || cost < least) {
                least = cost;
                best = slot.topLeft();
            }
        }
    }
    return best;
}

// How the room over the main window is filled once its sides are full: within its width, or
// across the work area's whole width by columns or by rows, from either side.
enum class Over { MainWidth, AreaColumns, AreaRows, AreaColumnsFromLeft, AreaRowsFromLeft };

// One way of filling the desk.
struct Way
{
    Over over = Over::MainWidth;
    bool largestFirst = false;
    // The room over the main window starts at its top, over its menu bar and toolbar.
    bool overChrome = false;
};

struct Layout
{
    QHash<QString, QPoint> places;
    // What the windows that found no free room cover of the others and of what is kept clear,
    // and what all of them cover of the main window's menu bar and toolbar (square pixels).
    qint64 covered = 0;
    qint64 chromeCovered = 0;

    bool clear() const { return covered == 0 && chromeCovered == 0; }
    bool betterThan(const Layout &o) const
    {
        return covered != o.covered ? covered < o.covered : chromeCovered < o.chromeCovered;
    }
};

Layout layout(const Desk &desk, double scale, const QString &name, std::optional<QSize> ownSize, Way way)
{
    const QRect area = desk.workArea;
    const QRect main = desk.mainFrame;
    const int bottom = area.y() + area.height();
    const int mainRight = main.x() + main.width();
    const int mainBottom = main.y() + main.height();
    const int areaRight = area.x() + area.width();
    const QRect chrome(main.x(), main.y(), main.width(), std::max(0, desk.chromeBottom - main.y()));
    const int panesTop = way.overChrome ? area.y() : std::max(desk.chromeBottom, area.y()) + Gap;
    const Over over = way.over;
    // A window finds the first room: right of the main window, left of it, above or below it,
    // and last over its panes below the toolbar.
    const std::array<Region, 5> regions{{
        {mainRight + Gap, 1, mainRight, areaRight, area.y(), bottom},
        {main.x() - Gap, -1, area.x(), main.x(), area.y(), bottom},
        {areaRight, -1, area.x(), areaRight, area.y(), main.y() - Gap, true},
        {areaRight, -1, area.x(), areaRight, mainBottom + Gap, bottom, true},
        over == Over::MainWidth ? Region{std::min(mainRight, areaRight) - Gap, -1, std::max(main.x(), area.x()),
                                         std::min(mainRight, areaRight), panesTop, bottom}
        : over == Over::AreaColumns || over == Over::AreaRows
            ? Region{areaRight, -1, area.x(), areaRight, panesTop, bottom, over == Over::AreaRows}
            : Region{area.x(), 1, area.x(), areaRight, panesTop, bottom, over == Over::AreaRowsFromLeft},
    }};

    QList<std::pair<QString, QSize>> toPlace;
    for (const Slot &s : slotTable())
        if (!desk.open.contains(s.name))
            toPlace.append({s.name, s.name == name && ownSize ? *ownSize : slotSize(s.name, scale)});
    if (way.largestFirst)
        std::stable_sort(toPlace.begin(), toPlace.end(), [](const auto &a, const auto &b) {
            return qint64(a.second.width()) * a.second.height() > qint64(b.second.width()) * b.second.height();
        });

    Layout out;
    QList<QRect> taken = desk.keepClear;
    for (const auto &[slotName, size] : std::as_const(toPlace)) {
        std::optional<QPoint> at;
        for (const Region &region : regions) {
            if ((at = region.take(size, taken)))
                break;
        }
        if (!at) {
            at = leastCovering(size, area, taken, chrome);
            for (const QRect &o : std::as_const(taken))
                out.covered += overlap(QRect(*at, size), o);
        }
        out.chromeCovered += overlap(QRect(*at, size), chrome);
        taken << QRect(*at, size);
        out.places.insert(slotName, *at);
    }
    return out;
}

// The first way of filling the desk that finds every window free room, in the order of the
// slots and beside the main window where it can; on a desk too small for that, the way that
// covers least: of the other windows and what is kept clear first, then of the main window's
// menu bar and toolbar.
QHash<QString, QPoint> layout(const Desk &desk, double scale, const QString &name, std::optional<QSize> ownSize)
{
    Layout best = layout(desk, scale, name, ownSize, Way{});
    if (best.clear())
        return best.places;
    for (const bool overChrome : {false, true}) {
        for (const bool largestFirst : {false, true}) {
            for (const Over over : {Over::MainWidth, Over::AreaColumns, Over::AreaRows, Over::AreaColumnsFromLeft,
                                    Over::AreaRowsFromLeft}) {
                const Layout other = layout(desk, scale, name, ownSize, Way{over, largestFirst, overChrome});
                if (other.clear())
                    return other.places;
                if (other.betterThan(best))
                    best = other;
            }
        }
    }
    return best.places;
}

} // namespace

QList<QString> placedWindows()
{
    QList<QString> names;
    for (const Slot &s : slotTable())
        names << s.name;
    return names;
}

QSize slotSize(const QString &name, double scale)
{
    for (const Slot &s : slotTable()) {
        if (s.name != name)
            continue;
        const QSize size = s.framed ? s.size + Decoration : s.size;
        return QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    }
    return {};
}

std::optional<QPoint> defaultPlace(const QString &name, const Desk &desk, double scale, std::optional<QSize> size)
{
    const QHash<QString, QPoint> places = layout(desk, scale, name, size);
    const auto at = places.constFind(name);
    if (at == places.constEnd())
        return std::nullopt;
    return *at;
}

bool reachable(const QRect &window, const QList<QRect> &areas)
{
    // Enough of it to see and to take hold of: a strip of 32 by 16 pixels, or the whole of a
    // smaller window.
    const int needWidth = std::min(window.width(), 32);
    const int needHeight = std::min(window.height(), 16);
    return std::any_of(areas.cbegin(), areas.cend(), [&](const QRect &area) {
        const QRect seen = area.intersected(window);
        return !seen.isEmpty() && seen.width() >= needWidth && seen.height() >= needHeight;
    });
}

QList<QRect> workAreas()
{
    QList<QRect> areas;
    for (const QScreen *s : QGuiApplication::screens())
        areas << s->availableGeometry();
    return areas;
}

QSize ownSize(const QWidget *window, const QString &name, double scale, std::optional<QSize> frame)
{
    QSize own = window->size();
    if (!(window->windowFlags() & Qt::FramelessWindowHint))
        own += frame.value_or(Decoration);
    return own.expandedTo(slotSize(name, scale));
}

QRect probeStack(const QRect &notice, int zones)
{
    if (zones <= 0)
        return {};
    const int right = notice.x() + notice.width();
    return {right - FrmProbe::Width, notice.y() - zones * FrmProbe::Height, FrmProbe::Width, zones * FrmProbe::Height};
}

Desk deskOf(const QWidget *mainWindow, int probeZones, const QHash<QString, const QWidget *> &open,
            const QList<QRect> &keepClear)
{
    const QScreen *screen = mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    Desk desk;
    desk.workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    desk.mainFrame = mainWindow->frameGeometry();
    desk.chromeBottom = desk.mainFrame.y();
    if (const auto *main = qobject_cast<const QMainWindow *>(mainWindow); main && main->centralWidget())
        desk.chromeBottom = main->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    const QRect notice = NoticeCorner::defaultRect();
    desk.keepClear << notice;
    if (const QRect stack = probeStack(notice, probeZones); !stack.isEmpty())
        desk.keepClear << stack;
    for (const QRect &r : keepClear)
        if (!r.isEmpty())
            desk.keepClear << r;
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (it.value() && it.value()->isVisible()) {
            desk.keepClear << it.value()->frameGeometry();
            desk.open << it.key();
        }
    }
    return desk;
}

void placeUnmoved(QWidget *window, const QString &name, const QWidget *mainWindow, int probeZones,
                  const QHash<QString, const QWidget *> &open, const QList<QRect> &keepClear)
{
    if (!window || !mainWindow || window->testAttribute(Qt::WA_Moved))
        return;
    const double scale = std::max(1.0, 15.0 / WindowUtils::twipsPerPixelX());
    const Desk desk = deskOf(mainWindow, probeZones, open, keepClear);
    // The frame this window manager gave the main window, once it has given one.
    const QSize mainFrame = mainWindow->frameGeometry().size() - mainWindow->size();
    std::optional<QSize> frame;
    if (mainFrame.width() > 0 && mainFrame.height() > 0 && mainFrame.width() <= Decoration.width()
        && mainFrame.height() <= Decoration.height())
        frame = mainFrame;
    if (const auto place = defaultPlace(name, desk, scale, ownSize(window, name, scale, frame)))
        window->move(*place);
}

} // namespace DevicePlacement
