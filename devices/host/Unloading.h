#pragma once

class QWidget;

// A window that unloads when it is closed, by its own exit, the window manager (Alt+F4, a
// window switcher) or the toolbar, is deleted by Qt only once the event loop comes round.
// From its close on it counts as gone: the host no longer hands it out, so the next press
// opens a fresh window at once instead of closing the one already on its way out.
namespace Unloading {
// Marks the window as gone and has it deleted when the event loop comes round.
void begin(QWidget *window);
bool isUnloading(const QWidget *window);
} // namespace Unloading
