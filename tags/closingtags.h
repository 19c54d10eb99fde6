#pragma once
// Typing "</" in a page puts in the name of the innermost element still
// open there and ">", as an undo step of its own: one Ctrl+Z leaves "</"
// as typed. Nothing is added inside a comment, a script, a style sheet or
// a tag, nor in a style sheet's or script's own file.

#include <QObject>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QTextDocument;

class ClosingTags : public QObject {
    Q_OBJECT
public:
    ClosingTags(QPlainTextEdit *pane, std::function<QString()> fileName);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // The name that closes the innermost element open at `position` (just
    // after a typed "</"), read at most `reach` characters back; empty
    // when there is none to close there.
    static QString closingName(const QTextDocument &document, int position, int reach = kReach);
    // How far back the open elements are looked for: an element opened
    // further back is the page's body or the like, which nobody closes
    // while typing, and the reading must stay within a frame (the bench's
    // close_tag_20mb).
    static constexpr int kReach = 1 << 18;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_pane;
    std::function<QString()> m_fileName;
    bool m_enabled = true;
};
