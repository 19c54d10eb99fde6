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
// block. No widgets: the colouring of the pane (pagecolouring.*) sets the
// colours.

#include <QList>
#include <QString>
#include <QStringView>

namespace pagelexer {

enum class Language : quint8 { Html, Css, Script, None };

// From the name of the file on show: .css and .js by their extension,
// .txt not coloured, anything else (an unsaved page too) is HTML.
Language languageOf(const QString &fileName);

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

// The state before the first line of a page in the language.
int initialState(Language language);

// A long line held as several blocks (see editor/linejoins.h) is read a
// block at a time as if whole: a token, string or comment cut by a join
// is one. The state a block ends in before a join then tells how many of
// the line's characters before its end the next block reads again (a
// token cut there, read whole from its start), so a block is read with the
// line's text around it.
struct Joins {
    bool above = false;       // a join before the block
    QStringView textAbove;    // the line before the block: its last kReadAgain characters, or all
    bool below = false;       // a join after it, and more of the line
    QStringView textBelow;    // the line after the block: its first kLookAhead characters, or all
};
// How far past a join a token cut by it is read, and how far back the
// next block may read it again.
inline constexpr int kLookAhead = 256;
inline constexpr int kReadAgain = 511;

// Reads one line (without its line end), or one block of a line with
// joins, from the state `state`; appends the coloured ranges to `ranges`
// when given, in order, adjacent ranges of one kind merged, and returns
// the state at its end, a non-negative int below 1 << 28. Characters in no
// range are plain text.
int lexLine(QStringView line, int state, Language language, QList<Range> *ranges = nullptr, const Joins &joins = {});

} // namespace pagelexer
