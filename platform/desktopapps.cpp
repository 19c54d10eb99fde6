// GLib's headers use names that Qt's keywords take for macros: they come
// first, and this file includes nothing of Qt's that defines them.
#include <gio/gio.h>

#include "platform/desktopapps.h"

#include <QByteArray>
#include <QtDebug>

namespace desktopapps {

namespace {

Launch start(GAppInfo *app, const QString &uri)
{
    const QByteArray address = uri.toUtf8();
    GList uris = {const_cast<char *>(address.constData()), nullptr, nullptr};
    GError *error = nullptr;
    const bool started = g_app_info_launch_uris(app, &uris, nullptr, &error);
    if (error) {
        qWarning("%s: %s", g_app_info_get_id(app), error->message);
        g_error_free(error);
    }
    return started ? Launch::Started : Launch::Failed;
}

} // namespace

Launch launchDefaultFor(const QString &scheme, const QString &uri)
{
    GAppInfo *app = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!app)
        return Launch::NotInstalled;
    const Launch result = start(app, uri);
    g_object_unref(app);
    return result;
}

} // namespace desktopapps
