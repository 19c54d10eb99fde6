// Headless Chromium on the live preview, started on the entry file as the
// user's browser is: the strict cookie reaches the page, and an edit in
// the pane shows in the browser's DOM within a second, at the place the
// reader had scrolled to.

#include "livepreview/livepreview.h"
#include "support/testsupport.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestLiveBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editShowsInTheBrowser()
    {
        QTemporaryDir site;
        const QString pagePath = site.filePath(QStringLiteral("page.html"));
        QFile file(pagePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString text = QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n"
                                      "<p id=\"mark\">first-version</p>\n");
        // Tall enough to scroll.
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("<p>строка %1</p>\n").arg(i);
        text += QStringLiteral("</body></html>\n");
        QPlainTextEdit pane;
        pane.setPlainText(text);
        QStringList opened;
        LivePreview live(
            &pane, [&] { return LivePreview::Page{pagePath, {}, site.path()}; },
            [&](const QString &path) { opened << path; });
        live.show();
        QCOMPARE(opened, QStringList{LivePreview::entryFile()});

        QProcess browser;
        QByteArray said;
        connect(&browser, &QProcess::readyReadStandardOutput, this, [&] { said += browser.readAllStandardOutput(); });
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        browser.start(QStringLiteral("python3"),
                      {QStringLiteral("-B"), testsupport::sourceDir() + QStringLiteral("/tests/livepreview/live_browser.py"),
                       LivePreview::entryFile(), site.filePath(QStringLiteral("chromium.log"))});
        QTRY_VERIFY_WITH_TIMEOUT(said.contains('\n') || browser.state() == QProcess::NotRunning, 60000);
        QVERIFY2(said.startsWith("SHOWN "), said.constData());
        const QByteArray scrolled = said.trimmed().split(' ').value(1);
        QVERIFY2(scrolled.toInt() > 0, said.constData());
        said.clear();

        // The edit, unsaved; the browser is told at once.
        QTextCursor cursor = pane.document()->find(QStringLiteral("first-version"));
        cursor.insertText(QStringLiteral("second-version"));
        browser.write("WAIT second-version\n");
        QTRY_VERIFY_WITH_TIMEOUT(said.contains('\n') || browser.state() == QProcess::NotRunning, 30000);
        qInfo("Chromium: %s", said.trimmed().constData());
        QVERIFY2(said.startsWith("SEEN "), said.constData());
        const QList<QByteArray> seen = said.trimmed().split(' ');
        QVERIFY2(seen.value(1).toInt() <= 1000, said.constData());
        // Where the reader was.
        QCOMPARE(seen.value(2), scrolled);
        browser.closeWriteChannel();
        QVERIFY(browser.waitForFinished(30000));
        QCOMPARE(browser.exitCode(), 0);
    }
};

QTEST_MAIN(TestLiveBrowser)
#include "tst_livebrowser.moc"
