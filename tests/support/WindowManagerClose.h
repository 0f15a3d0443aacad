#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

// Closes a shown window as the window manager does (Alt+F4, a window switcher's close): a
// close event to its platform window, which Qt hands on to the widget as a spontaneous close.
// True when the window took the close.
inline bool closeAsWindowManager(QWidget *window)
{
    QCloseEvent event;
    QCoreApplication::sendEvent(window->windowHandle(), &event);
    return event.isAccepted();
}
