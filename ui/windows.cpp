#include "ui/windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace windows {

void setUpFixed(QWidget *window, const char *objectName, const QString &caption, QSize size)
{
    window->setObjectName(QLatin1String(objectName));
    window->setWindowTitle(caption);
    window->setFixedSize(size);
}

void centreOnDesktop(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void bringToFront(QWidget *window)
{
    // A minimised window stays an icon through show() and raise(), and a
    // window manager offers minimising whatever the window's hints say.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace windows
