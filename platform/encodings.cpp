/*
 * Turns encoding identifiers into names and properties, and names back into identifiers, from two
 * constant tables. One table has a row per encoding and is read by position, which serves the
 * display name, the declared name and the kind. The other lists the many labels a document may use
 * and is poured once into a hash for searching. The two directions are not mirror images: several
 * labels lead to one encoding, and two byte orders share one declared name. Apart from that hash,
 * built on first use and then only read, no state is kept.
 */
#include "platform/encodings.h"

#include <QHash>

#include <array>

namespace textcodec {

namespace {

using E = Encoding;
using K = Kind;

// The converter names are those ICU knows them by, the browsers' reading
// where it differs from the label's: EUC-KR is Windows-949 and Big5 is
// Big5-HKSCS.
constexpr std::array<EncodingInfo, kEncodingCount> kInfo = {{
    {E::Windows1251, "Windows-1251", "windows-1251", "windows-1251", K::Windows1251},
    {E::Utf8, "UTF-8", "utf-8", "UTF-8", K::Utf8},
    {E::Utf16Le, "UTF-16 LE", "utf-16", "UTF-16LE", K::Utf16},
    {E::Utf16Be, "UTF-16 BE", "utf-16", "UTF-16BE", K::Utf16},
    {E::Utf32Le, "UTF-32 LE", "utf-32", "UTF-32LE", K::Utf32},
    {E::Utf32Be, "UTF-32 BE", "utf-32", "UTF-32BE", K::Utf32},
    {E::Koi8R, "KOI8-R", "koi8-r", "KOI8-R", K::SingleByte},
    {E::Koi8U, "KOI8-U", "koi8-u", "KOI8-U", K::SingleByte},
    {E::Ibm866, "IBM866", "ibm866", "IBM866", K::SingleByte},
    {E::Iso8859_5, "ISO-8859-5", "iso-8859-5", "ISO-8859-5", K::SingleByte},
    {E::MacCyrillic, "x-mac-cyrillic", "x-mac-cyrillic", "x-mac-cyrillic", K::SingleByte},
    {E::Windows1250, "Windows-1250", "windows-1250", "windows-1250", K::SingleByte},
    {E::Windows1252, "Windows-1252", "windows-1252", "windows-1252", K::SingleByte},
    {E::Windows1253, "Windows-1253", "windows-1253", "windows-1253", K::SingleByte},
    {E::Windows1254, "Windows-1254", "windows-1254", "windows-1254", K::SingleByte},
    {E::Windows1255, "Windows-1255", "windows-1255", "windows-1255", K::SingleByte},
    {E::Windows1256, "Windows-1256", "windows-1256", "windows-1256", K::SingleByte},
    {E::Windows1257, "Windows-1257", "windows-1257", "windows-1257", K::SingleByte},
    {E::Windows1258, "Windows-1258", "windows-1258", "windows-1258", K::SingleByte},
    {E::Windows874, "Windows-874", "windows-874", "windows-874", K::SingleByte},
    {E::Iso8859_2, "ISO-8859-2", "iso-8859-2", "ISO-8859-2", K::SingleByte},
    {E::Iso8859_3, "ISO-8859-3", "iso-8859-3", "ISO-8859-3", K::SingleByte},
    {E::Iso8859_4, "ISO-8859-4", "iso-8859-4", "ISO-8859-4", K::SingleByte},
    {E::Iso8859_6, "ISO-8859-6", "iso-8859-6", "ISO-8859-6", K::SingleByte},
    {E::Iso8859_7, "ISO-8859-7", "iso-8859-7", "ISO-8859-7", K::SingleByte},
    {E::Iso8859_8, "ISO-8859-8", "iso-8859-8", "ISO-8859-8", K::SingleByte},
    {E::Iso8859_10, "ISO-8859-10", "iso-8859-10", "ISO-8859-10", K::SingleByte},
    {E::Iso8859_13, "ISO-8859-13", "iso-8859-13", "ISO-8859-13", K::SingleByte},
    {E::Iso8859_14, "ISO-8859-14", "iso-8859-14", "ISO-8859-14", K::SingleByte},
    {E::Iso8859_15, "ISO-8859-15", "iso-8859-15", "ISO-8859-15", K::SingleByte},
    {E::Macintosh, "Macintosh", "macintosh", "macintosh", K::SingleByte},
    {E::Gbk, "GBK", "gbk", "GBK", K::MultiByte},
    {E::Gb18030, "GB18030", "gb18030", "gb18030", K::MultiByte},
    {E::Big5, "Big5", "big5", "Big5-HKSCS", K::MultiByte},
    {E::EucJp, "EUC-JP", "euc-jp", "EUC-JP", K::MultiByte},
    {E::Iso2022Jp, "ISO-2022-JP", "iso-2022-jp", "ISO-2022-JP", K::Stateful},
    {E::ShiftJis, "Shift_JIS", "shift_jis", "Shift_JIS", K::MultiByte},
    {E::EucKr, "EUC-KR", "euc-kr", "windows-949", K::MultiByte},
}};

// The Encoding Standard's labels, and the few more the program has always
// read ("win-1251"), or that the guesser names ("mac-cyrillic", "uhc").
struct Labels {
    // What every label in the row resolves to, which may be a wider encoding than the label
    // suggests: "latin1" and "ascii" give Windows-1252, "gb2312" gives GBK.
    E encoding;
    // Slots a row leaves unused are null pointers. The longest row, Windows-1252, fills 17 of the
    // 18; a row with more than 18 names does not compile until the size is raised.
    const char *names[18];   // to the first null
};
// Labels must be written in lower case and without surrounding spaces, because fromName()
// normalises its argument that way and then compares exactly. A label should stand in one row
// only: a repeated one would silently go to the later row, since inserting into the hash replaces
// the earlier value.
const Labels kLabels[] = {
    {E::Utf8, {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    {E::Ibm866, {"866", "cp866", "csibm866", "ibm866"}},
    {E::Iso8859_2, {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
                    "iso_8859-2:1987", "l2", "latin2"}},
    {E::Iso8859_3, {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3",
                    "iso_8859-3:1988", "l3", "latin3"}},
    {E::Iso8859_4, {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4",
                    "iso_8859-4:1988", "l4", "latin4"}},
    {E::Iso8859_5, {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
                    "iso_8859-5", "iso_8859-5:1988"}},
    {E::Iso8859_6, {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114",
                    "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596",
                    "iso_8859-6", "iso_8859-6:1987"}},
    {E::Iso8859_7, {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
                    "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {E::Iso8859_8, {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
                    "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual", "csiso88598i",
                    "iso-8859-8-i", "logical"}},
    {E::Iso8859_10, {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
    {E::Iso8859_13, {"iso-8859-13", "iso8859-13", "iso885913"}},
    {E::Iso8859_14, {"iso-8859-14", "iso8859-14", "iso885914"}},
    {E::Iso8859_15, {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {E::Koi8R, {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {E::Koi8U, {"koi8-ru", "koi8-u"}},
    {E::Macintosh, {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {E::Windows874, {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {E::Windows1250, {"cp1250", "windows-1250", "x-cp1250"}},
    {E::Windows1251, {"cp1251", "windows-1251", "x-cp1251", "win-1251"}},
    {E::Windows1252, {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
                      "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
                      "us-ascii", "windows-1252", "x-cp1252"}},
    {E::Windows1253, {"cp1253", "windows-1253", "x-cp1253"}},
    {E::Windows1254, {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
                      "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {E::Windows1255, {"cp1255", "windows-1255", "x-cp1255"}},
    {E::Windows1256, {"cp1256", "windows-1256", "x-cp1256"}},
    {E::Windows1257, {"cp1257", "windows-1257", "x-cp1257"}},
    {E::Windows1258, {"cp1258", "windows-1258", "x-cp1258"}},
    {E::MacCyrillic, {"x-mac-cyrillic", "x-mac-ukrainian", "mac-cyrillic"}},
    {E::Gbk, {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58",
              "x-gbk"}},
    {E::Gb18030, {"gb18030"}},
    {E::Big5, {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {E::EucJp, {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {E::Iso2022Jp, {"csiso2022jp", "iso-2022-jp"}},
    {E::ShiftJis, {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
    {E::EucKr, {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989",
                "ksc5601", "ksc_5601", "windows-949", "uhc"}},
    {E::Utf16Be, {"unicodefffe", "utf-16be"}},
    // "utf-16" leaves the byte order to the mark.
    {E::Utf16Le, {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
    {E::Utf32Le, {"utf-32", "utf-32le"}},
    {E::Utf32Be, {"utf-32be"}},
};

// Gives the one shared hash from lower-case label to encoding. The reference stays valid for later
// calls, and so do iterators into the hash, as nothing changes it once it is built.
const QHash<QString, Encoding> &labels()
{
    // The language runs this initialiser once, on the first call, even if several threads arrive
    // together, so later calls cost only the hash lookup.
    static const QHash<QString, Encoding> table = [] {
        QHash<QString, Encoding> t;
        // Inside the loop the name labels means the current row and hides the function. The inner
        // loop visits all 18 slots and skips the null ones, so a row needs no terminator.
        for (const Labels &labels : kLabels)
            for (const char *name : labels.names)
                if (name)
                    t.insert(QLatin1String(name), labels.encoding);
        return t;
    }();
    return table;
}

} // namespace

// Gives the table row for an encoding, as a reference to constant data that lasts as long as the
// program. The other functions that start from an Encoding go through here and so inherit its
// fallback.
const EncodingInfo &info(Encoding encoding)
{
    const int i = int(encoding);
    // The row is chosen by position and its encoding field is not compared, so kInfo must keep its
    // rows in the numeric order of the enum; a row out of place would give one encoding another's
    // names and converter. A value outside the range, such as -1 or kEncodingCount, gets row 0,
    // Windows-1251.
    return kInfo[size_t(i >= 0 && i < kEncodingCount ? i : 0)];
}

QString displayName(Encoding encoding)
{
    return QLatin1String(info(encoding).displayName);
}

// Undoes displayName() by scanning the rows for an exact match, case and spaces included: "UTF-8"
// is found, "utf-8" is not. It returns the row's own encoding field, so the round trip holds only
// while that field agrees with the row's position. Display names must stay distinct, because the
// first match wins.
std::optional<Encoding> fromDisplayName(QStringView name)
{
    for (const EncodingInfo &e : kInfo)
        if (name == QLatin1String(e.displayName))
            return e.encoding;
    return std::nullopt;
}

// This name does not always lead back through fromName(): UTF-16 BE is declared as "utf-16", which
// reads back as UTF-16 LE. The same happens with UTF-32 BE.
QString declaredName(Encoding encoding)
{
    return QLatin1String(info(encoding).declaredName);
}

// Resolves a label as found in a document, whatever its case. Display names are not all labels:
// "UTF-16 LE", with its space, is unknown here and belongs to fromDisplayName().
std::optional<Encoding> fromName(QStringView name)
{
    // Only whitespace at the ends is dropped, so " UTF-8 " becomes "utf-8" and is found, while a
    // space inside a label makes it unknown. The view is copied into a QString because the hash is
    // keyed by that type.
    const auto it = labels().constFind(name.trimmed().toString().toLower());
    if (it == labels().constEnd())
        return std::nullopt;
    return *it;
}

// Tells by kind whether ASCII text keeps its single-byte form, which the two- and four-byte units
// of UTF-16 and UTF-32 rule out.
bool asciiCompatible(Encoding encoding)
{
    const Kind kind = info(encoding).kind;
    // Every other kind passes, including Stateful. For ISO-2022-JP that holds for text in its
    // initial ASCII state; after an escape sequence the same byte values can be halves of two-byte
    // characters. A new kind with wider units has to be added to this test, or it will count as
    // compatible.
    return kind != Kind::Utf16 && kind != Kind::Utf32;
}

} // namespace textcodec
