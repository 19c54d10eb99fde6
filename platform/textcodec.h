#pragma once
// The encodings a page file can be in, and how Open tells which one a file
// is in. Windows-1251 is the program's own (New writes it, and it is what
// a file is unless its bytes say otherwise); UTF-8, the encoding of nearly
// every page on the web today, and UTF-16 are kept as they were found.
// Reading a big file is split over threads here (writing one, by the page
// writer); both split where parallel::partStarts says.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace textcodec {

enum class Encoding { Windows1251, Utf8, Utf16Le, Utf16Be };

struct Format {
    Encoding encoding = Encoding::Windows1251;
    bool byteOrderMark = false;   // UTF-16 is always written with one
    bool operator==(const Format &) const = default;
};

// "Windows-1251", "UTF-8", "UTF-16 LE", "UTF-16 BE": what the status bar
// and the Save As dialog show.
QString displayName(Encoding encoding);
// The name a declaration gives: "windows-1251", "utf-8", "utf-16".
QString declaredName(Encoding encoding);
// The encoding a declared name stands for (any case, the usual aliases).
std::optional<Encoding> fromName(QStringView name);

// The format a file is written in when its encoding is chosen: UTF-16 with
// its mark, the others without.
Format formatOf(Encoding encoding);

QByteArray byteOrderMark(Format format);

// What Open finds in a file's bytes, in this order, stopping at the first
// that applies: a UTF-8 byte order mark (with valid UTF-8 after it); a
// UTF-16 LE or BE mark (with an even number of bytes); bytes that are not
// valid UTF-8 are Windows-1251; valid UTF-8 with one non-ASCII sequence or
// more is UTF-8; pure ASCII follows the declaration (see
// charsetdeclaration.h), else Windows-1251. A declaration that names
// another encoding than the one chosen (or one the program cannot write)
// is reported in `declared`. A file is never decoded with a loss: bytes
// that fit no other rule are Windows-1251, where every byte has a
// character.
struct Detected {
    Format format;
    QString declared;        // the declared name, when it disagrees
    qsizetype markLength = 0;
};
Detected detect(QByteArrayView bytes, bool styleSheet);

// The file's lines for the pane, joined by '\n' (CR LF, LF and CR each end
// a line; the break that ends the last line adds none), the mark left out.
// The bytes must be what detect() found them to be.
QString decodeLines(QByteArrayView bytes, const Detected &detected);
// Bytes without a mark in the encoding, as decodeLines above.
QString decodeLines(QByteArrayView bytes, Encoding encoding);

// The pane's text in the encoding, LF and the paragraph and line
// separators written as CR LF, from its start as far as the first
// character the encoding cannot hold; returns how many characters it took.
// UTF-16 holds every character, UTF-8 all but a lone surrogate,
// Windows-1251 its 256.
qsizetype appendWritableLines(QByteArray &out, QStringView text, Encoding encoding);

// How many characters (a surrogate pair is one) the encoding cannot hold.
qsizetype unwritable(QStringView text, Encoding encoding);

} // namespace textcodec
