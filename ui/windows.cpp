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
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace windows
