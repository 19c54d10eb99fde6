/*
 * Measures what splitting a long line into several blocks does to its screen rows. The blocks of
 * one line are joined back into a single text with their colour formats, while the start of each
 * row the pane shows is noted as an offset in that text. The text is then laid out whole, and
 * again from each row start but the last for a single row, to see where an uncut line would have
 * broken. The page-wide count finds the split lines, measures each and adds up the results.
 */
#include "bench/cutrows.h"

#include "editor/pagetext/pagetext.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace bench {

namespace {

// Tests one UTF-16 unit, so either half of a surrogate pair counts as outside a word.
bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// The offsets in the joined lists stay relative to their own lines, so once two lines are summed
// an offset no longer tells which line it belongs to.
RowCuts &RowCuts::operator+=(const RowCuts &other)
{
    joins += other.joins;
    joinsAt += other.joinsAt;
    rows += other.rows;
    wholeRows += other.wholeRows;
    earlyEnds += other.earlyEnds;
    laterEnds += other.laterEnds;
    insideWords += other.insideWords;
    sameStarts += other.sameStarts;
    return *this;
}

RowCuts rowCutsOfLine(QPlainTextEdit &pane, const QTextBlock &first)
{
    auto *documentLayout = qobject_cast<QPlainTextDocumentLayout *>(pane.document()->documentLayout());
    RowCuts out;
    QString line;
    QList<qsizetype> starts;   // of the pane's rows, in the line
    QList<QTextLayout::FormatRange> formats;
    QTextOption option = pane.document()->defaultTextOption();
    qreal width = -1;
    for (QTextBlock block = first; block.isValid() && (block == first || pagetext::continuesLine(block));
         block = block.next()) {
        if (block != first) {
            ++out.joins;
            out.joinsAt.append(line.size());
        }
        // Blocks are laid out lazily; without this, one not yet shown could report no rows.
        documentLayout->ensureBlockLayout(block);
        const QTextLayout *laidOut = block.layout();
        for (int i = 0; i < laidOut->lineCount(); ++i) {
            const qsizetype start = line.size() + laidOut->lineAt(i).textStart();
            // An emptied piece shows a row of its own, at the place of the
            // next piece's first.
            if (starts.isEmpty() || starts.last() != start)
                starts.append(start);
        }
        if (width < 0 && laidOut->lineCount() > 0) {
            width = laidOut->lineAt(0).width();
            option = laidOut->textOption();
        }
        for (QTextLayout::FormatRange range : laidOut->formats()) {
            range.start += int(line.size());
            formats.append(range);
        }
        // Appended last, because the row starts and format ranges above use the line's size as
        // this block's offset.
        line += block.text();
    }

    // The same line laid out whole, as the pane lays out each block.
    const QFont font = pane.document()->defaultFont();
    // A negative row count lays out the whole text; otherwise layout stops after that many rows.
    const auto laidOut = [&](const QString &text, QList<QTextLayout::FormatRange> ranges, int rows) {
        auto layout = std::make_unique<QTextLayout>(text, font);
        layout->setTextOption(option);
        layout->setFormats(ranges);
        layout->beginLayout();
        for (int made = 0; rows < 0 || made < rows; ++made) {
            QTextLine row = layout->createLine();
            if (!row.isValid())
                break;
            row.setLineWidth(width);
        }
        layout->endLayout();
        return layout;
    };
    const auto whole = laidOut(line, formats, -1);
    QList<qsizetype> wholeStarts;
    qsizetype longest = 0;
    for (int i = 0; i < whole->lineCount(); ++i) {
        wholeStarts.append(whole->lineAt(i).textStart());
        longest = std::max<qsizetype>(longest, whole->lineAt(i).textLength());
    }

    out.rows = int(starts.size());
    out.wholeRows = int(wholeStarts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype start = starts[i];
        if (std::binary_search(wholeStarts.begin(), wholeStarts.end(), start))
            ++out.sameStarts;
        // The last row ends with the line itself, so it has no break to compare.
        if (i + 1 == starts.size())
            break;
        // Where the line whole would end a row begun there: its text from
        // there on, twice the longest row, laid out one row.
        const qsizetype end = starts[i + 1];
        const QString from = line.mid(start, 2 * longest + 64);
        QList<QTextLayout::FormatRange> fromFormats;
        for (QTextLayout::FormatRange range : std::as_const(formats)) {
            // Worked out before the start is overwritten. With a row at 15, a range at 10 of
            // length 20 becomes 0 to 15; one ending before 15 gets a negative length and is
            // dropped.
            const int rangeEnd = std::min(int(from.size()), range.start + range.length - int(start));
            range.start = std::max(0, range.start - int(start));
            range.length = rangeEnd - range.start;
            if (range.length > 0)
                fromFormats.append(range);
        }
        const auto row = laidOut(from, fromFormats, 1);
        // For example, a row from 80 to 100 whose text would naturally fill 75 characters has its
        // natural end at 155, so 100 counts as early.
        const qsizetype natural = start + row->lineAt(0).textLength();
        if (end == natural)
            continue;
        (end < natural ? out.earlyEnds : out.laterEnds).append(end);
        if (inWord(line[end - 1]) && inWord(line[end]))
            ++out.insideWords;
    }
    return out;
}

RowCuts rowCuts(QPlainTextEdit &pane)
{
    RowCuts all;
    for (QTextBlock block = pane.document()->firstBlock(); block.isValid();) {
        QTextBlock next = block.next();
        if (pagetext::continuesLine(next)) {
            all += rowCutsOfLine(pane, block);
            // Skips the pieces just measured, so the next round starts at a new line.
            while (pagetext::continuesLine(next))
                next = next.next();
        }
        block = next;
    }
    return all;
}

QString describe(const RowCuts &cuts)
{
    return QStringLiteral("%1 of %2 rows end early, %3 late, %4 inside a word; %5 joins; %6 rows laid out whole")
        .arg(cuts.earlyEnds.size())
        .arg(cuts.rows)
        .arg(cuts.laterEnds.size())
        .arg(cuts.insideWords)
        .arg(cuts.joins)
        .arg(cuts.wholeRows);
}

} // namespace bench
