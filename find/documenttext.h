#pragma once
// The pane's text as one string with '\n' between lines, so that an index
// in it is the same position in the document, read where the document
// keeps it.
//
// A page as opened lies in the document's buffer in order, each line's own
// line break in the place of its block's separator (which is kept apart):
// then the string is that buffer itself and nothing is copied. After
// edits the pieces are copied out, a run of adjacent pieces at a time. So
// a find costs what a search of one string costs, not a copy of the page
// (a copy by toRawText and a pass turning its separators into '\n' took
// longer than the search; find_20mb holds Find Next beside indexOf on
// the page's text). Never toPlainText(): it turns every
// no-break space into a blank.
//
// A document with joins (see editor/pagetext/pagetext.h) is read as the user has
// it: a long line held as several blocks is one line, with nothing at its
// joins, so a match may run across one and '\n' is a line end of the file.
// Then the text is a copy, and its offsets go to document positions and
// back through joins().

#include "editor/pagetext/pagetext.h"

#include <QString>

#include <vector>

class QTextDocument;

namespace textsearch {

// What reading the pieces found, for the next read while the document is
// unchanged (F3 after F3, each pause in typing): the place of the text in
// the buffer, or the copy. Its owner clears it on every change; a buffer
// the document made anew without a change (packing its pieces) is noticed
// here.
struct TextCache {
    bool valid = false;
    const QChar *buffer = nullptr;
    qsizetype bufferSize = 0;
    qsizetype bufferStart = 0;
    QString copy;
    PageText joins;
    void clear() { *this = {}; }
};

class DocumentText {
public:
    // Now: the text is made at once. Later: only the document's pieces
    // are looked up here (which must be on the document's thread); the
    // rest reads nothing but the buffer and may be done on any thread by
    // finish(), for a search that does not hold the window while a page's
    // 20 MB are copied or looked through.
    enum class Made { Now, Later };
    explicit DocumentText(const QTextDocument &document, TextCache *cache = nullptr, Made made = Made::Now);
    // Makes the text, when made Later; any thread, while the document
    // stays unchanged or not (the buffer read is held).
    void finish();
    // What the next read of the unchanged document may take from here:
    // on the document's thread, while it is unchanged.
    void keepIn(TextCache &cache) const;

    // Valid while this object lives. Let it go before the document is
    // changed: while it holds the buffer, a change would copy it.
    const QString &text() const { return m_text; }
    bool isCopy() const { return m_isCopy; }
    const PageText &joins() const { return m_joins; }

    // A document position as an offset of text(), and an offset as the
    // document position: a match's start after the join it starts on, its
    // end before the one it ends on, so that a selection holds no join
    // it does not cross.
    qsizetype toText(qsizetype position) const { return m_joins.toText(position); }
    int startPosition(qsizetype offset) const { return int(m_joins.toDocument(offset, PageText::Side::After)); }
    int endPosition(qsizetype offset) const { return int(m_joins.toDocument(offset, PageText::Side::Before)); }

private:
    // Document positions [docStart, docStart + length) held at buffer
    // index bufferStart on.
    struct Run {
        qsizetype docStart;
        qsizetype bufferStart;
        qsizetype length;
    };
    // Block separators lying apart, taken into the run as if in place (see
    // pagetext::Run).
    struct Bridged {
        qsizetype docPosition;
        QChar character;
    };
    void walk(const QTextDocument &document);
    void readPieces();
    void dropJoins();

    PageText m_joins;
    QString m_buffer;
    qsizetype m_length = 0;
    std::vector<Run> m_runs;
    std::vector<Bridged> m_bridged;
    bool m_made = false;
    QString m_text;
    bool m_isCopy = false;
};

// The same text as a string of its own, to keep across changes.
QString documentText(const QTextDocument &document);

} // namespace textsearch
