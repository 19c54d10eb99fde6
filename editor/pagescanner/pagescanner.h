#pragma once
// What each character of a page's source is, one line at a time: tags,
// attributes, comments and character references of HTML; selectors,
// properties and values of style sheets, inside <style> or in a .css file;
// keywords, strings, numbers, comments and regular expressions of scripts,
// inside <script> or in a .js file.
//
// A line is read from the state the line above ended in (inside a
// comment, a tag, a script, a string...) and gives the state it ends in,
// packed into a non-negative int so that the document can keep it per
// block. This is the one reader of a page's structure: the colouring
// (colouring/pagecolouring.*) paints its ranges, Save asks it where a
// script or a style sheet stands (pageplaces.h). No widgets.
//
// The reading itself: markup.cpp (tags, attributes, comments, the
// elements' contents), stylesheet.cpp, script.cpp; linescanner.h holds the
// state they share.

#include "editor/pagetext/pagetext.h"
#include "platform/filekind.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace pagescanner {

// A .css file is read as a style sheet, a .js file as a script, a page as
// HTML, plain text not at all.
using Language = filekind::Kind;

enum class Kind : quint8 {
    Tag,            // a tag's angle brackets, slash and name
    AttributeName,
    AttributeValue, // quoted or not, quotes included
    Comment,        // of HTML, style sheets and scripts alike
    Reference,      // &nbsp; &#8470; &#x2116;
    Doctype,
    Selector,       // at-rules included
    Property,
    Value,
    String,         // of style sheets and scripts, template strings too
    Keyword,
    Number,
    RegExp,
};
constexpr int kKindCount = int(Kind::RegExp) + 1;

struct Range {
    int start;
    int length;
    Kind kind;
    bool operator==(const Range &) const = default;
};

// Where a character stands as far as the escapes of Save go: in markup
// (tags and text), a comment of the markup, a script or a style sheet.
enum class Region : quint8 { Markup, Comment, Script, Style };
struct RegionStart {
    int at;
    Region region;
    bool operator==(const RegionStart &) const = default;
};

// The state before the first line of a page in the language.
int initialState(Language language);

// A long line held as several blocks (see editor/pagetext/pagetext.h) is
// read a block at a time as if whole: a token, string or comment cut by a
// join is one. The state a block ends in before a join then tells how many of
// the line's characters before its end the next block reads again (a
// token cut there, read whole from its start), so a block is read with the
// line's text around it: the page text's pagetext::lineAround, read back
// as far as kReadAgain characters and ahead as far as kLookAhead.
//
// How far past a join a token cut by it is read, and how far back the
// next block may read it again.
inline constexpr int kLookAhead = 256;
inline constexpr int kReadAgain = 511;

// Reads one line (without its line end), or one block of a line with
// joins, from the state `state`; appends the coloured ranges to `ranges`
// when given, in order, adjacent ranges of one kind merged, and returns
// the state at its end, a non-negative int below 1 << 28. Characters in no
// range are plain text.
int scanLine(QStringView line, int state, Language language, QList<Range> *ranges = nullptr,
             const pagetext::LineAround &joins = {});

// A tag's name as a line holds it.
struct TagName {
    int at;
    int length;
    bool end;   // an end tag's
    bool operator==(const TagName &) const = default;
};

// Reads a line (or the start of one) from `state` as a page's markup, the
// structure alone: the contents of scripts and style sheets are passed
// over to their end tags. Appends each tag's name; returns the state at
// its end.
int scanTags(QStringView line, int state, QList<TagName> &tags);

// Where a state stands, for what editing does there.
enum class Context : quint8 {
    Text,         // the page's text, between tags
    ElementText,  // the text of a textarea, title, xmp, iframe, noembed or noframes
    Tag,          // inside a tag, outside its values
    Value,        // in a quoted attribute value
    Comment,      // in a comment, the doctype and the like
    Script,
    Style,
    Plaintext,    // after <plaintext>
};
Context contextOf(int state);

// Reads a whole line from `state` as a page's markup, and appends where
// each region starts in it (the first at 0, then at each change); returns
// the state at its end.
int scanRegions(QStringView line, int state, QList<RegionStart> &regions);

} // namespace pagescanner
