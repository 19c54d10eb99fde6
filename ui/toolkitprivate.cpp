#include "ui/toolkitprivate.h"

#include <private/qguiapplication_p.h>
#include <private/qtextengine_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace toolkitprivate {

void setFormatsKeepingLines(QTextLayout *layout, const QList<QTextLayout::FormatRange> &formats)
{
    QTextEngine *engine = layout->engine();
    const QScriptLineArray lines = engine->lines;
    engine->setFormats(formats);
    engine->lines = lines;
}

void notifyDesktopBridge(QAccessibleEvent *event)
{
    if (QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *bridge = platform->accessibility())
            bridge->notifyAccessibilityUpdate(event);
    }
}

void deliverKeyNow(QWindow *window, const SystemKey &key)
{
    const bool wasSynchronous = QWindowSystemInterfacePrivate::synchronousWindowSystemEvents;
    QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
    QWindowSystemInterface::handleExtendedKeyEvent(window, key.timestamp, key.type, key.key, key.modifiers,
                                                   key.scanCode, key.virtualKey, key.nativeModifiers, key.text,
                                                   key.autoRepeat, key.count);
    QWindowSystemInterface::setSynchronousWindowSystemEvents(wasSynchronous);
}

} // namespace toolkitprivate
