#include "ui/toolkitprivate.h"

#include <private/qguiapplication_p.h>
#include <private/qtextengine_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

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

} // namespace toolkitprivate
