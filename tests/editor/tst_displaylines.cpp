// The displayed line and column of a position, checked against a slow
// count that lays out every block above it, on pages that wrap.

#include "app/mainwindow.h"
#include "editor/displaylines.h"
#include "editor/editorpane.h"
#include "editor/linenumbergutter.h"
#include "editor/pageloader.h"
#include "editor/panedocument.h"
#include "editor/pagetext/pagetext.h"
#include "support/joinedpage.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

// The answer of a plain walk from the top: every block above laid out at
// the pane's width, its lines summed.
QPoint slowLineAndColumn(QPlainTextEdit &pane, int position)
{
    QTextDocument *doc = pane.document();
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
    QTextBlock target = doc->findBlock(position);
    if (!target.isValid())
        target = doc->lastBlock();
    int line = 0;
    for (QTextBlock b = doc->begin(); b != target; b = b.next()) {
        layout->ensureBlockLayout(b);
        line += b.layout()->lineCount();
    }
    layout->ensureBlockLayout(target);
    const int inBlock = position - target.position();
    const QTextLine textLine = target.layout()->lineForTextPosition(inBlock);
    return QPoint(inBlock - textLine.textStart(), line + textLine.lineNumber());
}

QString pointText(const QPoint &p)
{
    return QStringLiteral("%1 : %2").arg(p.y()).arg(p.x());
}

// Words of HTML source, Latin and Cyrillic, in a fixed pseudo-random order.
QString words(int count, quint32 seed)
{
    static const char *const kWords[] = {"<p>", "Привет", "мир", "<a href=\"index.html\">", "ссылка",
                                         "</a>", "text", "&nbsp;", "и", "<div class=\"x\">", "</div>"};
    QRandomGenerator rng(seed);
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]);
    return out.join(u' ');
}

// Lines of 0 to `maxWords` words, so that some wrap several times and
// some are empty.
QString page(int lines, int maxWords, quint32 seed)
{
    QRandomGenerator rng(seed);
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << words(rng.bounded(maxWords + 1), seed + quint32(i));
    return out.join(u'\n');
}

// A pane like the program's, narrow enough that lines wrap.
class Pane {
public:
    explicit Pane(const QString &text, int width = 320)
    {
        QFont font(QStringLiteral("Liberation Mono"));
        font.setPointSize(10);
        pane.setFont(font);
        pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        pane.resize(width, 240);
        pane.setPlainText(text);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
    }
    bool settled() { return QTest::qWaitFor([&] { return lines.isComplete(); }, 20000); }
    int length() const { return pane.document()->characterCount() - 1; }

    EditorPane pane;
    DisplayLines lines{&pane};
};

// Every position's answer, taken before the slow count lays anything out.
void compareEveryPosition(Pane &p)
{
    QList<QPoint> fast;
    for (int pos = 0; pos <= p.length(); ++pos)
        fast << p.lines.lineAndColumn(pos);
    for (int pos = 0; pos <= p.length(); ++pos)
        QCOMPARE(pointText(fast[pos]), pointText(slowLineAndColumn(p.pane, pos)));
}

// Exact answers at once, before any idle time.
void compareAt(Pane &p, const QList<int> &positions)
{
    QList<QPoint> fast;
    for (int pos : positions) {
        fast << p.lines.lineAndColumn(pos);
        QVERIFY2(!p.lines.estimated(), qPrintable(QStringLiteral("estimate at %1").arg(pos)));
    }
    for (qsizetype i = 0; i < positions.size(); ++i)
        QCOMPARE(pointText(fast[i]), pointText(slowLineAndColumn(p.pane, positions[i])));
}

// Typing as the keyboard does it, Cyrillic included.
void type(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void press(Pane &p, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&p.pane, key, modifiers);
}

} // namespace

using testsupport::mainWindow;

class TestDisplayLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesTheSlowCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("short lines, none wraps") << page(30, 3, 1) << 600;
        QTest::newRow("lines wrapping up to five times") << page(40, 40, 2) << 320;
        QTest::newRow("empty lines between")
            << QStringLiteral("\n\nабв\n\n\n") + words(60, 3) + QStringLiteral("\n\n") << 320;
        QTest::newRow("a word longer than the pane")
            << QString(300, u'ж') + QStringLiteral(" x\n") + QString(90, u'q') << 320;
        QTest::newRow("blanks at the wrap points")
            << words(50, 4).replace(u' ', QStringLiteral("     ")) << 320;
        QTest::newRow("very narrow pane") << page(20, 12, 5) << 120;
        QTest::newRow("empty page") << QString() << 320;
    }
    void matchesTheSlowCount()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        Pane p(text, width);
        QVERIFY(p.settled());
        compareEveryPosition(p);
    }

    // A page that Open reads comes with its rows counted while it filled
    // its document: the caret panel is exact at the page's end at once,
    // before any idle time, and every block's count is its layout's. The
    // lines it cannot count so (tabs, a long line, one held as several
    // blocks) are counted by the idle work as ever. With the line numbers
    // shown, the gutter widens for the page's numbers as the page comes:
    // the rows are counted at the width the text has then.
    void openCountsTheRowsAsItFills_data()
    {
        QTest::addColumn<bool>("numbers");
        QTest::newRow("without line numbers") << false;
        QTest::newRow("with line numbers") << true;
    }
    void openCountsTheRowsAsItFills()
    {
        QFETCH(bool, numbers);
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << words(i % 37, quint32(i));
        lines[10] = QStringLiteral("\tс\tтабуляцией ") + words(40, 7);
        lines[20] = words(800, 8);     // laid out by the pane, kept
        lines[30] = words(3000, 9);    // held as several blocks
        const QString text = lines.join(u'\n');
        testsupport::DataDir dir;
        dir.write(QStringLiteral("page.html"), text.toUtf8());
        Pane p(QStringLiteral("<html>"));
        p.pane.setLineNumbersShown(numbers);
        QVERIFY(p.settled());
        const int gutterBefore = numbers ? p.pane.lineNumbers()->width() : 0;
        PageLoader loader(dir.file(QStringLiteral("page.html")), p.pane);
        panedocument::replace(p.pane, loader.take().document);
        if (numbers)
            QVERIFY(p.pane.lineNumbers()->width() > gutterBefore);
        QTextDocument *doc = p.pane.document();
        QCOMPARE(pagetext::textBetween(*doc, 0, doc->characterCount() - 1), text);
        QVERIFY(doc->blockCount() > 3000);
        compareAt(p, {p.length(), doc->findBlockByNumber(1500).position() + 3});
        QVERIFY(p.settled());
        auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const int counted = b.lineCount();
            layout->ensureBlockLayout(b);
            QVERIFY2(counted == b.layout()->lineCount(), qPrintable(QString::number(b.blockNumber())));
        }
    }

    // Right after each edit, before any idle time: the few blocks the edit
    // touched are laid out on the spot.
    void exactRightAfterEdits()
    {
        Pane p(page(60, 30, 6));
        QVERIFY(p.settled());
        QTextCursor c = p.pane.textCursor();
        c.setPosition(p.pane.document()->findBlockByNumber(30).position() + 5);
        p.pane.setTextCursor(c);
        const auto check = [&] {
            compareAt(p, {0, p.pane.textCursor().position(), p.length() / 2, p.length()});
        };

        type(&p.pane, words(25, 7));
        check();
        press(p, Qt::Key_Return);
        press(p, Qt::Key_Return);
        check();
        press(p, Qt::Key_Backspace);
        check();
        press(p, Qt::Key_Up, Qt::ControlModifier);
        press(p, Qt::Key_Home);
        press(p, Qt::Key_Backspace);
        check();
        QGuiApplication::clipboard()->setText(page(40, 20, 8));
        press(p, Qt::Key_V, Qt::ControlModifier);
        check();
        press(p, Qt::Key_Z, Qt::ControlModifier);
        check();
        p.pane.selectAll();
        press(p, Qt::Key_Delete);
        compareAt(p, {0});
        QVERIFY(p.settled());
    }

    // Lines pasted far down, then lines added and taken near the top, all
    // before any idle time: what is still to count moves with the text.
    void editsBelowThenAbove()
    {
        Pane p(page(400, 20, 17));
        QVERIFY(p.settled());
        QTextCursor c(p.pane.document());
        c.setPosition(p.pane.document()->findBlockByNumber(300).position());
        c.insertText(page(6, 40, 18) + u'\n');
        c.setPosition(p.pane.document()->findBlockByNumber(10).position());
        c.insertText(page(5, 30, 19) + u'\n');
        c.setPosition(p.pane.document()->findBlockByNumber(20).position());
        c.setPosition(p.pane.document()->findBlockByNumber(23).position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        compareAt(p, {p.length(), p.pane.document()->findBlockByNumber(305).position() + 2});
    }

    void followsAWidthChange()
    {
        Pane p(page(80, 30, 9), 400);
        QVERIFY(p.settled());
        const QPoint wide = p.lines.lineAndColumn(p.length());
        p.pane.resize(250, 240);
        compareAt(p, {p.length(), p.length() / 3});
        QVERIFY(p.lines.lineAndColumn(p.length()).y() > wide.y());
        QVERIFY(p.settled());
        compareEveryPosition(p);
        p.pane.resize(520, 240);
        QVERIFY(p.settled());
        compareEveryPosition(p);
    }

    // Blocks laid out at the old width, far from the screen when the width
    // changes, are laid out again at the new one when shown, and every
    // row and count follows; a width change back and forth as a drag of
    // the window's edge does.
    void aWidthChangeReachesBlocksShownBefore()
    {
        Pane p(page(3000, 30, 21), 480);
        QVERIFY(p.settled());
        QScrollBar *bar = p.pane.verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QTextBlock last = p.pane.document()->lastBlock();
        QVERIFY(last.layout()->lineCount() > 0);
        const qreal wide = last.layout()->lineAt(0).width();
        bar->setValue(0);
        QCoreApplication::processEvents();
        for (int width : {300, 350, 260}) {
            p.pane.resize(width, 240);
            QCoreApplication::processEvents();
        }
        QVERIFY(p.settled());
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QVERIFY(last.layout()->lineCount() > 0);
        const qreal narrow = last.layout()->lineAt(0).width();
        QVERIFY2(narrow < wide - 150, qPrintable(QStringLiteral("%1 then %2").arg(wide).arg(narrow)));
        QTextLayout fresh(last.text(), p.pane.document()->defaultFont());
        fresh.setTextOption(p.pane.document()->defaultTextOption());
        fresh.beginLayout();
        for (QTextLine line = fresh.createLine(); line.isValid(); line = fresh.createLine())
            line.setLineWidth(narrow);
        fresh.endLayout();
        QCOMPARE(last.layout()->lineCount(), fresh.lineCount());
        const QTextCursor bottom = p.pane.cursorForPosition(QPoint(2, p.pane.viewport()->height() - 4));
        QCOMPARE(bottom.blockNumber(), last.blockNumber());
        compareAt(p, {p.length(), last.position() + 3, p.length() / 2});
        compareEveryPosition(p);
    }

    void followsAFontChange()
    {
        Pane p(page(50, 25, 10));
        QVERIFY(p.settled());
        QFont bigger = p.pane.font();
        bigger.setPointSize(14);
        p.pane.setFont(bigger);
        compareAt(p, {p.length(), p.length() / 2});
        QVERIFY(p.settled());
        compareEveryPosition(p);
    }

    // One text line shown as three displayed lines: the position that ends
    // a displayed line is the start of the next one, as the caret shows it.
    void startAndEndOfWrappedLines()
    {
        Pane p(QStringLiteral("первая строка\n") + words(40, 11) + QStringLiteral("\nпоследняя"));
        QVERIFY(p.settled());
        const QTextBlock wrapped = p.pane.document()->findBlockByNumber(1);
        QTextLayout *layout = wrapped.layout();
        QVERIFY(layout->lineCount() >= 3);
        const int second = wrapped.position() + layout->lineAt(1).textStart();
        const int third = wrapped.position() + layout->lineAt(2).textStart();
        QCOMPARE(pointText(p.lines.lineAndColumn(wrapped.position())), QStringLiteral("1 : 0"));
        QCOMPARE(pointText(p.lines.lineAndColumn(second)), QStringLiteral("2 : 0"));
        QCOMPARE(pointText(p.lines.lineAndColumn(second - 1)),
                 QStringLiteral("1 : %1").arg(layout->lineAt(0).textLength() - 1));
        QCOMPARE(pointText(p.lines.lineAndColumn(third)), QStringLiteral("3 : 0"));
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        QCOMPARE(pointText(p.lines.lineAndColumn(wrapped.position() + wrapped.length() - 1)),
                 QStringLiteral("%1 : %2").arg(layout->lineCount()).arg(last.textLength()));
        QCOMPARE(pointText(p.lines.lineAndColumn(p.length())),
                 QStringLiteral("%1 : 9").arg(layout->lineCount() + 1));
    }

    // Far below a fresh page's laid-out part, the answer is a marked
    // estimate rather than a frozen window; once the idle layout has
    // passed, it is exact.
    void estimatesFarAheadOfTheIdleLayout()
    {
        Pane p{QString()};
        QVERIFY(p.settled());
        const QString text = page(6000, 40, 12);
        p.pane.setPlainText(text);
        const QPoint early = p.lines.lineAndColumn(p.length());
        QVERIFY(p.lines.estimated());
        QVERIFY(!p.lines.isComplete());
        QVERIFY(p.settled());
        const QPoint exact = slowLineAndColumn(p.pane, p.length());
        QCOMPARE(pointText(p.lines.lineAndColumn(p.length())), pointText(exact));
        QVERIFY(!p.lines.estimated());
        QCOMPARE(early.x(), exact.x());
        QVERIFY2(qAbs(early.y() - exact.y()) <= exact.y() / 10,
                 qPrintable(QStringLiteral("%1 vs %2").arg(early.y()).arg(exact.y())));
    }

    // The blocks the pane never showed are counted without keeping a
    // layout for each, as the pane does for what it shows.
    void countsWithoutKeepingLayouts()
    {
        Pane p(page(2000, 30, 16));
        QVERIFY(p.settled());
        const QTextBlock far = p.pane.document()->findBlockByNumber(1500);
        const QPoint fast = p.lines.lineAndColumn(far.position() + 3);
        QVERIFY(!p.lines.estimated());
        for (int above : {1000, 1499})
            QCOMPARE(p.pane.document()->findBlockByNumber(above).layout()->lineCount(), 0);
        QCOMPARE(pointText(fast), pointText(slowLineAndColumn(p.pane, far.position() + 3)));
    }

    // Once laid out, the scroll bar spans every displayed line, so the end
    // of the page can be scrolled to.
    void scrollBarReachesTheEnd()
    {
        Pane p(page(3000, 30, 13));
        QVERIFY(p.settled());
        QScrollBar *bar = p.pane.verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QTextCursor bottom = p.pane.cursorForPosition(QPoint(2, p.pane.viewport()->height() - 4));
        QCOMPARE(bottom.blockNumber(), p.pane.document()->blockCount() - 1);
    }

    // A minified page: one text line of many displayed lines, edited in
    // the middle.
    void oneLongLine()
    {
        Pane p(words(9000, 14));
        QVERIFY(p.settled());
        QTextCursor c = p.pane.textCursor();
        c.setPosition(p.length() / 2);
        p.pane.setTextCursor(c);
        type(&p.pane, QStringLiteral("<b>жирный</b>"));
        press(p, Qt::Key_Down);
        press(p, Qt::Key_Backspace);
        compareAt(p, {0, p.pane.textCursor().position(), p.length() / 3, p.length()});
        // Typing cut the line into pieces (see pagetext.h): the caret's
        // piece is the one kept shaped.
        const QTextBlock line = p.pane.textCursor().block();
        QVERIFY(p.pane.document()->blockCount() > 1);
        QVERIFY(line.layout()->cacheEnabled());
        press(p, Qt::Key_End, Qt::ControlModifier);
        press(p, Qt::Key_Return);
        QVERIFY(!line.layout()->cacheEnabled());
        compareAt(p, {p.length() - 1, p.length()});
    }

    // A long line held as three blocks: each block's displayed lines start
    // a new one, the last before a join may be short, and the columns count
    // from the start of the displayed line the screen shows. Both sides of
    // a join are one character of the file: the start of the block after.
    void aLineHeldAsSeveralBlocks()
    {
        Pane p{QString()};
        // The third block follows an empty piece.
        const QString joined = QStringLiteral("<html>\n") + words(40, 21) + testsupport::kJoin + words(30, 22)
            + testsupport::kJoin + testsupport::kJoin + QStringLiteral("</p>\n</html>");
        testsupport::setJoinedText(*p.pane.document(), joined);
        QVERIFY(p.settled());
        const QTextBlock first = p.pane.document()->findBlockByNumber(1);
        const QTextBlock second = first.next(), empty = second.next(), third = empty.next();
        QVERIFY(pagetext::continuesLine(second) && pagetext::continuesLine(empty) && pagetext::continuesLine(third));
        QCOMPARE(empty.length(), 1);
        QVERIFY(first.layout()->lineCount() >= 2 && second.layout()->lineCount() >= 2);
        const int secondLine = 1 + first.layout()->lineCount();
        const int thirdLine = secondLine + second.layout()->lineCount() + 1;
        const QTextLine lastOfFirst = first.layout()->lineAt(first.layout()->lineCount() - 1);
        const QTextLine secondOfSecond = second.layout()->lineAt(1);
        const struct {
            int position;
            QString expected;
        } cases[] = {
            {first.position() + lastOfFirst.textStart() + 2, QStringLiteral("%1 : 2").arg(secondLine - 1)},
            {first.position() + first.length() - 2,
             QStringLiteral("%1 : %2").arg(secondLine - 1).arg(lastOfFirst.textLength() - 1)},
            {first.position() + first.length() - 1, QStringLiteral("%1 : 0").arg(secondLine)},
            {second.position(), QStringLiteral("%1 : 0").arg(secondLine)},
            {second.position() + 1, QStringLiteral("%1 : 1").arg(secondLine)},
            {second.position() + secondOfSecond.textStart() + 4, QStringLiteral("%1 : 4").arg(secondLine + 1)},
            {empty.position() - 1, QStringLiteral("%1 : 0").arg(thirdLine)},
            {empty.position(), QStringLiteral("%1 : 0").arg(thirdLine)},
            {third.position(), QStringLiteral("%1 : 0").arg(thirdLine)},
            {third.position() + 3, QStringLiteral("%1 : 3").arg(thirdLine)},
            {third.position() + 4, QStringLiteral("%1 : 4").arg(thirdLine)},
            {third.next().position(), QStringLiteral("%1 : 0").arg(thirdLine + 1)},
        };
        for (const auto &c : cases)
            QCOMPARE(pointText(p.lines.lineAndColumn(c.position)), c.expected);
    }

    // In the program: the status bar's third panel, after a click in the
    // second displayed line of a wrapped text line, and just after a join
    // (written ¦), in the displayed line the block after it starts.
    void statusBarAfterAClick_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("lineInBlock");
        QTest::newRow("in a wrapped line") << QStringLiteral("<html>\n") + words(120, 15) + QStringLiteral("\n</html>")
                                           << 1 << 1;
        QTest::newRow("after a join") << QStringLiteral("<html>\n") + words(12, 15) + testsupport::kJoin
                + words(12, 16) + QStringLiteral("\n</html>")
                                      << 2 << 0;
    }
    void statusBarAfterAClick()
    {
        QFETCH(QString, page);
        QFETCH(int, block);
        QFETCH(int, lineInBlock);
        testsupport::DataDir dir;
        testsupport::Program forms;
        mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        EditorPane *pane = mainWindow()->RichEdit1;
        testsupport::setJoinedText(*pane->document(), page);
        QCOMPARE(testsupport::joinedText(*pane->document()), page);
        QVERIFY(QTest::qWaitFor([&] { return pane->findChild<DisplayLines *>()->isComplete(); }));
        const QTextBlock clicked = pane->document()->findBlockByNumber(block);
        QVERIFY(clicked.layout()->lineCount() > lineInBlock);
        int line = lineInBlock;
        for (QTextBlock b = pane->document()->firstBlock(); b != clicked; b = b.next())
            line += b.lineCount();
        const int target = clicked.position() + clicked.layout()->lineAt(lineInBlock).textStart() + 3;
        QTextCursor c = pane->textCursor();
        c.setPosition(target);
        const QRect at = pane->cursorRect(c);
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, at.center() + QPoint(1, 0));
        QCOMPARE(pane->textCursor().position(), target);
        QCOMPARE(mainWindow()->panelText(2), QStringLiteral("%1 : 3").arg(line));
    }
};

QTEST_MAIN(TestDisplayLines)
#include "tst_displaylines.moc"
