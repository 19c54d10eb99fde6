// Words and caret places across joins (see pagetext.h): moving by words
// and selecting a word go on over a join as over no character.

#include "editor/pagetext/pagetext.h"

#include <QTextBlock>
#include <QTextDocument>

namespace pagetext {

namespace {

// The characters at which the toolkit's word moves stop, as its text
// engine lists them (QTextEngine::atWordSeparator).
bool separatesWords(QChar c)
{
    switch (c.unicode()) {
    case '.': case ',': case '?': case '!': case '@': case '#': case '$': case ':': case ';': case '-':
    case '<': case '>': case '[': case ']': case '(': case ')': case '{': case '}': case '=': case '/':
    case '+': case '%': case '&': case '^': case '*': case '\'': case '"': case '`': case '~': case '|':
        return true;
    default:
        return false;
    }
}

// Whether the position ends a block that a join follows: the same caret
// place as the start of the block after it.
bool beforeJoin(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return position == block.position() + block.length() - 1 && continuesLine(block.next());
}

bool afterJoin(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return position == block.position() && continuesLine(block);
}

bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// Reads a line held in pieces one character at a time, either way, as if
// it were one block.
class LineReader {
public:
    LineReader(const QTextDocument &document, int position)
        : m_block(document.findBlock(position)), m_text(m_block.text()), m_index(position - m_block.position())
    {
    }

    bool atEnd()
    {
        while (m_index >= m_text.size() && continuesLine(m_block.next()))
            enter(m_block.next(), 0);
        return m_index >= m_text.size();
    }
    bool atStart()
    {
        while (m_index == 0 && continuesLine(m_block))
            enter(m_block.previous(), -1);
        return m_index == 0;
    }
    QChar next() { return m_text.at(m_index); }
    QChar previous() { return m_text.at(m_index - 1); }
    void forward() { ++m_index; }
    void back() { --m_index; }
    int position() const { return m_block.position() + int(m_index); }

private:
    void enter(const QTextBlock &block, qsizetype index)
    {
        m_block = block;
        m_text = block.text();
        m_index = index < 0 ? m_text.size() : index;
    }

    QTextBlock m_block;
    QString m_text;
    qsizetype m_index;
};

} // namespace

bool onlyJoins(const QTextDocument &document, int from, int to)
{
    for (int position = from; position < to; ++position) {
        if (!beforeJoin(document, position))
            return false;
    }
    return true;
}

int acrossJoins(const QTextDocument &document, int position, bool forward)
{
    if (forward) {
        while (beforeJoin(document, position))
            ++position;
    } else {
        while (afterJoin(document, position))
            --position;
    }
    return position;
}

// The steps are the toolkit's (QTextLayout::nextCursorPosition and
// previousCursorPosition with SkipWords), over the whole line.
int wordMove(const QTextDocument &document, int position, bool forward)
{
    LineReader line(document, position);
    if (forward) {
        if (line.atEnd())
            return -1;
        if (separatesWords(line.next())) {
            line.forward();
            while (!line.atEnd() && separatesWords(line.next()))
                line.forward();
        } else {
            while (!line.atEnd() && !line.next().isSpace() && !separatesWords(line.next()))
                line.forward();
        }
        while (!line.atEnd() && line.next().isSpace())
            line.forward();
        return line.position();
    }
    if (line.atStart())
        return -1;
    while (!line.atStart() && line.previous().isSpace())
        line.back();
    if (!line.atStart() && separatesWords(line.previous())) {
        line.back();
        while (!line.atStart() && separatesWords(line.previous()))
            line.back();
    } else {
        while (!line.atStart() && !line.previous().isSpace() && !separatesWords(line.previous()))
            line.back();
    }
    return line.position();
}

std::pair<int, int> wordAround(const QTextDocument &document, int from, int to)
{
    if (from >= to || !inWord(document.characterAt(from)) || !inWord(document.characterAt(to - 1)))
        return {from, to};
    LineReader end(document, to);
    while (!end.atEnd() && inWord(end.next()))
        end.forward();
    LineReader start(document, from);
    while (!start.atStart() && inWord(start.previous()))
        start.back();
    return {start.position(), end.position()};
}

} // namespace pagetext
