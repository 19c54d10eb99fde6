#pragma once
// The file's line numbers in a gutter left of the pane. A line has its
// number beside its first screen row only: the rows a wrap makes and the
// pieces of a long line held in several blocks get none, so the numbers
// are those Ctrl+G counts. The caret's line is drawn bold. A paint reads
// only the blocks on the screen.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "editor/pagetext/pagetext.h"

#include <vector>

class EditorPane;

class LineNumberGutter : public QWidget {
    Q_OBJECT
public:
    explicit LineNumberGutter(EditorPane *pane);

    // A number on show: its row's top and height in the gutter, the file
    // line (from 1), and whether the caret is on that line.
    struct Number {
        int top;
        int height;
        int line;
        bool caret;
        bool operator==(const Number &) const = default;
    };
    // What a paint draws, top to bottom.
    std::vector<Number> numbersOnShow() const;

    // Room for the widest number the page has, and a margin each side.
    int widthNeeded() const;
    // The same for a page of so many blocks.
    int widthFor(int blockCount) const;
    QSize sizeHint() const override { return {widthNeeded(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The file line (from 0) of a block, through a map of the joins made
    // again only after the document changed.
    int lineOf(const class QTextBlock &block) const;
    void followPane(const QRect &rect, int dy);
    void checkNumbers();
    void followCaret();

    EditorPane *m_pane;
    int m_caretLine = -1;   // the first block of the caret's line
    std::vector<Number> m_painted;   // what the last paint drew
    // The rows the pane's requests since the last check touched.
    QRect m_rowsToCheck;
    bool m_checkPosted = false;
    // The joins of the document at a revision, for lineOf.
    mutable QPointer<QTextDocument> m_mappedDocument;
    mutable int m_mappedRevision = -1;
    mutable PageText m_joins;
};
