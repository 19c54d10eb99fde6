#pragma once
// The colours of the page's parts, drawn over the pane's navy text on
// white. Colours only: a bold or larger part would lay out wider than the
// pane's line count measures it. Each has a contrast of at least 4.9:1 on
// white.

#include "editor/pagescanner/pagescanner.h"

#include <QColor>
#include <QTextCharFormat>

namespace palette {

QColor colour(pagescanner::Kind kind);

// The format that gives the colour, the same object for every use.
const QTextCharFormat &format(pagescanner::Kind kind);

} // namespace palette
