#include "shell/snapping/Snap.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace Snap {

namespace {

// Side edges count only while the windows are level with each other (with the snap distance
// as slack), and top and bottom edges only while they are side by side.
bool levelWith(const Edges &r, const Edges &t) { return r.bottom + Distance > t.top && r.top - Distance < t.bottom; }
bool besideOf(const Edges &r, const Edges &t) { return r.right + Distance > t.left && r.left - Distance < t.right; }

// The closest target edge so far on one axis, measured from where the drag puts the window
// (not from an earlier snap), so the closest edge wins whatever the order of the targets.
struct Best
{
    int distance = Distance;
    int shift = 0;
    bool snapped = false;

    void offer(int edge, int target)
    {
        const int d = std::abs(edge - target);
        if (d >= distance)
            return;
        distance = d;
        shift = target - edge;
        snapped = true;
    }
};

// An edge of the window (the near or far side on its axis) and what it may line up with: any
// edge of another window, but only the same side of the work area (the first target), so that
// no snap puts a window outside it.
struct Edge
{
    int at;
    bool nearSide;
};

// The best of the window's given side edges against the side edges of the targets level with it.
Best closestX(const Edges &r, std::initializer_list<Edge> edges, const QList<Edges> &targets)
{
    Best best;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Edges &t = targets.at(i);
        if (!levelWith(r, t))
            continue;
        for (const Edge &edge : edges) {
            if (i > 0 || edge.nearSide)
                best.offer(edge.at, t.left);
            if (i > 0 || !edge.nearSide)
                best.offer(edge.at, t.right);
        }
    }
    return best;
}

// Likewise for top and bottom edges against the targets beside the window.
Best closestY(const Edges &r, std::initializer_list<Edge> edges, const QList<Edges> &targets)
{
    Best best;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Edges &t = targets.at(i);
        if (!besideOf(r, t))
            continue;
        for (const Edge &edge : edges) {
            if (i > 0 || edge.nearSide)
                best.offer(edge.at, t.top);
            if (i > 0 || !edge.nearSide)
                best.offer(edge.at, t.bottom);
        }
    }
    return best;
}

// The shift that brings [low, high) inside [areaLow, areaHigh), the near side first when it is
// wider than the area.
int inside(int low, int high, int areaLow, int areaHigh)
{
    if (high > areaHigh)
        return std::max(areaHigh - high, areaLow - low);
    return low < areaLow ? areaLow - low : 0;
}

void shiftX(Edges &r, int dx)
{
    r.left += dx;
    r.right += dx;
}

void shiftY(Edges &r, int dy)
{
    r.top += dy;
    r.bottom += dy;
}

} // namespace

Drag start(const Edges &window, QPoint cursor)
{
    return {QPoint(cursor.x() - window.left, cursor.y() - window.top), false, false};
}

Edges moveStep(Edges r, QPoint cursor, const QList<Edges> &targets, Drag &drag)
{
    if (drag.stuckX)
        shiftX(r, cursor.x() - drag.cursorOffset.x() - r.left);
    else
        drag.cursorOffset.setX(cursor.x() - r.left);
    if (drag.stuckY)
        shiftY(r, cursor.y() - drag.cursorOffset.y() - r.top);
    else
        drag.cursorOffset.setY(cursor.y() - r.top);

    const Best x = closestX(r, {{r.left, true}, {r.right, false}}, targets);
    shiftX(r, x.shift);
    const Best y = closestY(r, {{r.top, true}, {r.bottom, false}}, targets);
    shiftY(r, y.shift);
    drag.stuckX = x.snapped;
    drag.stuckY = y.snapped;
    // Held at the work area's edge as at a snap: the window comes back with the cursor where
    // it was grabbed.
    if (!targets.isEmpty()) {
        const Edges &area = targets.constFirst();
        if (const int dx = inside(r.left, r.right, area.left, area.right)) {
            shiftX(r, dx);
            drag.stuckX = true;
        }
        if (const int dy = inside(r.top, r.bottom, area.top, area.bottom)) {
            shiftY(r, dy);
            drag.stuckY = true;
        }
    }
    return r;
}

Edges sizeStep(Edges r, SizeEdge edge, const QList<Edges> &targets)
{
    const bool leftEdge = edge == SizeEdge::Left || edge == SizeEdge::TopLeft || edge == SizeEdge::BottomLeft;
    const bool topEdge = edge == SizeEdge::Top || edge == SizeEdge::TopLeft || edge == SizeEdge::TopRight;
    int &vertical = leftEdge ? r.left : r.right;
    int &horizontal = topEdge ? r.top : r.bottom;
    vertical += closestX(r, {{vertical, leftEdge}}, targets).shift;
    horizontal += closestY(r, {{horizontal, topEdge}}, targets).shift;
    return r;
}

} // namespace Snap
