// The find bar on the 20 MB page: a find from the top to the last line,
// a replace-all of 100,000 occurrences, and the longest wait while typing
// in the find field.

#include "bench/figures.h"
#include "bench/measure.h"
#include "bench/program.h"

#include "app/mainwindow.h"
#include "editor/editorpane.h"
#include "find/documentsearch.h"
#include "find/findbar.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace bench {

namespace {

FindBar *programBar()
{
    return mainWindow()->findChild<FindBar *>();
}

// The bar open on the page with what to find (and to replace) in its
// fields, set as a paste would, without the search that typing starts.
void fillBar(const QString &find, const QString &replace = QString())
{
    programBar()->showReplace();
    programBar()->findChild<QLineEdit *>(QStringLiteral("FindText"))->setText(find);
    programBar()->findChild<QLineEdit *>(QStringLiteral("ReplaceText"))->setText(replace);
}

// The text with the first occurrences of `other` made `word` until the
// word occurs `count` times.
QString withOccurrences(const QString &text, const QString &word, const QString &other, qsizetype count)
{
    qsizetype missing = count - text.count(word, Qt::CaseInsensitive);
    QString out;
    out.reserve(text.size() + missing * (word.size() - other.size()));
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(other); missing > 0 && at >= 0; at = text.indexOf(other, from), --missing) {
        out += QStringView(text).sliced(from, at - from);
        out += word;
        from = at + other.size();
    }
    out += QStringView(text).sliced(from);
    return out;
}

} // namespace

void findFigure(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    // A word the page has only in its last line, found with matching
    // case off as the bar starts.
    const QString word = QStringLiteral("Заключение");
    QTextBlock lastLine = pane->document()->lastBlock();
    if (lastLine.length() <= 1)
        lastLine = lastLine.previous();
    QTextCursor end(lastLine);
    end.movePosition(QTextCursor::EndOfBlock);
    end.insertText(u' ' + word);
    const int expected = end.position() - int(word.size());
    const QString text = textsearch::documentText(*pane->document());
    const QString needle = word.toLower();
    fillBar(needle);
    QAction *next = mainWindow()->control<QAction>(QStringLiteral("FindNextKey"));
    bool found = true;
    qsizetype floorFound = 0;
    const Side program{[&] { placeCaret(pane, 0); },
                       [&] {
                           next->trigger();
                           showNow();
                       },
                       [&] { found = found && pane->textCursor().selectionStart() == expected; }};
    const Side floor{{}, [&] { floorFound = QStringView(text).indexOf(needle, 0, Qt::CaseInsensitive); }};
    const Medians m = timePair(15, program, floor);
    // The first find after an edit reads the page's pieces again (here
    // copied out: the word went in as a piece of its own).
    const Side afterEdit{[&] {
                             placeCaret(pane, 0);
                             QTextCursor top(pane->document());
                             top.insertText(QStringLiteral("x"));
                             top.deletePreviousChar();
                             showNow();
                         },
                         program.timed, program.check};
    const Medians edited = timePair(5, afterEdit, floor);
    found = found && floorFound == expected;
    report(QStringLiteral("find_20mb"), m.program / m.floor, QStringLiteral("3"),
           both(m, QStringLiteral("ms")) + QStringLiteral(", %1 ms absolute (limit 50)").arg(m.program, 0, 'f', 1)
               + (m.program <= 50 ? QString() : QStringLiteral(" FAIL"))
               + QStringLiteral("; first find after an edit %1 ms").arg(edited.program, 0, 'f', 1)
               + (found ? QString() : QStringLiteral("; the word was not found where it is")));
    programBar()->dismiss();
    pane->document()->setModified(true);   // the next figure opens the page again
}

namespace {

// The page of the Replace All figures: the 20 MB page with 100,000 words
// to replace, in the program's pane with the find bar filled; the floor
// replaces them in a copy of the text and puts that in a bare pane.
struct ReplaceAllPage {
    static constexpr qsizetype count = 100000;
    EditorPane *pane = nullptr;
    QString page;
    QPushButton *replaceAll = nullptr;
    Side floor;
};

ReplaceAllPage replaceAllPage(const Workspace &ws, QPlainTextEdit *bare)
{
    showInProgram(ws.pagePath);
    ReplaceAllPage p;
    p.pane = mainWindow()->RichEdit1;
    const QString word = QStringLiteral("Москва"), by = QStringLiteral("Санкт-Петербург");
    p.page = withOccurrences(textsearch::documentText(*p.pane->document()), word, QStringLiteral("сайта"),
                             ReplaceAllPage::count);
    p.pane->setPlainText(p.page);
    waitForIdleLayout();
    fillBar(word, by);
    p.replaceAll = programBar()->findChild<QPushButton *>(QStringLiteral("ReplaceAll"));
    p.floor = {{}, [page = p.page, word, by, bare] {
                   QString copy = page;
                   copy.replace(word, by, Qt::CaseInsensitive);
                   bare->setPlainText(copy);
                   showNow();
               }};
    return p;
}

} // namespace

void replaceAllFigure(const Workspace &ws, QPlainTextEdit *bare)
{
    const ReplaceAllPage p = replaceAllPage(ws, bare);
    EditorPane *pane = p.pane;
    const QString &page = p.page;
    auto *replaceAll = p.replaceAll;
    const qsizetype count = ReplaceAllPage::count;
    const QString said = QStringLiteral("Заменено: %1").arg(count);
    bool replaced = true;
    const Side program{[&] {
                           if (pane->document()->isUndoAvailable())
                               pane->undo();
                       },
                       [&] {
                           replaceAll->click();
                           showNow();
                       },
                       [&] { replaced = replaced && mainWindow()->panelText(0) == said; }};
    const Medians m = timePair(5, program, p.floor);
    // One step of undo takes back all of it, exactly.
    pane->undo();
    const bool restored = textsearch::documentText(*pane->document()) == page && !pane->document()->isUndoAvailable();
    report(QStringLiteral("replace_all_20mb"), m.program / m.floor, QStringLiteral("1.5"),
           both(m, QStringLiteral("ms")) + QStringLiteral(", %1 replaced").arg(count)
               + (replaced ? QString() : QStringLiteral("; not all were replaced"))
               + (restored ? QStringLiteral(", one undo restores the page")
                           : QStringLiteral("; undo did not restore the page in one step")));
    programBar()->dismiss();
    pane->document()->setModified(true);
}

void findTypingStallFigure(const Workspace &ws)
{
    showInProgram(ws.pagePath);
    EditorPane *pane = mainWindow()->RichEdit1;
    placeCaret(pane, 0);
    fillBar(QString());
    QLineEdit *field = programBar()->findChild<QLineEdit *>(QStringLiteral("FindText"));
    // Letters as a user types them, some closer than the pause that starts
    // a search and some farther; the page has the first of them near the
    // top and the last ones nowhere, so those searches read all of it.
    const QString letters = QStringLiteral("заключ");
    const double longest = typeWithPauses(field, letters, {90, 220, 120, 260, 180, 400});
    const bool searched = field->text() == letters && mainWindow()->panelText(0) == QStringLiteral("Не найдено");
    report(QStringLiteral("find_typing_stall"), longest / 50, QStringLiteral("1.0"),
           QStringLiteral("longest stall %1 ms while typing \"%2\" in the find field")
                   .arg(longest, 0, 'f', 1)
                   .arg(letters)
               + (searched ? QString() : QStringLiteral("; the typing found nothing")));
    programBar()->dismiss();
}

// Replace All as replace_all_20mb does it, until nothing is left to do.
void replaceAllIdleFigure(const Workspace &ws, QPlainTextEdit *bare)
{
    const ReplaceAllPage p = replaceAllPage(ws, bare);
    EditorPane *pane = p.pane;
    auto *replaceAll = p.replaceAll;
    const Side program{[&] {
                           if (pane->document()->isUndoAvailable())
                               pane->undo();
                           waitForIdleLayout();
                       },
                       [&] {
                           replaceAll->click();
                           waitForIdleLayout();
                       }};
    const Medians m = timePair(5, program, p.floor);
    const bool exact = lineCountsExact();
    report(QStringLiteral("replace_all_20mb_idle"), m.program / m.floor, QStringLiteral("2"),
           both(m, QStringLiteral("ms")) + (exact ? QString() : QStringLiteral("; a block's count differs from its layout")));
    programBar()->dismiss();
    pane->document()->setModified(true);
}

} // namespace bench
