#pragma once
// Finding and replacing over the pane's document.

#include "find/documenttext.h"
#include "find/searchpattern.h"

#include <QString>

class QTextDocument;

namespace textsearch {

struct Found {
    Match match;
    bool wrapped = false;   // found only after going round the end
};

// The next match at or after from, or the last one before it, going round
// the end of the text once.
Found search(const QString &text, const Pattern &pattern, qsizetype from, bool backward);

// Replaces every match in one undo step (none when nothing matched), the
// joins kept right; returns how many.
int replaceAll(QTextDocument &document, const Pattern &pattern, const QString &replaceText);

} // namespace textsearch
