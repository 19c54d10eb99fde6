// Words across joins: Ctrl+Left and Ctrl+Right and the word a double click
// selects go on over a join as over no character, stopping where the
// toolkit stops in the same line held in one block.

#include "editor/pagetext/pagetext.h"
#include "support/joinedpage.h"

#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextDocument>

using testsupport::kJoin;

namespace {

// The document with the line in blocks where the text has kJoin.
struct JoinedLine {
    explicit JoinedLine(const QString &joined)
    {
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        testsupport::setJoinedText(document, joined);
        page = PageText(document);
    }
    int position(qsizetype offset, PageText::Side side = PageText::Side::After) const
    {
        return int(page.toDocument(offset, side));
    }
    QTextDocument document;
    PageText page;
};

// Where the toolkit's own word move takes the caret in the line whole.
int toolkitMove(const QString &line, int from, bool forward)
{
    QTextDocument whole;
    whole.setDocumentLayout(new QPlainTextDocumentLayout(&whole));
    whole.setPlainText(line);
    QTextCursor cursor(&whole);
    cursor.setPosition(from);
    cursor.movePosition(forward ? QTextCursor::NextWord : QTextCursor::PreviousWord);
    return cursor.position();
}

} // namespace

class TestJoinedWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wordMoveGoesOverJoins_data()
    {
        QTest::addColumn<QString>("joined");
        QTest::addColumn<int>("from");   // an offset of the user's text
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("to");     // -1: the toolkit's own move is the same

        QTest::newRow("a word cut by a join, forward") << QStringLiteral("ab¦cd ef") << 0 << true << 5;
        QTest::newRow("a word cut by a join, back") << QStringLiteral("ab cd¦ef") << 7 << false << 3;
        QTest::newRow("from the join itself") << QStringLiteral("abc¦def ghi") << 3 << true << 7;
        QTest::newRow("blanks across the join") << QStringLiteral("abc ¦  def") << 0 << true << 6;
        QTest::newRow("separators across the join") << QStringLiteral("a<¦/b>c") << 1 << true << 3;
        QTest::newRow("separators back across the join") << QStringLiteral("a<¦/b>c") << 3 << false << 1;
        QTest::newRow("several joins in one word") << QStringLiteral("x¦y¦z¦w end") << 0 << true << 5;
        QTest::newRow("an empty piece between") << QStringLiteral("ab¦¦cd ef") << 0 << true << 5;
        QTest::newRow("Cyrillic") << QStringLiteral("при¦вет мир") << 0 << true << 7;
        QTest::newRow("at the line's end") << QStringLiteral("ab¦cd") << 4 << true << -1;
        QTest::newRow("at the line's start") << QStringLiteral("ab¦cd") << 0 << false << -1;
        QTest::newRow("stops at the line's end") << QStringLiteral("ab¦cd\nef") << 1 << true << 4;
        QTest::newRow("stops at the line's start") << QStringLiteral("ab\ncd¦ef") << 6 << false << 3;
    }

    void wordMoveGoesOverJoins()
    {
        QFETCH(QString, joined);
        QFETCH(int, from);
        QFETCH(bool, forward);
        QFETCH(int, to);
        const JoinedLine line(joined);
        const int moved = pagetext::wordMove(line.document, line.position(from), forward);
        QCOMPARE(moved < 0 ? -1 : int(line.page.toText(moved)), to);
        // Where the toolkit stops in the line whole; at a line's end or
        // start it moves to the next or previous line itself.
        if (to >= 0)
            QCOMPARE(toolkitMove(testsupport::withoutJoins(joined), from, forward), to);
    }

    void aWordCutByAJoinIsSelectedWhole_data()
    {
        QTest::addColumn<QString>("joined");
        QTest::addColumn<int>("from");   // the toolkit's word, in one block
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("wordFrom");
        QTest::addColumn<int>("wordTo");

        QTest::newRow("the part before the join") << QStringLiteral("one tw¦o three") << 4 << 6 << 4 << 7;
        QTest::newRow("the part after the join") << QStringLiteral("one tw¦o three") << 6 << 7 << 4 << 7;
        QTest::newRow("a word over several joins") << QStringLiteral("a¦b¦c d") << 1 << 2 << 0 << 3;
        QTest::newRow("a word with an underscore") << QStringLiteral("my_¦name=1") << 0 << 3 << 0 << 7;
        QTest::newRow("a join at a word's end") << QStringLiteral("word¦ next") << 0 << 4 << 0 << 4;
        QTest::newRow("a join after a separator") << QStringLiteral("a.¦b") << 2 << 3 << 2 << 3;
        QTest::newRow("blanks are no word") << QStringLiteral("ab ¦ cd") << 2 << 3 << 2 << 3;
        QTest::newRow("Cyrillic") << QStringLiteral("сло¦во") << 3 << 5 << 0 << 5;
    }

    void aWordCutByAJoinIsSelectedWhole()
    {
        QFETCH(QString, joined);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, wordFrom);
        QFETCH(int, wordTo);
        const JoinedLine line(joined);
        const auto [start, end] = pagetext::wordAround(line.document, line.position(from),
                                                       line.position(to, PageText::Side::Before));
        QCOMPARE(qMakePair(int(line.page.toText(start)), int(line.page.toText(end))), qMakePair(wordFrom, wordTo));
        QCOMPARE(pagetext::textBetween(line.document, start, end),
                 testsupport::withoutJoins(joined).mid(wordFrom, wordTo - wordFrom));
    }
};

QTEST_MAIN(TestJoinedWords)
#include "tst_joinedwords.moc"
