#pragma once
// The encoding a page or style sheet says it is written in: a page's
// <meta charset="…"> or <meta http-equiv="Content-Type" content="…; charset=…">
// within its first 4096 characters, outside comments and other tags'
// attribute values, as browsers look for it (a comment ends where the HTML
// tokenizer ends it: "<!-->", "<!--->", "-->" or "--!>"); a style sheet's
// @charset "…"; rule at its very start.

#include <QString>
#include <QStringView>

namespace charsetdeclaration {

// How far into a page browsers look for the declaration.
constexpr qsizetype kPageReach = 4096;

struct Declaration {
    qsizetype start = -1;   // where the name stands in the text
    qsizetype length = 0;
    QString name;           // as written
    bool found() const { return start >= 0; }
};

// The first declaration of the text; styleSheet picks the @charset rule.
Declaration find(QStringView text, bool styleSheet);

} // namespace charsetdeclaration
