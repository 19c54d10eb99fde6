#pragma once
// The encodings a page file can be in: those of the WHATWG Encoding
// Standard that browsers read pages in, and UTF-32 with a mark, which
// browsers do not read but which is kept as it was found. Windows-1251 is
// the program's own (New writes it, and it is what a file is unless its
// bytes say otherwise). Windows-1251, UTF-8 and UTF-16 have codecs of the
// program's own; UTF-32 is Qt's; the others go through ICU by their names.

#include <QString>
#include <QStringView>

#include <optional>

namespace textcodec {

// In the order the Save As dialog and the Open in encoding menu list them.
enum class Encoding {
    Windows1251, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be,
    Koi8R, Koi8U, Ibm866, Iso8859_5, MacCyrillic,
    Windows1250, Windows1252, Windows1253, Windows1254, Windows1255, Windows1256, Windows1257, Windows1258,
    Windows874,
    Iso8859_2, Iso8859_3, Iso8859_4, Iso8859_6, Iso8859_7, Iso8859_8, Iso8859_10, Iso8859_13, Iso8859_14,
    Iso8859_15, Macintosh,
    Gbk, Gb18030, Big5, EucJp, Iso2022Jp, ShiftJis, EucKr,
};
constexpr int kEncodingCount = int(Encoding::EucKr) + 1;

// How an encoding is converted.
enum class Kind {
    Windows1251,   // the program's own code page
    Utf8, Utf16, Utf32,
    SingleByte,    // a byte a character, through a table ICU fills
    MultiByte,     // ICU; every character written on its own
    Stateful,      // ICU; escapes switch between sets, so it is one run
};

struct EncodingInfo {
    Encoding encoding;
    const char *displayName;    // the status bar's and the dialogs' name
    const char *declaredName;   // what a declaration made to name it says
    const char *converterName;  // ICU's (or Qt's) name
    Kind kind;
};

const EncodingInfo &info(Encoding encoding);

// "Windows-1251", "UTF-8", "UTF-16 LE", "KOI8-R", …
QString displayName(Encoding encoding);
// The encoding of a display name, as the journal keeps it.
std::optional<Encoding> fromDisplayName(QStringView name);
// The name a declaration gives: "windows-1251", "utf-8", "utf-16", "koi8-r".
QString declaredName(Encoding encoding);
// The encoding a label stands for, as browsers read labels (any case,
// blanks around it ignored): ISO-8859-1, US-ASCII and ASCII are
// Windows-1252, EUC-KR is Windows-949, Big5 is Big5-HKSCS. Nothing for a
// label the program has no codec for (ISO-8859-16 among them).
std::optional<Encoding> fromName(QStringView name);
// Whether every ASCII byte stands for its ASCII character.
bool asciiCompatible(Encoding encoding);

} // namespace textcodec
