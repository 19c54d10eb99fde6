// The closing tags and the matching pairs at the end of the 20 MB page:
// "</" typed there, and the caret moved into a tag's name there, each
// beside the same keys or caret move where neither has work to do. Both
// within a frame: at most 16 ms.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

namespace bench {

namespace {

// Takes off what the keys of the last round added after `end`.
void cutAfter(QPlainTextEdit *pane, int end)
{
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    if (cursor.position() <= end)
        return;
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

Side typing(EditorPane *pane, int end, QString *typed, const QString &keys)
{
    return {[=] {
                cutAfter(pane, end);
                placeCaret(pane, end);
            },
            [=] {
                QTest::keyClicks(pane, keys);
                showNow();
            },
            [=] {
                QTextCursor cursor(pane->document());
                cursor.setPosition(end);
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                *typed = cursor.selectedText();
            }};
}

} // namespace

void closeTagFigure(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    pane->setFocus();
    const int end = pane->document()->characterCount() - 1;
    waitForIdleLayout();
    QString closed, plain;
    const Medians m = timePair(21, typing(pane, end, &closed, QStringLiteral("</")),
                               typing(pane, end, &plain, QStringLiteral("x ")));
    cutAfter(pane, end);
    pane->document()->setModified(false);
    // The page's tags are random, stray end tags among them: read from
    // its end, nothing is known to be open, and the search reads as far
    // as it ever does.
    const QString what = closed == u"</" ? QStringLiteral("nothing known open within the reach, \"</\" left as typed")
                                         : QStringLiteral("\"%1\" typed").arg(closed);
    report(QStringLiteral("close_tag_20mb"), m.program / 16, QStringLiteral("1.0"),
           both(m, QStringLiteral("ms"), 2) + QStringLiteral(" (two keys typed: %1)").arg(what));
}

void pairFigure(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    const QString last = pane->document()->lastBlock().previous().text();
    const int lastBlock = pane->document()->lastBlock().previous().position();
    // The last start tag of a div, and a place in the text of the same line.
    const QTextCursor tag = pane->document()->find(QStringLiteral("<div"), pane->document()->characterCount() - 1,
                                                   QTextDocument::FindBackward);
    const int inName = tag.selectionStart() + 2;
    const int inText = lastBlock + int(last.size()) / 2;
    int lit = 0;
    const auto moving = [&](int to, bool count) {
        return Side{[=] { placeCaret(pane, to == inName ? inText : inName); },
                    [=] {
                        placeCaret(pane, to);
                        showNow();
                    },
                    [=, &lit] {
                        if (count)
                            lit = int(pane->extraSelections().size());
                    }};
    };
    waitForIdleLayout();
    const Medians m = timePair(21, moving(inName, true), moving(inText, false));
    report(QStringLiteral("pair_20mb"), m.program / 16, QStringLiteral("1.0"),
           both(m, QStringLiteral("ms"), 2)
               + QStringLiteral(" (caret into a tag name at the end beside into text; %1 spans lit)").arg(lit));
}

} // namespace bench
