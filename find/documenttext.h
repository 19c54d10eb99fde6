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
// (toRawText took 40 ms of a 20 MB page, and a pass turning its
// separators into '\n' another 20 ms). Never toPlainText(): it turns every
// no-break space into a blank.

#include <QString>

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
    void clear() { *this = {}; }
};

class DocumentText {
public:
    explicit DocumentText(const QTextDocument &document, TextCache *cache = nullptr);
    // Valid while this object lives. Let it go before the document is
    // changed: while it holds the buffer, a change would copy it.
    const QString &text() const { return m_text; }
    bool isCopy() const { return m_isCopy; }

private:
    QString m_buffer;
    QString m_text;
    bool m_isCopy = false;
};

// The same text as a string of its own, to keep across changes.
QString documentText(const QTextDocument &document);

} // namespace textsearch
