#include "actions/scriptactionsdialog.h"
#include "app/mainwindow.h"
#include "app/aboutbox.h"
#include "ui/extensionstyle.h"
#include "editor/editorpane.h"
#include "metadata/metadatadialog.h"
#include "snippets/snippetstore.h"
#include "stylesheet/stylesheetdialog.h"
#include "support/testsupport.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

using testsupport::mainWindow;

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheNewPage()
    {
        testsupport::DataDir dir;
        testsupport::Program forms;
        QVERIFY(mainWindow()->RichEdit1->toPlainText().startsWith(QStringLiteral("<html>\n<head>")));
    }

    // Start-up creates the five other windows, each with its name, caption
    // and size, but leaves their controls to be made when first needed:
    // making them all costs as much again as the main window.
    void otherWindowsWaitForTheirControls()
    {
        testsupport::DataDir dir;
        testsupport::Program forms;
        mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        const std::pair<LazyForm *, const char *> windows[] = {
            {mainWindow()->snippetStore(), "hiddenform"}, {mainWindow()->metadataDialog(), "Form2"}, {mainWindow()->styleSheetDialog(), "Form4"}, {mainWindow()->scriptActionsDialog(), "Form5"}, {mainWindow()->aboutBox(), "Form6"}};
        for (const auto &[window, name] : windows) {
            QCOMPARE(window->objectName(), QLatin1String(name));
            QVERIFY(!window->windowTitle().isEmpty());
            QVERIFY(!window->size().isEmpty());
            QVERIFY2(!window->controlsBuilt(), name);
            QVERIFY2(window->findChildren<QWidget *>().isEmpty(), name);
        }
    }

    // Each command reads a settings file once, not once per key: start-up
    // runs New (which reads _mds.conf), the metadata dialog reads the same
    // file for its controls, and the toolbar groups come from _opt.conf.
    void settingsFilesReadOncePerCommand()
    {
        testsupport::DataDir dir(true);
        dir.write(QStringLiteral("_mds.conf"), "[main]\r\nname=Author\r\ncheck1=1\r\nDescription=About this page\r\n");
        dir.write(QStringLiteral("_opt.conf"), "[main]\r\n30=1\r\n31=0\r\n32=1\r\n33=1\r\n34=0\r\n");
        const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watcher >= 0);
        QVERIFY(inotify_add_watch(watcher, QFile::encodeName(dir.path()).constData(), IN_OPEN | IN_CLOSE) >= 0);
        {
            testsupport::Program program;
            QVERIFY(mainWindow()->RichEdit1->toPlainText().contains(QStringLiteral("content=\"About this page\"")));
        }
        QMap<QString, int> opens;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t got; (got = ::read(watcher, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                // The closes between keep the kernel from folding the opens
                // of one file into one event.
                if (event->len > 0 && (event->mask & IN_OPEN))
                    ++opens[QFile::decodeName(event->name)];
                at += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watcher);
        QCOMPARE(opens.value(QStringLiteral("_mds.conf")), 2);
        QCOMPARE(opens.value(QStringLiteral("_opt.conf")), 1);
    }

    // The window shows without the toolkit's image plugins: the first PNG
    // it decodes loads them all, which cost a fifth of the start-up. The
    // buttons for a bar's hidden items still have their pictures.
    void showsWithoutImagePlugins()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            QSKIP("the process's mappings cannot be read here");
        maps.close();
        testsupport::DataDir dir;
        testsupport::Program forms;
        mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        mainWindow()->RichEdit1->viewport()->repaint();
        QCoreApplication::processEvents();

        QVERIFY(qobject_cast<ExtensionStyle *>(QApplication::style()));
        QList<QToolButton *> extensions =
            mainWindow()->menuBar()->findChildren<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        for (QToolBar *bar : mainWindow()->findChildren<QToolBar *>())
            extensions += bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!extensions.isEmpty());
        for (QToolButton *button : extensions) {
            const QImage picture = button->icon().pixmap(QSize(16, 16)).toImage();
            QVERIFY(!picture.isNull());
            int inked = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    inked += qAlpha(picture.pixel(x, y)) > 128;
            QVERIFY2(inked > 10, qPrintable(button->parent()->objectName()));
        }

        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6Widgets"));
        QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded");
        QVERIFY2(!mapped.contains("/iconengines/"), "an icon engine was loaded");
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
