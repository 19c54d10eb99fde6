// The page's file without the windows: Open, Save and Save As of a pane,
// the options' flag that lets Save write without a name, and the journal's
// view of the page.

#include "app/pagedocument.h"
#include "editor/pageloader.h"
#include "platform/fileidentity.h"
#include "platform/inifile.h"
#include "support/testsupport.h"

#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

using namespace testsupport;

class TestPageDocument : public QObject {
    Q_OBJECT

    std::unique_ptr<DataDir> m_dir;
    std::unique_ptr<QPlainTextEdit> m_pane;
    std::unique_ptr<IniFile> m_options;
    std::unique_ptr<PageDocument> m_page;

    // Opens the file as the window does: read on the loader's thread, then
    // put into the pane.
    void open(const QString &name)
    {
        const QString path = m_dir->file(name);
        const auto identity = fileidentity::of(path);
        PageLoader loader(path, *m_pane);
        QVERIFY(loader.wait(-1));
        m_page->open(path, identity, loader.take());
    }
    void type(const QString &text)
    {
        QTextCursor caret(m_pane->document());
        caret.movePosition(QTextCursor::End);
        caret.insertText(text);
    }
    QString option(const char *key) const
    {
        return IniFile::Session(*m_options).readString(QStringLiteral("main"), QLatin1String(key), QString());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<DataDir>();
        m_pane = std::make_unique<QPlainTextEdit>();
        m_options = std::make_unique<IniFile>(m_dir->file(QStringLiteral("_opt.conf")));
        m_page = std::make_unique<PageDocument>(*m_pane, *m_options);
    }
    void cleanup()
    {
        m_page.reset();
        m_options.reset();
        m_pane.reset();
        m_dir.reset();
    }

    void openThenSaveWritesTheSameFile()
    {
        m_dir->write(QStringLiteral("page.html"), "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\r\n");
        QVERIFY(!m_page->mayWriteWithoutName());
        open(QStringLiteral("page.html"));
        QCOMPARE(m_page->fileName(), m_dir->file(QStringLiteral("page.html")));
        QCOMPARE(m_pane->toPlainText(), QStringLiteral("<p>Привет</p>"));
        QCOMPARE(m_page->format().encoding, textcodec::Encoding::Windows1251);
        QCOMPARE(option("last"), m_dir->file(QStringLiteral("page.html")));
        QCOMPARE(option("num"), QStringLiteral("1"));
        QVERIFY(m_page->mayWriteWithoutName());

        type(QStringLiteral("!"));
        QVERIFY(m_pane->document()->isModified());
        QVERIFY(m_page->save(nullptr));
        QVERIFY(!m_pane->document()->isModified());
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>!\r\n"));
        QCOMPARE(m_page->journalPage().identity, fileidentity::of(m_dir->file(QStringLiteral("page.html"))));
    }

    void saveAsksBeforeOverwritingAnotherProgramsChange()
    {
        m_dir->write(QStringLiteral("page.html"), "one\r\n");
        open(QStringLiteral("page.html"));
        m_dir->write(QStringLiteral("page.html"), "another program's\r\n");
        type(QStringLiteral("!"));
        {
            ModalScript answers;
            answers.then(pressButton(QStringLiteral("Отмена")));
            QVERIFY(!m_page->save(nullptr));
            QCOMPARE(answers.pending(), 0);
            QVERIFY(answers.shown().value(0).contains(QStringLiteral("изменен другой программой")));
        }
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("another program's\r\n"));
        QVERIFY(m_pane->document()->isModified());
        {
            ModalScript answers;
            answers.then(pressButton(QStringLiteral("Перезаписать")));
            QVERIFY(m_page->save(nullptr));
        }
        QCOMPARE(m_dir->read(QStringLiteral("page.html")), QByteArray("one!\r\n"));
    }

    void saveAsInAnotherEncodingNamesItInTheDeclaration()
    {
        m_dir->write(QStringLiteral("page.html"), "<meta charset=\"windows-1251\"><p>\xDF</p>\r\n");
        open(QStringLiteral("page.html"));
        const QString target = m_dir->file(QStringLiteral("out.html"));
        QVERIFY(m_page->saveAs(target, textcodec::Encoding::Utf8, textcodec::LineEnd::CrLf, nullptr));
        QCOMPARE(m_page->fileName(), target);
        QCOMPARE(m_page->format().encoding, textcodec::Encoding::Utf8);
        QCOMPARE(option("last"), target);
        QCOMPARE(m_dir->read(QStringLiteral("out.html")), QByteArray("<meta charset=\"utf-8\"><p>\xD0\xAF</p>\r\n"));
        QCOMPARE(m_page->journalPage().encoding, QStringLiteral("UTF-8 · CR LF"));
    }

    void newAndRestoredPagesNeedAName()
    {
        m_dir->write(QStringLiteral("page.html"), "one\r\n");
        open(QStringLiteral("page.html"));
        m_page->makeNew();
        QCOMPARE(m_page->fileName(), QString());
        QVERIFY(!m_page->mayWriteWithoutName());
        QCOMPARE(m_page->journalPage().identity, std::nullopt);

        m_page->restore({QString(), std::nullopt, QStringLiteral("UTF-16 BE")});
        QCOMPARE(m_page->format(), textcodec::formatOf(textcodec::Encoding::Utf16Be));
        QVERIFY(!m_page->mayWriteWithoutName());
    }
};

QTEST_MAIN(TestPageDocument)
#include "tst_pagedocument.moc"
