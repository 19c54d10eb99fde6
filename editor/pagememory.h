#pragma once
// What opening a page costs in memory, told from its bytes before a byte
// of them is decoded, and whether the document can hold its text at all.
//
// Open holds at its peak, one after the other: the file's bytes with the
// text they decode to (and the decoder's own copy of it for UTF-8 and
// UTF-16), then the text with the document filled from it (its buffer,
// and a block for every line and every piece of a long line; see
// editor/linejoins.h). Which of the two is higher depends on the shape of
// the file: the encoding, how many characters its bytes make, and how
// many lines they end.

#include "platform/textcodec.h"

#include <QByteArrayView>

namespace pagememory {

struct Shape {
    textcodec::Encoding encoding = textcodec::Encoding::Windows1251;
    qsizetype bytes = 0;       // the whole file
    qsizetype characters = 0;  // of the text for the pane, in UTF-16 units
    qsizetype lineEnds = 0;    // CR LF, LF or CR
};

// Counts the file's characters and line ends as decodeLines() would make
// them; the bytes must be what detect() found them to be. `stopped` is
// asked along the way where the count decodes (see textcodec.h).
Shape shapeOf(QByteArrayView bytes, const textcodec::Detected &detected, const textcodec::Stopped &stopped = {});

// The most the process grows by while the page opens, in bytes: never
// below what it does, nor far above it.
qint64 peakBytes(const Shape &shape);

// The least any page takes by the byte of its file, whatever its shape:
// its bytes and a text of two bytes for every three (UTF-8 of three bytes
// a character), known before a byte is read.
inline constexpr double kLeastPeakPerByte = 5.0 / 3.0;

// Whether the document's positions (ints) reach over the whole text and
// the joins its long lines are held with.
bool fitsDocument(const Shape &shape);

} // namespace pagememory
