#include "platform/shellopen.h"

#include "platform/errors.h"

#include <QProcess>
#include <QStringList>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace {
std::function<void(const QString &)> g_testHandler;
}

namespace shellopen {

void setHandlerForTests(std::function<void(const QString &)> handler)
{
    g_testHandler = std::move(handler);
}

void open(const QString &path)
{
    if (g_testHandler) {
        g_testHandler(path);
        return;
    }
#ifdef Q_OS_WIN
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(path.utf16()), L"", nullptr, SW_SHOWDEFAULT);
#else
    // xdg-open picks the user's handler for the file's type. A path that
    // starts with "-" could read as an option; the data directory is always
    // absolute, so it never does.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path}))
        throw tarm::Error(QStringLiteral("No program could be started to open %1").arg(path));
#endif
}

} // namespace shellopen
