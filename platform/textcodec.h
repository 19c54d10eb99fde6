#pragma once
// A page file's format: its encoding (see encodings.h), mark and line
// ends, and how Open tells them from its bytes. A file's own encoding and
// line ends exist here and in the page writer only; inside, text is a
// QString whose lines end in '\n'.
// Reading a big file is split over threads here (writing one, by the page
// writer); both split where parallel::partStarts says.

#include "platform/encodings.h"
#include "platform/parallel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace textcodec {

enum class LineEnd { CrLf, Lf, Cr };

struct Format {
    Encoding encoding = Encoding::Windows1251;
    bool byteOrderMark = false;   // UTF-16 and UTF-32 are always written with one
    LineEnd lineEnd = LineEnd::CrLf;
    bool finalLineEnd = true;     // the last line ends with a line end
    bool operator==(const Format &) const = default;
};

// "CR LF", "LF", "CR", and the bytes of an ASCII-compatible encoding.
QString lineEndName(LineEnd lineEnd);
QByteArrayView lineEndBytes(LineEnd lineEnd);

// The format a file is written in when its encoding is chosen: UTF-16 and
// UTF-32 with their marks, the others without; CR LF after every line.
Format formatOf(Encoding encoding);

QByteArray byteOrderMark(Format format);

// What Open finds in a file's bytes, in this order, stopping at the first
// that applies: a byte order mark (UTF-8, UTF-32 LE and BE, UTF-16 LE and
// BE; with whole characters after it); valid UTF-8 with one non-ASCII
// sequence or more; the declaration (see charsetdeclaration.h) when the
// bytes are valid in the encoding it names, UTF-8 for pure ASCII too;
// UTF-16 without a mark, by its zero-free units with one high byte over
// and over; the guess of charsetguess.h when the file has enough non-ASCII
// bytes to judge by; else Windows-1251. Only an encoding that gives the
// same bytes back when its text is written again is taken (a text with a
// character the pane ends a line or a paragraph at, U+2028, U+2029,
// U+FDD0 or U+FDD1, would not be): otherwise Windows-1251, where every
// byte has a character, and `reason` says why.
// A declaration that names another encoding than the one chosen (or one
// the program has no codec for) is reported in `declared`, unless the
// file is ASCII and declares an encoding ASCII is part of. The first line
// end of the file gives the style of them all (CR LF where there is none).
struct Detected {
    Format format;
    QString declared;        // the declared name, when it disagrees
    qsizetype markLength = 0;
    bool guessed = false;    // the guess decided
    QString reason;          // why the file is read in Windows-1251 against what its bytes said
};
// `stopped`, where given, is asked along the way where a file is read a
// piece at a time (see icucodec.h); once it says so, what comes back is of
// no use.
using Stopped = std::function<bool()>;
Detected detect(QByteArrayView bytes, bool styleSheet, const Stopped &stopped = {}, parallel::Split split = {});
// The file read in the encoding the user chose: its mark, if the file has
// that encoding's, is left out; bytes that the encoding would not give
// back are read in Windows-1251, and `reason` says so.
Detected detectAs(QByteArrayView bytes, Encoding encoding, const Stopped &stopped = {});

// The whole of it in the status bar's fourth panel: "UTF-8 · LF",
// "KOI8-R (угадано) · CR LF".
QString describeFormat(const Detected &detected);

// The file's lines for the pane, joined by '\n' (CR LF, LF and CR each end
// a line; the break that ends the last line adds none), the mark left out.
// The bytes must be what detect() found them to be.
QString decodeLines(QByteArrayView bytes, const Detected &detected, const Stopped &stopped = {},
                    parallel::Split split = {});
// Bytes without a mark in the encoding, as decodeLines above.
QString decodeLines(QByteArrayView bytes, Encoding encoding, const Stopped &stopped = {},
                    parallel::Split split = {});

// The pane's text in the encoding, LF and the paragraph and line
// separators written as the line end, from its start as far as the first
// character the encoding cannot hold; returns how many characters it took.
// UTF-16 holds every character, UTF-8 and UTF-32 all but a lone
// surrogate, Windows-1251 its 256.
qsizetype appendWritableLines(QByteArray &out, QStringView text, Encoding encoding,
                              LineEnd lineEnd = LineEnd::CrLf);

// How many characters (a surrogate pair is one) the encoding cannot hold.
qsizetype unwritable(QStringView text, Encoding encoding);

} // namespace textcodec
