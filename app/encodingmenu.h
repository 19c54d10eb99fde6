#pragma once
// The encodings as the File menu's "Открыть в кодировке" and the Save As
// dialog's "Кодировка:" and "Концы строк:" list them.

#include "platform/textcodec.h"

#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

namespace encodingmenu {

// Every encoding's display name, in the order of textcodec::Encoding.
QStringList encodingNames();
// "Windows (CR LF)", "Unix (LF)", "Mac (CR)", in the order of
// textcodec::LineEnd.
QStringList lineEndNames();

// The submenu "Открыть в кодировке" (object name N3Encodings), an item for
// each encoding (N3Encoding0, N3Encoding1, … in their order); chosen calls
// back with the encoding.
QMenu *make(QWidget *parent, std::function<void(textcodec::Encoding)> chosen);

} // namespace encodingmenu
