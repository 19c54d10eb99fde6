#pragma once
// The caret panel's row count of a page that Open reads (see
// displaylines.h), made on a thread of its own while the page goes into
// its document, instead of on the interface thread once it is on show:
// counting the rows of a 20 MB page takes about half as long as filling
// its document. Each line is counted from the page's text as DisplayLines
// counts a block (MonospaceRows, at the settings the pane counts at); the
// lines it cannot count that way are left to DisplayLines, and so is the
// whole page when its blocks do not match its lines one for one. The
// line width is the one the pane will have with the page in place: the
// gutter of line numbers widens with the page's number of lines.

#include "editor/displaylines.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTextOption>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

class QPlainTextEdit;
class QTextDocument;

namespace rowsahead {

// Left on the document (as a child) for DisplayLines: the settings its
// blocks were counted at and the blocks that were not.
class Counted : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    DisplayLines::Settings settings;
    QList<DisplayLines::Range> uncounted;
};

class Counter {
public:
    // On the pane's thread: what counting needs from it; nothing is
    // counted while the pane has counted nothing itself.
    explicit Counter(QPlainTextEdit &pane);
    // Stops the count (see stop()).
    ~Counter();

    // Starts counting the rows of each of the text's lines ('\n' between
    // them) on a thread of its own, until `stopped` says so.
    void start(const QString &text, std::function<bool()> stopped);
    // Once the document holds the text: waits for the count and writes it
    // into the document's blocks, with a Counted for DisplayLines. Once
    // `stopped` says so it leaves off where it is, with no Counted: the
    // page is dropped.
    void apply(QTextDocument &document, const std::function<bool()> &stopped = {});
    // Stops the count where it is and waits for its thread: called on the
    // thread that started it, before what `stopped` reads goes.
    void stop();

private:
    void count(std::stop_token token, const QString &text, const std::function<bool()> &stopped);

    std::optional<DisplayLines::Settings> m_settings;
    QTextOption m_option;
    // By the digits of a page's block count, less one: how much narrower
    // the text is with such a page in place (see EditorPane::narrowingFor).
    std::vector<int> m_narrowing;
    // Per line: its length and its rows, or -1 when it was not counted
    // (both below DisplayLines::kKeptLayout).
    std::vector<qint16> m_lengths;
    std::vector<qint16> m_rows;
    bool m_complete = false;
    std::jthread m_thread;
};

} // namespace rowsahead
