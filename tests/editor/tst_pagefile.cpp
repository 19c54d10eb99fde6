// The page file written from the pane's document: whatever the edits left
// of the document's pieces, and wherever the parts encoded side by side
// start, the bytes are the text's lines in Windows-1251, each with CR LF.

#include "app/mainwindow.h"
#include "editor/pagefile.h"
#include "editor/editorpane.h"
#include "platform/writefaults.h"
#include "platform/cp1251.h"
#include "platform/errors.h"
#include "platform/parallel.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace testsupport;

namespace {

// The file as the whole text gives it, line by line: in Windows-1251, or
// in UTF-8 or UTF-16 BE with its mark.
QByteArray expectedFile(const QString &rawText, textcodec::Encoding encoding = textcodec::Encoding::Windows1251)
{
    QByteArray out = textcodec::byteOrderMark(textcodec::formatOf(encoding));
    QString line;
    for (const QChar c : rawText + QChar(QChar::ParagraphSeparator)) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            line += QStringLiteral("\r\n");
            if (encoding == textcodec::Encoding::Utf8)
                out += line.toUtf8();
            else if (encoding == textcodec::Encoding::Utf16Be)
                for (const QChar u : line)
                    out += QByteArray(1, char(u.unicode() >> 8)) + char(u.unicode() & 0xFF);
            else
                out += cp1251::encode(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return out;
}

QByteArray expectedFile(const QTextDocument &document, textcodec::Encoding encoding = textcodec::Encoding::Windows1251)
{
    return expectedFile(document.toRawText(), encoding);
}

} // namespace

class TestPageFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editedDocumentInParts_data()
    {
        QTest::addColumn<qsizetype>("bytesPerPart");
        QTest::newRow("one part") << (qsizetype(1) << 40);
        QTest::newRow("tiny parts") << qsizetype(1);
        QTest::newRow("odd parts") << qsizetype(997);
        QTest::newRow("usual parts") << parallel::Split{}.bytesPerPart;
    }
    void editedDocumentInParts()
    {
        QFETCH(qsizetype, bytesPerPart);
        DataDir dir;
        Program forms;
        EditorPane *pane = mainWindow()->RichEdit1;
        QString text;
        for (int i = 0; i < 16000; ++i)
            text += QStringLiteral("<p>Строка %1 «ёлка»\u00A0— №%1%2%3</p>\n")
                        .arg(i)
                        .arg(QString(i % 37, u'x'))
                        .arg(i % 50 ? QString() : QStringLiteral(" ω"));
        pane->setPlainText(text);
        QTextDocument *doc = pane->document();

        testsupport::scatterEdits(*doc, 200);
        pane->setFocus();
        type(pane, QStringLiteral("набрано"));
        doc->undo();
        QTest::keyClick(pane, Qt::Key_Return);
        type(pane, QStringLiteral("конец"));

        const QByteArray expected = expectedFile(*doc);
        QVERIFY(expected.contains("&#128512;"));
        QVERIFY(expected.size() > 600000);   // several parts even at the usual size

        const parallel::Split split{bytesPerPart};
        const QString path = dir.file(QStringLiteral("page.html"));
        pagefile::write(path, *doc, {}, {}, nullptr, split);
        const textcodec::Format utf8{textcodec::Encoding::Utf8, true};
        pagefile::write(dir.file(QStringLiteral("utf-8.html")), *doc, utf8, {}, nullptr, split);
        pagefile::write(dir.file(QStringLiteral("utf-16.html")), *doc, textcodec::formatOf(textcodec::Encoding::Utf16Be),
                        {}, nullptr, split);
        QCOMPARE(dir.read(QStringLiteral("page.html")), expected);
        QCOMPARE(dir.read(QStringLiteral("utf-8.html")), "\xEF\xBB\xBF" + expectedFile(*doc, textcodec::Encoding::Utf8));
        QCOMPARE(dir.read(QStringLiteral("utf-16.html")), expectedFile(*doc, textcodec::Encoding::Utf16Be));
    }

    // Characters outside Windows-1251 in every part, in markup, scripts,
    // styles and comments whose ends lie in other parts: each written as
    // its place needs, however the page is split. In UTF-8 a lone
    // surrogate, which it cannot hold, is written the same way.
    void placesAcrossParts_data()
    {
        editedDocumentInParts_data();
    }
    void placesAcrossParts()
    {
        QFETCH(qsizetype, bytesPerPart);
        DataDir dir;
        QString text;
        QByteArray cp, utf8;
        const QString lone = QString(QChar(0xDC00));
        for (int i = 0; i < 4000; ++i) {
            switch (i % 4) {
            case 0:
                text += QStringLiteral("<p title='✓'>ж✓") + lone + QStringLiteral("</p>\n");
                cp += "<p title='&#10003;'>\xE6&#10003;&#56320;</p>\r\n";
                utf8 += QStringLiteral("<p title='✓'>ж✓").toUtf8() + "&#56320;</p>\r\n";
                break;
            case 1:
                text += QStringLiteral("<script>\nvar s = '✓") + lone + QStringLiteral("';\n");
                cp += "<script>\r\nvar s = '\\u2713\\uDC00';\r\n";
                utf8 += QStringLiteral("<script>\r\nvar s = '✓").toUtf8() + "\\uDC00';\r\n";
                break;
            case 2:
                text += QStringLiteral("</script><style>\nb:after{content:'✓'}</style>\n");
                cp += "</script><style>\r\nb:after{content:'\\002713'}</style>\r\n";
                utf8 += QStringLiteral("</script><style>\r\nb:after{content:'✓'}</style>\r\n").toUtf8();
                break;
            default:
                text += QStringLiteral("<!-- ✓\n<script> ✓ -->\n");
                cp += "<!-- &#10003;\r\n<script> &#10003; -->\r\n";
                utf8 += QStringLiteral("<!-- ✓\r\n<script> ✓ -->\r\n").toUtf8();
            }
        }
        QTextDocument doc;
        doc.setPlainText(text);
        const parallel::Split split{bytesPerPart};
        pagefile::write(dir.file(QStringLiteral("cp.html")), doc, {}, {}, nullptr, split);
        pagefile::write(dir.file(QStringLiteral("utf8.html")), doc, textcodec::formatOf(textcodec::Encoding::Utf8), {},
                        nullptr, split);
        QCOMPARE(dir.read(QStringLiteral("cp.html")), cp + "\r\n");
        QCOMPARE(dir.read(QStringLiteral("utf8.html")), utf8 + "\r\n");
    }

    // A write that fails in the middle of a big page, with parts still
    // being encoded: the error comes out, the old file stays whole and the
    // new copy is gone.
    void failureWhileInParts()
    {
        DataDir dir;
        QTextDocument doc;
        doc.setPlainText(QString(400000, u'ж') + u'\n' + QString(400000, u'z'));
        dir.write(QStringLiteral("page.html"), "the previous version");
        WriteFaults faults;
        faults.failNextWrite();
        QString error;
        try {
            pagefile::write(dir.file(QStringLiteral("page.html")), doc, {}, {}, &faults, parallel::Split{4096});
        } catch (const tarm::Error &e) {
            error = e.text();
        }
        QCOMPARE(error, QStringLiteral("Disk full"));
        QCOMPARE(dir.read(QStringLiteral("page.html")), QByteArray("the previous version"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
        // The next save goes through.
        pagefile::write(dir.file(QStringLiteral("page.html")), doc);
        QCOMPARE(dir.read(QStringLiteral("page.html")).size(), 800004);
    }

    // Text written at a place of the document, wherever the parts start:
    // at the very start, inside a line, before and after the last line's
    // end, and at every place where tiny parts start.
    void insertedText_data() { editedDocumentInParts_data(); }
    void insertedText()
    {
        QFETCH(qsizetype, bytesPerPart);
        DataDir dir;
        QTextDocument doc;
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("<p>Строка %1</p>\n").arg(i);
        doc.setPlainText(text);
        QTextCursor(doc.findBlockByNumber(7)).insertText(QStringLiteral("правка "));
        const QString raw = doc.toRawText();
        const QString inserted = QStringLiteral("<base href=\"file:///a/b.html\">ёж");
        const QString path = dir.file(QStringLiteral("copy.html"));
        const parallel::Split split{bytesPerPart};
        for (const int at : {0, 1, 500, int(raw.size()) - 1, int(raw.size())}) {
            pagefile::write(path, doc, {}, {at, inserted}, nullptr, split);
            QCOMPARE(dir.read(QStringLiteral("copy.html")), expectedFile(raw.left(at) + inserted + raw.mid(at)));
        }
        // Without a place, nothing is inserted.
        pagefile::write(path, doc, {}, {-1, inserted}, nullptr, split);
        QCOMPARE(dir.read(QStringLiteral("copy.html")), expectedFile(raw));
    }

    void emptyDocument()
    {
        DataDir dir;
        QTextDocument doc;
        pagefile::write(dir.file(QStringLiteral("empty.html")), doc);
        QCOMPARE(dir.read(QStringLiteral("empty.html")), QByteArray("\r\n"));
    }
};

QTEST_MAIN(TestPageFile)
#include "tst_pagefile.moc"
