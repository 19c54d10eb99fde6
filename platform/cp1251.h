#pragma once
// The Windows-1251 code page: every file the program reads or writes is
// single-byte text in it. All 256 byte values decode and encode back to the
// same byte (0x98, unassigned in the code page, travels as U+0098).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace cp1251 {

// Everything here works on this thread; textcodec splits big texts over
// threads.

// Which code does the work: long runs go 32 bytes at a time where the
// processor allows, or a byte (a character) at a time, which gives the
// same answer and which the tests hold the wide code to.
enum class Code { Wide, ByteAtATime };

// Bytes to text, one character per byte, line breaks untouched.
QString decode(QByteArrayView bytes, Code code = Code::Wide);

// Bytes of a text file to the lines of a text control, joined by '\n'.
// CR LF, LF and CR each end a line; the break that ends the last line adds
// no empty line after it.
QString decodeLines(QByteArrayView bytes, Code code = Code::Wide);

// The pieces of decodeLines for a part of the bytes that starts after no
// CR: how many CR LF pairs it holds, and its lines decoded onto out (room
// for `room` characters, which is the bytes less their pairs), every break
// a '\n', the last one kept; returns how many characters were written.
qsizetype crLfPairs(QByteArrayView bytes);
qsizetype decodeLinesInto(QByteArrayView bytes, char16_t *out, qsizetype room);

// True when the character has a byte of its own in the code page.
bool encodable(char16_t c);

// Text to bytes. A character outside the code page is written as an HTML
// numeric character reference ("&#8470;"), so a page keeps every character
// the user typed or pasted; a surrogate pair becomes one reference.
QByteArray encode(QStringView text, Code code = Code::Wide);
void appendEncoded(QByteArray &out, QStringView text, Code code = Code::Wide);

// The text of a text control, whose lines end in paragraph separators
// (U+2029), line separators (U+2028) or LF, to bytes: each of those is
// written as CR LF, the rest as encode() does.
void appendEncodedLines(QByteArray &out, QStringView text, Code code = Code::Wide);

// As appendEncodedLines(), each line end written as lineEnd, from the
// text's start as far as the first character the code page has no byte
// for; returns how many characters it took (the text's length when it
// took them all). The page writer writes what comes there as the
// character's place in the page needs.
qsizetype appendWritableLines(QByteArray &out, QStringView text, QByteArrayView lineEnd = "\r\n",
                              Code code = Code::Wide);

// Whether appendEncodedLines() writes the character as a line end.
inline bool endsLine(char16_t c)
{
    return c == u'\n' || c == u'\u2029' || c == u'\u2028';
}

} // namespace cp1251
