#pragma once
// The editing pane: a plain-text editor that tells its window about key and
// mouse presses at the moments the status bar needs them.

#include <QPlainTextEdit>

class EditorPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EditorPane(QWidget *parent = nullptr);

    // A line longer than this is wrapped anywhere rather than at word
    // boundaries: the toolkit's word wrapping takes time that grows with the
    // square of a line without blanks (a data: address, a minified script).
    static constexpr int kLongLine = 20000;

Q_SIGNALS:
    // Before the pane handles a key press.
    void keyDown();
    // After the pane has handled a mouse button press.
    void mouseDown();

private:
    void watchLineLengths(int position, int removed, int added);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Cut and Copy hand over the selection exactly: the toolkit's plain-text
    // export would turn every no-break space into a blank.
    QMimeData *createMimeDataFromSelection() const override;
};
