#pragma once
// The base element Preview's work copy gets. The copy lives in the data
// directory's "_tmf" folder, so without it a saved page's relative links
// (css/main.css, img/logo.png) were looked up beside the copy, and the page
// showed without its styles and pictures.
//
// The element goes right after the opening <head ...> tag; with no head tag,
// right after the opening <html ...> tag; with neither, after a leading
// <!DOCTYPE ...> (blanks and comments may come before it), or else at the
// very start. A page that has a base element of its own, anywhere outside
// comments, gets none. Comments end as browsers end them: "-->", "--!>",
// and the empty "<!-->" and "<!--->"; one never closed runs to the end.

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace baseelement {

// Reads a text in pieces of any size, in order, as the document keeps it.
// Blocks end in U+2029 in the document; like every line break, blanks here.
class PlaceFinder {
public:
    PlaceFinder() = default;

    // A finder for the text from offset on, read side by side with the
    // text before it: it skips to just after the first ">" and reads on as
    // if that ended a tag (see placeInParts).
    static PlaceFinder readingFrom(qsizetype offset);

    void feed(QStringView piece);

    // Where a finder made by readingFrom() began to read as text; -1 while
    // it has not.
    qsizetype resumedAt() const { return m_resumedAt; }

    // When this finder, having read up to where ahead resumed, stands where
    // ahead took itself to be (in text, past the leading part), takes over
    // what ahead found and where it stands; otherwise changes nothing and
    // returns false.
    bool takeOver(const PlaceFinder &ahead);

    // The page has a base element of its own: the rest need not be read.
    bool foundBase() const { return m_base; }

    // Where the element goes, counted in characters from the start of the
    // text; none when the page has its own.
    std::optional<qsizetype> place() const;

private:
    enum class State {
        Text,
        TagOpen,      // after "<"
        EndTagOpen,   // after "</"
        TagName,
        InTag,        // among the attributes, up to ">"
        Quoted,       // in a quoted attribute value
        Bang,         // after "<!"
        BangDash,     // after "<!-"
        Declaration,  // "<!DOCTYPE ...>" and other "<!...>", up to ">"
        Bogus,        // "<?...>" and the like, up to ">"
        Comment,
        Seeking,      // readingFrom(): up to the first ">"
    };
    enum class Tag { Other, Head, Html, Base };

    // One function per state (see baseelement.cpp). The four an ordinary
    // tag goes through are inline, in feed()'s one loop.
    inline qsizetype readText(const char16_t *text, qsizetype i, qsizetype n);
    inline qsizetype readTagOpen(const char16_t *text, qsizetype i, qsizetype n);
    qsizetype readEndTagOpen(const char16_t *text, qsizetype i, qsizetype n);
    inline qsizetype readTagName(const char16_t *text, qsizetype i, qsizetype n);
    inline qsizetype readAttributes(const char16_t *text, qsizetype i, qsizetype n);
    qsizetype readBang(const char16_t *text, qsizetype i, qsizetype n);
    qsizetype readBangDash(const char16_t *text, qsizetype i, qsizetype n);
    qsizetype readDeclaration(const char16_t *text, qsizetype i, qsizetype n);
    qsizetype readToTagEnd(const char16_t *text, qsizetype i, qsizetype n);
    qsizetype readComment(const char16_t *text, qsizetype i, qsizetype n);
    void endTagName();
    bool nameIs(const char16_t *name, qsizetype length) const;

    State m_state = State::Text;
    qsizetype m_offset = 0;     // characters fed before this piece
    bool m_leading = true;      // only blanks and comments so far
    char16_t m_name[8] = {};
    qsizetype m_nameLength = 0; // up to 8: longer names never matter
    bool m_endTag = false;
    Tag m_tag = Tag::Other;
    bool m_afterEquals = false;
    char16_t m_quote = 0;
    int m_dashes = 0;           // "-" just read in a comment
    bool m_bang = false;        // "--!" just read in a comment
    bool m_commentOpened = false; // nothing read yet after "<!--"
    bool m_base = false;
    qsizetype m_head = -1;
    qsizetype m_html = -1;
    qsizetype m_doctype = -1;
    qsizetype m_resumedAt = -1;
};

// The place for the whole text at once.
std::optional<qsizetype> placeIn(QStringView text);

// The place for a text of this length read in parts side by side, each
// part by a finder of its own that guesses where the part starts; a guess
// the text before shows wrong (a part that starts inside a comment, a
// quoted value, the leading part) has the part read again after the text
// before, so the place is always the one placeIn() gives. feed(finder,
// from, to) hands the finder the text's characters [from, to).
using RangeFeeder = std::function<void(PlaceFinder &finder, qsizetype from, qsizetype to)>;
std::optional<qsizetype> placeInParts(qsizetype length, qsizetype parts, const RangeFeeder &feed);

// <base href="file:///..."> for the page's file: the path percent-encoded
// and "&" written "&amp;", so the address reads back exactly and a link
// such as href="#top" still means the page itself.
QString elementFor(const QString &filePath);

} // namespace baseelement
