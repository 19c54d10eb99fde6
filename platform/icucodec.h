#pragma once
// The encodings without a codec of the program's own (see encodings.h):
// single-byte ones through a table ICU fills once, the others through
// QStringDecoder and QStringEncoder by ICU's name, UTF-32 through Qt's.
// Line ends are as textcodec.h has them: '\n' in the text, the file's
// style in the bytes.

#include "platform/encodings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

namespace icucodec {

// Whether the bytes (no mark) of an encoding that is not single-byte are
// characters of it that are written back as the same bytes: decoded and
// written back a piece at a time, in memory of a piece's size whatever the
// file's. `take` gets each piece's text (line ends untouched), in order,
// when the answer may still be yes; `stopped` is asked before each piece,
// and once it says so the answer is no.
bool readsBack(QByteArrayView bytes, textcodec::Encoding encoding,
               const std::function<void(QStringView)> &take = {}, const std::function<bool()> &stopped = {});

// Whether every byte is a character of the single-byte encoding.
bool allDefined(QByteArrayView bytes, textcodec::Encoding encoding);

// A single-byte encoding's bytes onto out, CR LF, CR and LF each one '\n'
// (the part must not start just after a CR); returns how many characters
// it wrote, at most room.
qsizetype decodeSingleByteLines(QByteArrayView bytes, textcodec::Encoding encoding, char16_t *out,
                                qsizetype room);

// The text from its start as far as the first character the encoding
// cannot hold, each of LF and the paragraph and line separators written
// as lineEnd; returns how many characters it took. A stateful encoding
// ends back in its ASCII set.
qsizetype appendWritableLines(QByteArray &out, QStringView text, textcodec::Encoding encoding,
                              QByteArrayView lineEnd);

// Whether the encoding holds the character.
bool encodable(char32_t character, textcodec::Encoding encoding);

} // namespace icucodec
