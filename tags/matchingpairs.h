#pragma once
// With the caret in a tag's name, the name of its partner (the start or
// end tag) gets a light background, and so does its own; with the caret
// beside a bracket ( ) [ ] { } in a script or a style sheet, the bracket
// and its partner do. A partner is looked for at most 1 MB each way, and
// none is shown beyond that.

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QPlainTextEdit;
class QTextDocument;

namespace filekind {
enum class Kind : quint8;
}

class MatchingPairs : public QObject {
    Q_OBJECT
public:
    MatchingPairs(QPlainTextEdit *pane, std::function<QString()> fileName);

    // A stretch of the document: its position and length.
    using Span = std::pair<int, int>;
    // The caret's tag name or bracket and its partner, in the page's
    // order; none when the caret is at neither or the partner is too far.
    static QList<Span> pairAt(const QTextDocument &document, int position, filekind::Kind kind,
                              int reach = kReach);
    static constexpr int kReach = 1 << 20;

private:
    void update();

    QPlainTextEdit *m_pane;
    std::function<QString()> m_fileName;
    std::pair<int, int> m_last{-1, -1};   // the caret and the document's revision last shown for
};
