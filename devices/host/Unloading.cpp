/*
 * Flags a window as gone through a dynamic property, then queues its deletion for the event loop.
 */
#include "devices/host/Unloading.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char *Key = "ombrixUnloading";
}

namespace Unloading {

void begin(QWidget *window)
{
    window->setProperty(Key, true);
    window->deleteLater();
}

// A window never passed to begin has no such property, so it reads as false.
bool isUnloading(const QWidget *window) { return window->property(Key).toBool(); }

} // namespace Unloading
