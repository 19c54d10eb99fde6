#pragma once
// What a screen reader reads of the pane: the page's text as the user has
// it, each line whole with nothing at its joins (see pagetext.h), every
// offset counted so. Qt's own interface for a plain text edit counts
// document positions, one more after each join.
//
// Lines (LineBoundary) are the displayed lines, as Qt's own interface and
// the screen have them: a block starts a new one, so one ends at a join.
// A paragraph is a line of the file, whole across its joins; a word or a
// sentence runs on across a join as inside a block. The toolkit's notices
// of the pane's changes (text put in or taken out, the caret, the
// selection) are sent on in these offsets too.

namespace paneaccessible {

// Has every EditorPane answer screen readers through this interface; once
// is enough, more are harmless.
void install();

} // namespace paneaccessible
