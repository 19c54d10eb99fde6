#pragma once
// Where in a page a character stands, as far as how a character the file's
// encoding cannot hold must be written there: in markup (text and
// attribute values) a numeric character reference means the character; in
// a script or a style sheet it would change the program, which takes an
// escape of its own language instead.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QTextBlock>

#include <utility>
#include <vector>

class QTextDocument;

namespace pageplaces {

enum class Place {
    Markup,    // "&#10003;"
    Comment,   // "&#10003;" too: nothing reads it but people, and the reference names the character
    Script,    // "\u2713", a surrogate pair as two
    Style,     // "\002713", six hex digits, so no blank has to end it
};

// The place that a whole file of this name is: a .js file is script, a
// .css file style sheet, any other (.html, .txt, none) a page's markup.
Place placeOfFile(const QString &fileName);

// Appends the character (a code point; a lone surrogate is one too) as the
// place writes it.
void appendEscaped(QByteArray &out, char32_t character, Place place);

// Reads a page from its start, line by line, and tells the place of each
// position asked for, in increasing order: one pass over the text however
// many are asked for. <script> and <style> elements hold script and style
// up to their end tags; <!-- starts a comment in markup up to -->.
class Scanner {
public:
    // Takes the next line (without its break) and tells the place of the
    // character at `at` in it (at the line's length: its break).
    Place placeAt(QStringView line, qsizetype at);
    // Done with the line the positions were in: goes on to its end.
    void finishLine(QStringView line);

private:
    void scanTo(QStringView line, qsizetype at);

    enum class State { Text, Tag, Comment, Script, Style };
    State m_state = State::Text;
    State m_afterTag = State::Text;   // what the tag being read opens
    QChar m_quote;                    // the quote of the attribute value being read
    bool m_valueNext = false;         // an "=" was read in the tag
    qsizetype m_at = 0;               // where in the current line the scan stands
};

// The scanner over a document's lines: a line held in several blocks
// (see linejoins.h) is read as one.
class DocumentPlaces {
public:
    explicit DocumentPlaces(const QTextDocument &document) : m_document(document) {}
    Place placeAt(int position);

private:
    void readLine(const QTextBlock &first);

    const QTextDocument &m_document;
    Scanner m_scanner;
    QTextBlock m_last;    // the line's last block, invalid before the first line
    QString m_line;
    std::vector<std::pair<int, qsizetype>> m_pieces;  // each block's position and place in the line
};

} // namespace pageplaces
