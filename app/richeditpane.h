#pragma once
// The editing pane: a plain-text editor that tells its window about key and
// mouse presses at the moments the status bar needs them.

#include <QPlainTextEdit>

class RichEditPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichEditPane(QWidget *parent = nullptr);

Q_SIGNALS:
    // Before the pane handles a key press.
    void keyDown();
    // After the pane has handled a mouse button press.
    void mouseDown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Cut and Copy hand over the selection exactly: the toolkit's plain-text
    // export would turn every no-break space into a blank.
    QMimeData *createMimeDataFromSelection() const override;
};
