// Preview's work copy: a saved page's relative links lead where they lead
// from the page's own file, and neither the document nor its file changes.

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "editor/pagefile.h"
#include "platform/cp1251.h"
#include "support/testsupport.h"

#include <QUrl>
#include <QtTest>

using namespace testsupport;

class TestPreview : public ProgramTest {
    Q_OBJECT

    void trigger(const char *name) { w->control<QAction>(QLatin1String(name))->trigger(); }

    void open(const QString &path)
    {
        ModalScript answers;
        answers.then(chooseFile(path));
        trigger("Action1");
        QCOMPARE(w->currentFileName(), path);
    }

private Q_SLOTS:
    // {base} in the expected copy stands for the element.
    void savedPage_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("copy");
        QTest::newRow("after head")
            << QByteArray("<!DOCTYPE html>\r\n<html>\r\n<head lang=\"ru\">\r\n<link href=\"css/main.css\" rel=\"stylesheet\">\r\n"
                          "</head>\r\n<body><img src=\"img/\xEB\xEE\xE3\xEE.png\"></body>\r\n</html>\r\n")
            << QByteArray("<!DOCTYPE html>\r\n<html>\r\n<head lang=\"ru\">{base}\r\n<link href=\"css/main.css\" rel=\"stylesheet\">\r\n"
                          "</head>\r\n<body><img src=\"img/\xEB\xEE\xE3\xEE.png\"></body>\r\n</html>\r\n");
        QTest::newRow("header and comments are no head")
            << QByteArray("<!-- <head> -->\r\n<html><header>x</header>\r\n")
            << QByteArray("<!-- <head> -->\r\n<html>{base}<header>x</header>\r\n");
        QTest::newRow("after doctype") << QByteArray("<!doctype html>\r\n<p>\xC4\xEE\xEC</p>\r\n")
                                       << QByteArray("<!doctype html>{base}\r\n<p>\xC4\xEE\xEC</p>\r\n");
        QTest::newRow("at the start") << QByteArray("<p>x</p>\r\n") << QByteArray("{base}<p>x</p>\r\n");
        QTest::newRow("own base: as it is") << QByteArray("<html><head><base href=\"http://example.org/\"></head>\r\n")
                                            << QByteArray("<html><head><base href=\"http://example.org/\"></head>\r\n");
    }
    void savedPage()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, copy);
        const QString folder = m_dir->file(QStringLiteral("мой сайт & #1"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/index.html");
        m_dir->write(QStringLiteral("мой сайт & #1/index.html"), page);
        open(path);
        const QString text = w->RichEdit1->toPlainText();

        OpenRecorder opened;
        trigger("Action4");
        QCOMPARE(opened.paths(), QStringList{m_dir->file(QStringLiteral("_tmf/temp.html"))});
        const QByteArray element = "<base href=\"" + QUrl::fromLocalFile(path).toEncoded().replace("&", "&amp;") + "\">";
        QCOMPARE(m_dir->read(QStringLiteral("_tmf/temp.html")), QByteArray(copy).replace("{base}", element));
        // The page's links, read against the element, lead into its folder.
        QCOMPARE(QUrl(QString::fromLatin1(element.sliced(12).chopped(2).replace("&amp;", "&")))
                     .resolved(QUrl(QStringLiteral("css/main.css")))
                     .toLocalFile(),
                 folder + QStringLiteral("/css/main.css"));
        // Neither the document nor its file has changed.
        QCOMPARE(m_dir->read(QStringLiteral("мой сайт & #1/index.html")), page);
        QCOMPARE(w->RichEdit1->toPlainText(), text);
        QCOMPARE(w->panelText(1), QString());
        QVERIFY(!w->RichEdit1->document()->isModified());
    }

    // Edits since the page was opened are in the copy, the element too.
    void editsOfASavedPage()
    {
        m_dir->write(QStringLiteral("page.html"), "<html><head></head></html>\r\n");
        open(m_dir->file(QStringLiteral("page.html")));
        w->RichEdit1->moveCursor(QTextCursor::End);
        type(w->RichEdit1, QStringLiteral("правка"));
        OpenRecorder opened;
        trigger("Action4");
        QCOMPARE(m_dir->read(QStringLiteral("_tmf/temp.html")),
                 "<html><head><base href=\"" + QUrl::fromLocalFile(m_dir->file(QStringLiteral("page.html"))).toEncoded()
                     + "\"></head></html>\xEF\xF0\xE0\xE2\xEA\xE0\r\n");
        QCOMPARE(w->panelText(1), QStringLiteral("Изменен"));
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("<html><head></head></html>\r\n"));
    }

    // Nothing to show the page with: Preview says so in the standard error
    // box, at once when no handler starts, later when it ends with an error.
    void noViewer_data()
    {
        QTest::addColumn<QByteArray>("xdgOpen");
        QTest::newRow("no handler") << QByteArray();
        QTest::newRow("the handler fails") << QByteArray("#!/bin/sh\nexit 4\n");
    }
    void noViewer()
    {
        QFETCH(QByteArray, xdgOpen);
        // No browser chosen or installed (no test sees the machine's
        // desktop entries: see owndesktop.h), and only this xdg-open.
        const QByteArray path = qgetenv("PATH");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("PATH", m_dir->file(QStringLiteral("bin")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir->file(QStringLiteral("config")).toUtf8());
        qunsetenv("BROWSER");
        if (!xdgOpen.isEmpty()) {
            m_dir->write(QStringLiteral("bin/xdg-open"), xdgOpen);
            QFile::setPermissions(m_dir->file(QStringLiteral("bin/xdg-open")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        ModalScript answers;
        answers.then(pressButton(QStringLiteral("OK")));
        RealDesktop desktop;
        trigger("Action4");
        const QString work = m_dir->file(QStringLiteral("_tmf/temp.html"));
        QTRY_COMPARE_WITH_TIMEOUT(answers.shown(),
                                  QStringList{QStringLiteral("tarm | Не удалось открыть %1: не найдена программа для просмотра страниц.")
                                                  .arg(work)},
                                  10000);
        qputenv("PATH", path);
        qputenv("XDG_CONFIG_HOME", config);
        // The work copy was written all the same.
        QByteArray page;
        cp1251::appendEncodedLines(page, w->RichEdit1->document()->toRawText());
        QCOMPARE(m_dir->read(QStringLiteral("_tmf/temp.html")), page + "\r\n");
    }

    // A page with no file name has nothing to lead its links from.
    void pageWithoutAName()
    {
        w->RichEdit1->setPlainText(QStringLiteral("<html><head></head></html>"));
        OpenRecorder opened;
        trigger("Action4");
        QCOMPARE(m_dir->read(QStringLiteral("_tmf/temp.html")), QByteArray("<html><head></head></html>\r\n"));
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
