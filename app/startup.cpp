#include "app/startup.h"

#include "app/mainwindow.h"
#include "platform/datapaths.h"
#include "platform/inplacewrite.h"
#include "platform/leftovers.h"
#include "platform/shellopen.h"
#include "ui/errorbox.h"
#include "ui/extensionstyle.h"
#include "ui/pictures.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QThreadPool>
#include <QTranslator>

#include <algorithm>

#ifndef Q_OS_WIN
#include <csignal>
#endif

// The pictures live in the program's library, which the linker would
// otherwise leave out of a static build.
static void loadPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace startup {

QString prepare()
{
    // The painter shares large fills out to the toolkit's pool of threads,
    // which may grow to one thread per core: on a many-core machine the main
    // window's first paint started six or more of them for its scroll bar,
    // and starting them cost more than the drawing. Two are plenty for this
    // program's windows.
    QThreadPool::globalInstance()->setMaxThreadCount(std::min(QThread::idealThreadCount(), 2));
    loadPictures();
    QApplication::setWindowIcon(pictures::programIcon());
    ExtensionStyle::install();
    // A page's handler that fails after Preview or Help has returned is
    // reported in the standard error box all the same.
    shellopen::setLateFailureHandler([](const tarm::Error &error) { showStandardError(error.text()); });
    // What an earlier run killed while saving left behind: torn files get
    // their old bytes back, hidden old copies go.
    const QStringList recovered = inplacewrite::recoverAbandoned();
    leftovers::removeAbandoned();
    return recovered.join(u' ');
}

int run(int argc, char **argv)
{
#ifndef Q_OS_WIN
    // A file-size limit must fail a write with an error the user sees, not
    // end the program with the page unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The interface is Russian, and so are Qt's own texts (standard
    // buttons, file dialogs) and its dates. The translations come from Qt's
    // folder, or from beside the program where it ships its own.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarm"));
    QTranslator qtTexts;
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"), folder)
            || qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
            QApplication::installTranslator(&qtTexts);
            break;
        }
    }

    const QString recovered = prepare();
    MainWindow window(datapaths::current(), shellopen::open);
    window.setPanelText(0, recovered);
    window.show();
    window.offerRecovery();
    return QApplication::exec();
}

} // namespace startup
