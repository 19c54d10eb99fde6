// The runs of the document's buffer (pagetext::forEachRun) give the page's
// text whatever pieces an open and the edits after it left: every range of
// positions read run by run, each bridged separator put back as a line end,
// is the text the user has there.

#include "editor/pagetext/pagetext.h"

#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace {

using Edit = std::function<void(QTextDocument &)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

namespace {

// The text of [from, to) as the runs give it: joins left out (Skip) or
// kept as line ends, every separator a line end, and the runs in order
// without a gap but at the joins left out.
QString fromRuns(const QTextDocument &document, int from, int to, pagetext::AtJoins atJoins, bool *inOrder)
{
    QString text;
    int next = from;
    *inOrder = true;
    pagetext::forEachRun(document, from, to, atJoins, [&](const pagetext::Run &run) {
        // A join's separator left out is the only gap allowed.
        if (run.position != next && !(atJoins == pagetext::AtJoins::Skip && run.position == next + 1))
            *inOrder = false;
        QString part = run.text.toString();
        for (const pagetext::Bridge &bridge : run.bridged)
            part[bridge.at] = bridge.character;
        text += part;
        next = run.position + int(run.text.size());
    });
    if (next != to && !(atJoins == pagetext::AtJoins::Skip && next + 1 == to))
        *inOrder = false;
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

// The document's text with every block separator, joins too, a line end.
QString withEverySeparator(const QTextDocument &document, int from, int to)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

QString longLine(int length)
{
    QString line;
    while (line.size() < length)
        line += QStringLiteral("<p class=\"x\">слово</p> ");
    return line.left(length);
}

} // namespace

class TestTextBuffer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRangeReadInRuns_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<Edit>("edit");

        const Edit none = [](QTextDocument &) {};
        QTest::newRow("a page as opened") << QStringLiteral("ab\ncd\n\nef\n") << none;
        QTest::newRow("a line broken after opening") << QStringLiteral("abcd\nef") << Edit([](QTextDocument &d) {
            QTextCursor c(&d);
            c.setPosition(2);
            c.insertBlock();
        });
        QTest::newRow("two lines joined after opening") << QStringLiteral("ab\ncd\nef") << Edit([](QTextDocument &d) {
            QTextCursor c(&d);
            c.setPosition(2);
            c.deleteChar();
        });
        QTest::newRow("a character typed in a line") << QStringLiteral("ab\ncd\nef") << Edit([](QTextDocument &d) {
            QTextCursor c(&d);
            c.setPosition(4);
            c.insertText(QStringLiteral("X"));
        });
        QTest::newRow("a line separator typed") << QStringLiteral("ab\ncd") << Edit([](QTextDocument &d) {
            QTextCursor c(&d);
            c.setPosition(1);
            c.insertText(QString(QChar::LineSeparator));
        });
        QTest::newRow("a text put in before the first line") << QStringLiteral("ab\ncd") << Edit([](QTextDocument &d) {
            QTextCursor c(&d);
            c.insertText(QStringLiteral("x\ny\n"));
        });
        QTest::newRow("a long line in pieces") << (QStringLiteral("top\n") + longLine(3 * pagetext::kLongestPiece)
                                                   + QStringLiteral("\nend"))
                                               << none;
        QTest::newRow("a long line with a line broken in it")
            << (longLine(2 * pagetext::kLongestPiece) + QStringLiteral("\nend")) << Edit([](QTextDocument &d) {
                   QTextCursor c(&d);
                   c.setPosition(pagetext::kPieceLength + 7);
                   pagetext::insertText(c, QStringLiteral("\n"));
               });
    }

    void everyRangeReadInRuns()
    {
        QFETCH(QString, opened);
        QFETCH(Edit, edit);
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        pagetext::fill(document, opened);
        edit(document);
        const int end = document.characterCount() - 1;
        // Every range of a short page; ranges around the joins and the
        // edits of a long one.
        std::vector<int> places;
        for (int at = 0; at <= end; at += end > 200 ? 4999 : 1)
            places.push_back(at);
        const PageText page(document);
        for (const int join : page.separators()) {
            for (int at = join - 2; at <= join + 2; ++at)
                places.push_back(at);
        }
        places.push_back(end);
        for (const int from : places) {
            for (const int to : places) {
                if (from < 0 || to > end || from >= to)
                    continue;
                bool inOrder = false;
                const QString skipped = fromRuns(document, from, to, pagetext::AtJoins::Skip, &inOrder);
                QVERIFY2(inOrder, qPrintable(QStringLiteral("skipping joins, %1 to %2").arg(from).arg(to)));
                QCOMPARE(skipped, pagetext::textBetween(document, from, to));
                const QString kept = fromRuns(document, from, to, pagetext::AtJoins::Keep, &inOrder);
                QVERIFY2(inOrder, qPrintable(QStringLiteral("keeping joins, %1 to %2").arg(from).arg(to)));
                QCOMPARE(kept, withEverySeparator(document, from, to));
            }
        }
        // The snapshot's joins are the ones left out.
        QString whole;
        pagetext::forEachRun(document, page, 0, end, [&](const pagetext::Run &run) {
            QString part = run.text.toString();
            for (const pagetext::Bridge &bridge : run.bridged)
                part[bridge.at] = u'\n';
            whole += part;
        });
        whole.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        QCOMPARE(whole, pagetext::textBetween(document, 0, end));
    }

    // A page as opened is one run: its text and line breaks lie in order
    // in the buffer, each block's separator taken in.
    void aPageAsOpenedIsOneRun()
    {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        pagetext::fill(document, QStringLiteral("ab\ncd\nef"));
        int runs = 0;
        qsizetype bridged = 0;
        pagetext::forEachRun(document, 0, document.characterCount() - 1, pagetext::AtJoins::Skip,
                             [&](const pagetext::Run &run) {
                                 ++runs;
                                 bridged += qsizetype(run.bridged.size());
                             });
        QCOMPARE(runs, 1);
        QCOMPARE(bridged, 2);
    }
};

QTEST_MAIN(TestTextBuffer)
#include "tst_textbuffer.moc"
