#pragma once
// A page saved in another encoding than it was in: the question when some
// of its characters cannot be written as themselves, and its declaration
// changed to name the new encoding.

#include "platform/textcodec.h"

class QPlainTextEdit;
class QTextDocument;
class QWidget;

namespace conversion {

// What the first status panel says of an opened file: why it was read in
// Windows-1251 against what its bytes said, or "Объявлена кодировка X,
// файл в кодировке Y" where its declaration names another; else nothing
// (the fourth panel names the encoding).
QString describe(const textcodec::Detected &detected);

// How many characters of the document the encoding cannot hold (a
// surrogate pair is one).
qsizetype unwritable(const QTextDocument &document, textcodec::Encoding encoding);

// Going to an encoding with characters it cannot hold asks first ("Тарм",
// "Сохранить" / "Отмена"); true to go on.
bool confirm(QWidget *owner, const QTextDocument &document, textcodec::Encoding to);

// The pane's declaration (see platform/charsetdeclaration.h) made to name
// the encoding, as one step the user sees and can undo; a page that
// declares nothing, or names it already, stays as it is.
void declare(QPlainTextEdit &pane, textcodec::Encoding to, bool styleSheet);

} // namespace conversion
