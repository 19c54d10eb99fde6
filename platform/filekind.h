#pragma once
// What kind of text a file holds, told by its name alone: the colouring,
// the escapes Save writes and the encoding a file declares all follow it.

#include <QString>

namespace filekind {

enum class Kind : quint8 {
    Page,         // .html, .htm, any other name, and an unsaved page
    StyleSheet,   // .css
    Script,       // .js
    Text,         // .txt: plain text, never read as a page
};

// By the name's extension, in any case.
Kind of(const QString &fileName);

} // namespace filekind
