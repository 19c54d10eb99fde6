#include "platform/shellopen.h"

#include "platform/browserchoice.h"
#include "platform/desktopapps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace {

std::function<void(const tarm::Error &)> g_lateFailure;

void reportLate(const tarm::Error &error)
{
    if (g_lateFailure)
        g_lateFailure(error);
    else
        qWarning("%s", error.what());
}

#ifndef Q_OS_WIN
// Starts a web browser on the page's address: the one BROWSER names, else
// the desktop's default for https (else http) addresses as GIO finds it,
// else Debian's choice, x-www-browser. False when there is none: the
// handler of the page's own type, text/html, is often an editor once one
// is installed, and gets the page only then.
bool startBrowser(const QString &path)
{
    const QString url = QString::fromLatin1(shellopen::fileUrl(path));
    const QList<QStringList> commands = browserchoice::browserCommands(url);
    if (!commands.isEmpty()) {
        for (const QStringList &command : commands) {
            if (QProcess::startDetached(command.first(), command.mid(1)))
                return true;
        }
        throw tarm::noViewer(path);
    }
    for (const QString &scheme : {QStringLiteral("https"), QStringLiteral("http")}) {
        switch (desktopapps::launchDefaultFor(scheme, url)) {
        case desktopapps::Launch::Started:
            return true;
        case desktopapps::Launch::Failed:
            throw tarm::noViewer(path);
        case desktopapps::Launch::NotInstalled:
            break;
        }
    }
    const QString debians = QStandardPaths::findExecutable(QStringLiteral("x-www-browser"));
    return !debians.isEmpty() && QProcess::startDetached(debians, {url});
}

// xdg-open's exit status when the path names nothing: the page is missing
// (a shipped page the user deleted), not the program to show it, and the
// caller reports nothing of its own then.
constexpr int kNoSuchFile = 2;

// xdg-open runs the handler and ends with its status (4 when the handler
// failed, 3 when it found none), so it is watched to its end.
void startDefaultHandler(const QString &path)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path}))
            throw tarm::noViewer(path);
        return;
    }
    auto *process = new QProcess(app);
    process->setProgram(QStringLiteral("xdg-open"));
    // A path that starts with "-" could read as an option; the paths given
    // here are always absolute, so none does.
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, path](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || (code != 0 && code != kNoSuchFile))
            reportLate(tarm::noViewer(path));
    });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        throw tarm::noViewer(path);
    }
}
#endif

} // namespace

namespace shellopen {

void setLateFailureHandler(std::function<void(const tarm::Error &)> handler)
{
    g_lateFailure = std::move(handler);
}

QByteArray fileUrl(const QString &path)
{
    // A doubled separator ("//_tmf" under the root folder) would read as a
    // host name.
    return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).toEncoded();
}

void open(const QString &path)
{
#ifdef Q_OS_WIN
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(path.utf16()), L"", nullptr, SW_SHOWDEFAULT);
#else
    if (!QFileInfo(path).isDir() && startBrowser(path))
        return;
    startDefaultHandler(path);
#endif
}

} // namespace shellopen
