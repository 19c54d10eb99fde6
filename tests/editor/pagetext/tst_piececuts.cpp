// Where a long line's pieces end: just after the last blank or one of
// ;,{}()[]> within the last 1,024 characters of a piece's full length, so
// that the screen row the join ends holds no half of a word or a number;
// at the full length where there is none, never inside a surrogate pair.
// The same places whichever way the line came in: filled in (Open, the
// journal's restore), put in through a cursor, replaced, typed in the pane
// until its block is too long, pasted in the pane.

#include "editor/editorpane.h"
#include "editor/pagetext/pagetext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

constexpr int kLine = 20000;

// A line of kLine letters with the given characters put at their places.
QString lineWith(const QList<QPair<int, QChar>> &marks)
{
    QString line(kLine, u'a');
    for (const auto &[at, c] : marks)
        line[at] = c;
    return line;
}

// The cut at `first`, then every full length while the line goes on.
QList<int> everyFullLengthFrom(int first, int size = kLine)
{
    QList<int> cuts;
    for (int at = first; at < size; at += pagetext::kPieceLength)
        cuts.append(at);
    return cuts;
}

// The offsets in its line of the joins of the line starting at block
// `line`'s start.
QList<int> cutsOf(const QTextDocument &document, int line)
{
    QList<int> cuts;
    QTextBlock block = document.findBlockByNumber(line);
    int offset = 0;
    for (;;) {
        offset += int(block.text().size());
        block = block.next();
        if (!pagetext::continuesLine(block))
            return cuts;
        cuts.append(offset);
    }
}

} // namespace

class TestPieceCuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cuts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("cuts");
        QTest::addColumn<QString>("how");

        struct Shape {
            QByteArray name;
            QString line;
            QList<int> cuts;
        };
        QList<Shape> shapes{
            {"nothing to end after", lineWith({}), everyFullLengthFrom(4096)},
            {"the last of several", lineWith({{3500, u' '}, {3900, u';'}}), everyFullLengthFrom(3901)},
            {"at the reach's first character", lineWith({{3072, u' '}}), everyFullLengthFrom(3073)},
            {"just before the reach", lineWith({{3071, u' '}}), everyFullLengthFrom(4096)},
            {"at the full length's last character", lineWith({{4095, u'>'}}), everyFullLengthFrom(4096)},
            {"just after the full length", lineWith({{4096, u' '}}), everyFullLengthFrom(4096)},
            {"one in each piece", lineWith({{4000, u','}, {8000, u','}}), QList<int>{4001} + everyFullLengthFrom(8001)},
            {"no other blank or sign",
             lineWith({{4000, QChar(0x00A0)}, {4001, QChar(0x3000)}, {4002, u'.'}, {4003, u'='}, {4004, u'-'},
                       {4005, u'"'}, {4006, u'<'}, {4007, u'\''}, {4008, u':'}, {4009, u'/'}}),
             everyFullLengthFrom(4096)},
            {"a surrogate pair at the full length", lineWith({{4095, QChar(0xD83D)}, {4096, QChar(0xDE00)}}),
             everyFullLengthFrom(4097)},
        };
        // A blank at the first place each piece's reach looks at: every
        // piece as short as a piece may be, the most joins a line can have.
        QList<QPair<int, QChar>> shortest;
        QList<int> shortestCuts;
        for (int at = pagetext::kShortestPiece; at < kLine; at += pagetext::kShortestPiece) {
            shortest.append({at - 1, u' '});
            shortestCuts.append(at);
        }
        shapes.append({"the shortest pieces", lineWith(shortest), shortestCuts});
        for (const QChar c : QStringLiteral(" \t;,{}()[]>"))
            shapes.append({"after " + QByteArray::number(c.unicode()), lineWith({{4000, c}}), everyFullLengthFrom(4001)});
        for (const Shape &shape : shapes) {
            for (const char *how : {"filled", "inserted", "replaced", "typed in the pane", "pasted in the pane"})
                QTest::addRow("%s, %s", shape.name.constData(), how) << shape.line << shape.cuts << QString::fromLatin1(how);
        }
    }
    void cuts()
    {
        QFETCH(QString, line);
        QFETCH(QList<int>, cuts);
        QFETCH(QString, how);
        EditorPane pane;
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTextDocument &document = *pane.document();
        if (how == QLatin1String("filled")) {
            pagetext::fill(document, QStringLiteral("top\n") + line + QStringLiteral("\nend"));
        } else if (how == QLatin1String("inserted")) {
            pagetext::fill(document, QStringLiteral("top\n\nend"));
            QTextCursor cursor(document.findBlockByNumber(1));
            pagetext::insertText(cursor, line);
        } else if (how == QLatin1String("replaced")) {
            pagetext::fill(document, QStringLiteral("top\nold\nend"));
            pagetext::replace(document, {{4, 7, line}});
        } else if (how == QLatin1String("typed in the pane")) {
            // A line as long as a block may be, one letter more typed at its
            // end: the key's block is cut, as Open would have cut the line.
            line.truncate(pagetext::kLongestPiece);
            pagetext::fill(document, QStringLiteral("top\n") + line + QStringLiteral("\nend"));
            QCOMPARE(document.blockCount(), 3);
            QTextCursor cursor(document.findBlockByNumber(1));
            cursor.movePosition(QTextCursor::EndOfBlock);
            pane.setTextCursor(cursor);
            QTest::keyClick(&pane, Qt::Key_A);
            line += u'a';
            // The shorter line's last piece ends with it: a cut comes only
            // where a full piece from the one before would not reach its end.
            QList<int> kept;
            for (int from = 0; const int at : std::as_const(cuts)) {
                if (from + pagetext::kPieceLength >= line.size())
                    break;
                kept.append(at);
                from = at;
            }
            cuts = kept;
        } else {
            pagetext::fill(document, QStringLiteral("top\n\nend"));
            pane.setTextCursor(QTextCursor(document.findBlockByNumber(1)));
            QGuiApplication::clipboard()->setText(line);
            QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(pagetext::textBetween(document, 0, document.characterCount() - 1),
                 QStringLiteral("top\n") + line + QStringLiteral("\nend"));
        QCOMPARE(cutsOf(document, 1), cuts);
    }
};

QTEST_MAIN(TestPieceCuts)
#include "tst_piececuts.moc"
