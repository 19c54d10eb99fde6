#pragma once
// A copy of the pane's whole text taken from the document's own buffer, a
// slice at a time, for work that goes on on another thread. Not
// toPlainText(), which turns every no-break space into a blank, and not a
// shared copy of the buffer, which the next key press would copy whole.

#include <QString>

#include <vector>

class QTextDocument;

class DocumentCopy {
public:
    // The text copied so far, and the places in it that end a block but
    // may hold another character (see finish()).
    struct Copied {
        QString text;
        std::vector<qsizetype> blockEnds;
    };

    // spare: a string whose memory the copy may use (see take()).
    explicit DocumentCopy(const QTextDocument &document, QString spare = QString());

    // Copies up to `chars` more characters; true once the whole text is
    // copied. The document must not change between the slices: whoever
    // copies starts again when it does.
    bool copyMore(qsizetype chars);
    bool isDone() const { return m_position >= m_end; }
    Copied take() { return std::move(m_copied); }

    // The text as the pane holds it, blocks ended by LF and the last one by
    // nothing: what setPlainText() takes back. Safe on any thread.
    static QString finish(Copied &&copied);

private:
    const QTextDocument &m_document;
    int m_position = 0;
    int m_end = 0;
    Copied m_copied;
};
