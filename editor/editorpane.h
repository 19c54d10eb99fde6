#pragma once
// The editing pane: a plain-text editor that tells its window about key and
// mouse presses at the moments the status bar needs them. A line held in
// several blocks (see pagetext.h) behaves in it as one line: a join is one
// caret place, and moves, deletions, word selection and copying go across
// it.

#include <QPlainTextEdit>

class LineNumberGutter;

class EditorPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EditorPane(QWidget *parent = nullptr);

    // Cut, keeping the line marks right (see keyPressEvent).
    void cutSelection();

    // The gutter of the file's line numbers left of the text (made when
    // first shown; see linenumbergutter.h).
    void setLineNumbersShown(bool shown);
    bool lineNumbersShown() const;
    LineNumberGutter *lineNumbers() const { return m_lineNumbers; }
    // Keeps room for the gutter as wide as the page's numbers need.
    void placeLineNumbers();
    // How many pixels narrower the text is once a page of so many blocks
    // is in place than now (the gutter widens with the page's numbers).
    int narrowingFor(int blockCount) const;

Q_SIGNALS:
    // Before the pane handles a key press.
    void keyDown();
    // After the pane has handled a mouse button press.
    void mouseDown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Cut and Copy hand over the selection exactly: the toolkit's plain-text
    // export would turn every no-break space into a blank, and a join is no
    // line end.
    QMimeData *createMimeDataFromSelection() const override;
    // Pasted text goes in with its long lines already in pieces.
    void insertFromMimeData(const QMimeData *source) override;

private:
    // The gutter reads the screen's blocks through the pane's own view of
    // them (firstVisibleBlock, blockBoundingGeometry, contentOffset).
    friend class LineNumberGutter;
    LineNumberGutter *m_lineNumbers = nullptr;

    bool moveAcrossJoin(QKeyEvent *event);
    bool editInOneStep(QKeyEvent *event);
    bool deleteEmptyBlockEnd(QKeyEvent *event);
    bool breakOverSelection(QKeyEvent *event);
};
