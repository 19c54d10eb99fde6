// GLib's headers use names that Qt's keywords take for macros: they come
// first, and this file includes nothing of Qt's that defines them.
#include <gio/gdesktopappinfo.h>

#include "platform/desktopapps.h"

#include <QByteArray>
#include <QtDebug>

namespace desktopapps {

Launch launch(const QString &id, const QString &uri)
{
    // GIO looks the entry up in the folders of XDG_DATA_HOME and
    // XDG_DATA_DIRS as they were at its first use, and skips an entry
    // whose program is not installed.
    GDesktopAppInfo *app = g_desktop_app_info_new(id.toUtf8().constData());
    if (!app)
        return Launch::NotInstalled;
    const QByteArray address = uri.toUtf8();
    GList uris = {const_cast<char *>(address.constData()), nullptr, nullptr};
    GError *error = nullptr;
    const bool started = g_app_info_launch_uris(G_APP_INFO(app), &uris, nullptr, &error);
    if (error) {
        qWarning("%s: %s", id.toUtf8().constData(), error->message);
        g_error_free(error);
    }
    g_object_unref(app);
    return started ? Launch::Started : Launch::Failed;
}

} // namespace desktopapps
