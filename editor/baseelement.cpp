/*
 * Finds where a page's source can take a base element, and builds that element. PlaceFinder is a
 * state machine fed the text in order: feed() calls the function of the current state, and as
 * state, partial tag name and offset live in members, a piece may end anywhere, even inside a tag.
 * place() then picks from the positions noted. placeInParts() runs one finder per part and joins
 * them in order through takeOver(), reading again what a finder skipped or misjudged.
 */
#include "editor/baseelement.h"

#include "platform/parallel.h"
#include "platform/shellopen.h"


#include <algorithm>
#include <iterator>

namespace baseelement {

namespace {

// The blanks of HTML, and the document's own line and block separators.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0x2028 || c == 0x2029;
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t lowered(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

bool PlaceFinder::nameIs(const char16_t *name, qsizetype length) const
{
    return m_nameLength == length && std::equal(name, name + length, m_name);
}

// An end tag leaves m_tag at Other, so "</head>" never sets a place. A base start tag counts as
// soon as its name ends, before its ">".
void PlaceFinder::endTagName()
{
    m_tag = Tag::Other;
    if (m_endTag)
        return;
    if (nameIs(u"head", 4))
        m_tag = Tag::Head;
    else if (nameIs(u"html", 4))
        m_tag = Tag::Html;
    else if (nameIs(u"base", 4))
        m_base = true;
}

PlaceFinder PlaceFinder::readingFrom(qsizetype offset)
{
    PlaceFinder finder;
    finder.m_state = State::Seeking;
    // A part never counts as leading, so no doctype is noted in it; if the real leading part
    // reaches that far, takeOver() refuses and the text is read again.
    finder.m_leading = false;
    finder.m_offset = offset;
    return finder;
}

bool PlaceFinder::takeOver(const PlaceFinder &ahead)
{
    // The guess holds only if this finder, which read from the true start, is in plain text
    // exactly where ahead resumed. A resumedAt of -1 equals no offset, so a finder that met no ">"
    // is refused.
    if (m_state != State::Text || m_leading || m_base || ahead.m_resumedAt != m_offset)
        return false;
    // The first tag in the text wins, so a place found before the part outranks ahead's. These are
    // worked out before the assignment below overwrites the members.
    const qsizetype head = m_head >= 0 ? m_head : ahead.m_head;
    const qsizetype html = m_html >= 0 ? m_html : ahead.m_html;
    const qsizetype doctype = m_doctype;
    *this = ahead;
    m_head = head;
    m_html = html;
    m_doctype = doctype;
    m_resumedAt = -1;
    return true;
}

namespace {

// The next c of the text from i on, or its end. Between tags the next one
// is a few characters away: a plain loop there beats the library's
// search, which pays for itself only over longer stretches.
qsizetype skipTo(const char16_t *text, qsizetype i, qsizetype n, char16_t c)
{
    const qsizetype near = std::min(n, i + 32);
    while (i < near && text[i] != c)
        ++i;
    if (i == near && i < n) {
        const qsizetype next = QStringView(text, n).indexOf(QChar(c), i);
        i = next < 0 ? n : next;
    }
    return i;
}

} // namespace

// Each state reads from i on and returns where it stopped. An ordinary tag
// goes from one state to the next by a call, without a new turn of feed's
// loop: the turns cost more than the reading. The four states it goes
// through are inlined into feed(): as calls of their own they made the
// search a fifth dearer in instructions (preview_20mb).
Q_ALWAYS_INLINE qsizetype PlaceFinder::readText(const char16_t *text, qsizetype i, qsizetype n)
{
    if (text[i] != u'<') {
        if (m_leading && (isBlank(text[i]) || (text[i] == 0xFEFF && m_offset + i == 0)))
            return i + 1;
        m_leading = false;
        i = skipTo(text, i, n, u'<');
        if (i == n)
            return i;
    }
    m_state = State::TagOpen;
    return ++i == n ? i : readTagOpen(text, i, n);
}

Q_ALWAYS_INLINE qsizetype PlaceFinder::readTagOpen(const char16_t *text, qsizetype i, qsizetype n)
{
    const char16_t c = text[i];
    if (isAsciiLetter(c)) {
        m_state = State::TagName;
        m_endTag = false;
        m_nameLength = 0;
        m_leading = false;
        return readTagName(text, i, n);
    }
    if (c == u'!') {
        m_state = State::Bang;
        return i + 1;
    }
    if (c == u'/') {
        m_state = State::EndTagOpen;
        return i + 1;
    }
    if (c == u'?') {
        m_state = State::Bogus;
    } else {
        // A "<" that opens nothing is text.
        m_state = State::Text;
        // The character is not consumed, so in "<<head>" the second "<" is read again as text and
        // opens the tag.
        m_leading = false;
    }
    return i;
}

Q_ALWAYS_INLINE qsizetype PlaceFinder::readTagName(const char16_t *text, qsizetype i, qsizetype n)
{
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (isBlank(c) || c == u'/' || c == u'>') {
            endTagName();
            m_state = State::InTag;
            m_afterEquals = false;
            return m_base ? i : readAttributes(text, i, n);
        }
        if (m_nameLength < qsizetype(std::size(m_name)))
            m_name[m_nameLength++] = lowered(c);
    }
    return i;
}

// Among the attributes and in a quoted value, up to the tag's ">".
Q_ALWAYS_INLINE qsizetype PlaceFinder::readAttributes(const char16_t *text, qsizetype i, qsizetype n)
{
    while (i < n) {
        if (m_state == State::Quoted) {
            i = skipTo(text, i, n, m_quote);
            if (i == n)
                break;
            ++i;
            m_state = State::InTag;
            m_afterEquals = false;
            continue;
        }
        const char16_t c = text[i++];
        if (c == u'>') {
            // i is already past the ">", so "<head>" at the text's start gives 6. Later head or
            // html tags do not move the first place.
            const qsizetype end = m_offset + i;
            if (m_tag == Tag::Head && m_head < 0)
                m_head = end;
            else if (m_tag == Tag::Html && m_html < 0)
                m_html = end;
            m_state = State::Text;
            break;
        }
        // A quote opens a value only after "=" with nothing but blanks between: in title="a>b" the
        // ">" is skipped, while in x=a"b the quote is an ordinary character.
        if (c == u'=') {
            m_afterEquals = true;
        } else if ((c == u'"' || c == u'\'') && m_afterEquals) {
            m_state = State::Quoted;
            m_quote = c;
        } else if (!isBlank(c)) {
            m_afterEquals = false;
        }
    }
    return i;
}

qsizetype PlaceFinder::readEndTagOpen(const char16_t *text, qsizetype i, qsizetype)
{
    const char16_t c = text[i];
    if (isAsciiLetter(c)) {
        m_state = State::TagName;
        m_endTag = true;
        m_nameLength = 0;
        m_leading = false;
        return i;
    }
    if (c == u'>') {
        m_state = State::Text;
        return i + 1;
    }
    m_state = State::Bogus;
    return i;
}

// After "<!" and after "<!-".
qsizetype PlaceFinder::readBang(const char16_t *text, qsizetype i, qsizetype)
{
    if (text[i] == u'-') {
        m_state = State::BangDash;
        return i + 1;
    }
    m_state = State::Declaration;
    m_nameLength = 0;
    return i;
}

qsizetype PlaceFinder::readBangDash(const char16_t *text, qsizetype i, qsizetype)
{
    if (text[i] != u'-') {
        m_state = State::Bogus;
        return i;
    }
    m_state = State::Comment;
    // As if "--" had just been read, so "<!-->" ends at once.
    m_dashes = 2;
    m_bang = false;
    m_commentOpened = true;
    return i + 1;
}

qsizetype PlaceFinder::readDeclaration(const char16_t *text, qsizetype i, qsizetype n)
{
    const char16_t c = text[i];
    if (c == u'>') {
        // Only the first seven characters are gathered, so "<!DOCTYPE html>" matches, giving 15 at
        // the start of a text. Clearing m_leading keeps a second doctype from replacing it.
        if (m_leading && nameIs(u"doctype", 7)) {
            m_doctype = m_offset + i + 1;
            m_leading = false;
        }
        m_state = State::Text;
        return i + 1;
    }
    if (m_nameLength < 7) {
        m_name[m_nameLength++] = lowered(c);
        return i + 1;
    }
    return skipTo(text, i, n, u'>');
}

// "<?...>" and the like, and readingFrom()'s first stretch: up to ">".
qsizetype PlaceFinder::readToTagEnd(const char16_t *text, qsizetype i, qsizetype n)
{
    i = skipTo(text, i, n, u'>');
    if (i == n)
        return i;
    if (m_state == State::Seeking)
        m_resumedAt = m_offset + i + 1;
    m_state = State::Text;
    return i + 1;
}

qsizetype PlaceFinder::readComment(const char16_t *text, qsizetype i, qsizetype n)
{
    const char16_t c = text[i];
    if (c == u'>' && (m_dashes >= 2 || m_bang)) {
        m_state = State::Text;
        return i + 1;
    }
    if (c == u'-') {
        m_dashes = std::min(m_dashes + 1, 2);
        m_bang = false;
        ++i;
    } else if (c == u'!') {
        // "--!>" ends a comment, "<!--!>" does not.
        m_bang = m_dashes >= 2 && !m_commentOpened;
        m_dashes = 0;
        ++i;
    } else {
        m_dashes = 0;
        m_bang = false;
        ++i;
        // With no dashes and no "!" pending, a ">" cannot end the comment, so everything up to the
        // next "-" can be skipped at once.
        if (i < n && text[i] != u'-')
            i = skipTo(text, i, n, u'-');
    }
    m_commentOpened = false;
    return i;
}

void PlaceFinder::feed(QStringView piece)
{
    const char16_t *const text = piece.utf16();
    const qsizetype n = piece.size();
    qsizetype i = 0;
    // Each step consumes a character or changes the state, so the loop ends. Once a base is found
    // the rest goes unread, but m_offset still grows by the whole piece.
    while (i < n && !m_base) {
        switch (m_state) {
        case State::Text: i = readText(text, i, n); break;
        case State::TagOpen: i = readTagOpen(text, i, n); break;
        case State::EndTagOpen: i = readEndTagOpen(text, i, n); break;
        case State::TagName: i = readTagName(text, i, n); break;
        case State::InTag:
        case State::Quoted: i = readAttributes(text, i, n); break;
        case State::Bang: i = readBang(text, i, n); break;
        case State::BangDash: i = readBangDash(text, i, n); break;
        case State::Declaration: i = readDeclaration(text, i, n); break;
        case State::Bogus:
        case State::Seeking: i = readToTagEnd(text, i, n); break;
        case State::Comment: i = readComment(text, i, n); break;
        }
    }
    m_offset += n;
}

std::optional<qsizetype> PlaceFinder::place() const
{
    if (m_base)
        return std::nullopt;
    if (m_head >= 0)
        return m_head;
    if (m_html >= 0)
        return m_html;
    if (m_doctype >= 0)
        return m_doctype;
    return 0;
}

std::optional<qsizetype> placeIn(QStringView text)
{
    PlaceFinder finder;
    finder.feed(text);
    return finder.place();
}

std::optional<qsizetype> placeInParts(qsizetype length, qsizetype parts, const RangeFeeder &feed)
{
    // At most one part per character, and one part for an empty text. A length of 10 in 3 parts
    // gives starts 0, 3 and 6, with 10 as the closing entry.
    parts = std::clamp(parts, qsizetype(1), std::max(length, qsizetype(1)));
    std::vector<qsizetype> starts;
    for (qsizetype k = 0; k <= parts; ++k)
        starts.push_back(length * k / parts);
    std::vector<PlaceFinder> finders;
    for (qsizetype k = 0; k < parts; ++k)
        finders.push_back(k == 0 ? PlaceFinder() : PlaceFinder::readingFrom(starts[size_t(k)]));
    // Each part writes only its own finder, and the vector is not resized meanwhile. feed must
    // bear calls from several threads at once, and all parts must be done before the merge below.
    parallel::forEachPart(parts, [&](qsizetype k) {
        feed(finders[size_t(k)], starts[size_t(k)], starts[size_t(k) + 1]);
    });
    PlaceFinder &finder = finders[0];
    // On each turn finder has read exactly up to starts[k], by reading or by taking over. A base
    // found earlier settles the answer, so later parts are left out.
    for (qsizetype k = 1; k < parts && !finder.foundBase(); ++k) {
        const PlaceFinder &ahead = finders[size_t(k)];
        const qsizetype end = starts[size_t(k) + 1];
        // Without a ">" in the part, the whole of it is read again here; takeOver() then fails and
        // the second feed gets an empty range.
        const qsizetype resumed = ahead.resumedAt() >= 0 ? ahead.resumedAt() : end;
        feed(finder, starts[size_t(k)], resumed);
        if (!finder.takeOver(ahead))
            feed(finder, resumed, end);
    }
    return finder.place();
}

QString elementFor(const QString &filePath)
{
    QString address = QString::fromLatin1(shellopen::fileUrl(filePath));
    // A raw "&" could start a character reference in the attribute: "a&copy.html" would name
    // another file, while "a&amp;copy.html" reads back as written.
    address.replace(u'&', QStringLiteral("&amp;"));
    return QStringLiteral("<base href=\"") + address + QStringLiteral("\">");
}

} // namespace baseelement
