// What Open finds in a file's bytes (see textcodec.h).

#include "platform/charsetdeclaration.h"
#include "platform/charsetguess.h"
#include "platform/icucodec.h"
#include "platform/parallel.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace textcodec {

namespace {

// The guess reads the file's start: the library reads a sample of 64 KB
// quickly, a whole 20 MB page more slowly than the rest of Open.
constexpr qsizetype kGuessSample = 64 * 1024;
// Below this many non-ASCII bytes in the sample the guess is not trusted:
// the library takes a word or two of Windows-1251 for Windows-1252.
constexpr qsizetype kGuessNonAscii = 64;

bool startsWith(QByteArrayView bytes, QByteArrayView mark)
{
    return bytes.size() >= mark.size() && std::memcmp(bytes.data(), mark.data(), size_t(mark.size())) == 0;
}

bool isAscii(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return false;
    }
    return true;
}

qsizetype nonAscii(QByteArrayView bytes)
{
    return std::count_if(bytes.begin(), bytes.end(), [](char b) { return quint8(b) >= 0x80; });
}

// Characters the pane does not keep as they are: it ends a line at the
// paragraph and line separators, and takes U+FDD0 and U+FDD1 (the marks
// of its documents' frames) for paragraph ends, so that a file holding
// one would not be written back as it was read.
bool breaksInPane(char32_t c)
{
    return c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

bool breaksInPane(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return breaksInPane(c.unicode()); });
}

// Their UTF-8: E2 80 A8, E2 80 A9, EF B7 90, EF B7 91.
bool breaksInPaneUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (const unsigned char lead : {0xE2, 0xEF}) {
        for (qsizetype i = 0; i + 2 < n; ++i) {
            const void *found = std::memchr(p + i, lead, size_t(n - 2 - i));
            if (!found)
                break;
            i = static_cast<const unsigned char *>(found) - p;
            const char32_t c = char32_t(lead & 0x0F) << 12 | char32_t(p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
            if ((p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80 && breaksInPane(c))
                return true;
        }
    }
    return false;
}

struct Utf8Check {
    bool valid = false;
    bool kept = false;   // valid, and nothing in it the pane breaks at
};

// Every part valid on its own is the whole valid: no part starts on a
// continuation byte, so none cuts a sequence that could be whole.
Utf8Check checkUtf8(QByteArrayView bytes, parallel::Split split = {})
{
    const qsizetype n = bytes.size();
    const qsizetype parts = parallel::partsFor(n, split);
    if (parts == 1) {
        const bool valid = bytes.isValidUtf8();
        return {valid, valid && !breaksInPaneUtf8(bytes)};
    }
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::vector<qsizetype> starts =
        parallel::partStarts(n, parts, 0, [&](qsizetype at) { return (in[at] & 0xC0) == 0x80; });
    std::atomic<bool> valid = true, breaks = false;
    parallel::forEachPart(qsizetype(starts.size()) - 1, [&](qsizetype k) {
        const QByteArrayView part = bytes.sliced(starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)]);
        if (valid && !part.isValidUtf8())
            valid = false;
        if (valid && !breaks && breaksInPaneUtf8(part))
            breaks = true;
    });
    return {valid, valid && !breaks};
}

// In parts side by side: a page of UTF-16 has no other pass over it
// before its text is decoded. Once `stopped` says so the answer is of no
// use.
bool breaksInPaneUtf16(QByteArrayView bytes, bool bigEndian, const Stopped &stopped, parallel::Split split)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    const std::vector<qsizetype> starts =
        parallel::partStarts(units, parallel::partsFor(bytes.size(), split), 0, [](qsizetype) { return false; });
    std::atomic<bool> breaks = false;
    parallel::forEachPart(qsizetype(starts.size()) - 1, [&](qsizetype k) {
        if (breaks.load(std::memory_order_relaxed) || (stopped && stopped()))
            return;
        for (qsizetype i = starts[size_t(k)]; i < starts[size_t(k) + 1]; ++i) {
            const char32_t unit = bigEndian ? char32_t(p[2 * i]) << 8 | p[2 * i + 1] : char32_t(p[2 * i + 1]) << 8 | p[2 * i];
            if (breaksInPane(unit)) {
                breaks = true;
                return;
            }
        }
    });
    return breaks;
}

// Whether the bytes (no mark) read in the encoding come back the same
// when the text is written again. No single-byte encoding has a character
// the pane breaks at.
bool whole(QByteArrayView bytes, Encoding encoding, const Stopped &stopped, parallel::Split split = {})
{
    switch (info(encoding).kind) {
    case Kind::Windows1251: return true;
    case Kind::Utf8: return checkUtf8(bytes, split).kept;
    case Kind::Utf16:
        return bytes.size() % 2 == 0 && !breaksInPaneUtf16(bytes, encoding == Encoding::Utf16Be, stopped, split);
    case Kind::SingleByte: return icucodec::allDefined(bytes, encoding);
    default: break;
    }
    bool breaks = false;
    const auto take = [&breaks](QStringView piece) { breaks = breaks || breaksInPane(piece); };
    return icucodec::readsBack(bytes, encoding, take, stopped) && !breaks;
}

qsizetype unitSize(Encoding encoding)
{
    const Kind kind = info(encoding).kind;
    return kind == Kind::Utf16 ? 2 : kind == Kind::Utf32 ? 4 : 1;
}

// The code unit at i of a file in units of `size` bytes.
char32_t unitAt(QByteArrayView bytes, qsizetype i, qsizetype size, bool bigEndian)
{
    char32_t unit = 0;
    for (qsizetype k = 0; k < size; ++k) {
        const qsizetype at = i * size + (bigEndian ? k : size - 1 - k);
        unit = unit << 8 | quint8(bytes[at]);
    }
    return unit;
}

// The first line end gives the style; whether the last unit ends a line.
void noteLineEnds(QByteArrayView body, Encoding encoding, Format &format)
{
    const qsizetype size = unitSize(encoding);
    const bool bigEndian = encoding == Encoding::Utf16Be || encoding == Encoding::Utf32Be;
    const qsizetype units = body.size() / size;
    format.lineEnd = LineEnd::CrLf;
    format.finalLineEnd = false;
    if (units == 0)
        return;
    qsizetype first = -1;
    if (size == 1) {
        const char *lf = static_cast<const char *>(std::memchr(body.data(), '\n', size_t(body.size())));
        const qsizetype before = lf ? lf - body.data() : body.size();
        const char *cr = static_cast<const char *>(std::memchr(body.data(), '\r', size_t(before)));
        first = cr ? cr - body.data() : lf ? before : -1;
    } else {
        for (qsizetype i = 0; i < units && first < 0; ++i) {
            const char32_t u = unitAt(body, i, size, bigEndian);
            if (u == '\r' || u == '\n')
                first = i;
        }
    }
    if (first >= 0) {
        const char32_t u = unitAt(body, first, size, bigEndian);
        if (u == '\n')
            format.lineEnd = LineEnd::Lf;
        else if (first + 1 < units && unitAt(body, first + 1, size, bigEndian) == '\n')
            format.lineEnd = LineEnd::CrLf;
        else
            format.lineEnd = LineEnd::Cr;
    }
    const char32_t last = unitAt(body, units - 1, size, bigEndian);
    format.finalLineEnd = last == '\r' || last == '\n';
}

// UTF-16 without a mark: no zero unit, and nearly every high byte the same
// (zero for Latin text, 04 for Cyrillic) or zero, while the low bytes vary.
bool looksUtf16(QByteArrayView bytes, bool bigEndian)
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return false;
    const qsizetype units = std::min<qsizetype>(bytes.size(), kGuessSample) / 2;
    std::array<qsizetype, 256> high{}, low{};
    for (qsizetype i = 0; i < units; ++i) {
        const quint8 h = quint8(bytes[2 * i + (bigEndian ? 0 : 1)]);
        const quint8 l = quint8(bytes[2 * i + (bigEndian ? 1 : 0)]);
        if (h == 0 && l == 0)
            return false;
        ++high[h];
        ++low[l];
    }
    const qsizetype commonHigh = *std::max_element(high.begin() + 1, high.end());
    const qsizetype commonLow = *std::max_element(low.begin(), low.end());
    return 10 * (high[0] + commonHigh) >= 9 * units && 2 * commonLow < units;
}

// A sample that reads as Russian in Windows-1251 is kept in it, whatever
// the library guesses: a short page, or one word over and over ("Жж",
// "ёж;"), it takes for Windows-1252, EUC-JP or KOI8-R. Russian there is
// nearly every non-ASCII byte a letter, at least half of them small
// (KOI8-R and ISO-8859-5 text read so is mostly capitals), and most
// beside another letter, as in words.
bool readsAsCyrillic1251(QByteArrayView sample)
{
    const auto letter = [](quint8 b) { return b >= 0xC0 || b == 0xA8 || b == 0xB8; };
    qsizetype nonAsciiBytes = 0, letters = 0, small = 0, inWords = 0;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        const quint8 b = quint8(sample[i]);
        if (b < 0x80)
            continue;
        ++nonAsciiBytes;
        if (!letter(b))
            continue;
        ++letters;
        small += b >= 0xE0 || b == 0xB8;
        inWords += (i > 0 && letter(quint8(sample[i - 1]))) || (i + 1 < sample.size() && letter(quint8(sample[i + 1])));
    }
    return 10 * letters >= 9 * nonAsciiBytes && 2 * small >= letters && 10 * inWords >= 7 * letters;
}

struct Mark {
    QByteArrayView bytes;
    Encoding encoding;
};
// UTF-32 LE before UTF-16 LE, whose mark begins it.
const Mark kMarks[] = {{QByteArrayView("\xFF\xFE\0\0", 4), Encoding::Utf32Le},
                       {QByteArrayView("\0\0\xFE\xFF", 4), Encoding::Utf32Be},
                       {QByteArrayView("\xEF\xBB\xBF", 3), Encoding::Utf8},
                       {QByteArrayView("\xFE\xFF", 2), Encoding::Utf16Be},
                       {QByteArrayView("\xFF\xFE", 2), Encoding::Utf16Le}};

bool sameFamily(Encoding a, Encoding b)
{
    return a == b || (unitSize(a) > 1 && unitSize(a) == unitSize(b));
}

QString cannotRead(Encoding encoding)
{
    return QStringLiteral("Файл не читается в кодировке %1 без потерь и открыт в Windows-1251")
        .arg(displayName(encoding));
}

// The declaration, read in the first characters of the text: the page's
// bytes up to there, or its UTF-16 or UTF-32 decoded.
charsetdeclaration::Declaration declarationOf(QByteArrayView body, Encoding encoding, bool styleSheet)
{
    const qsizetype reach = styleSheet ? 256 : charsetdeclaration::kPageReach;
    const qsizetype size = unitSize(encoding);
    const QByteArrayView head = body.first(std::min(body.size(), size * reach));
    const QString text = size > 1 ? decodeLines(head.first(head.size() / size * size), encoding)
                                  : QString::fromLatin1(head);
    return charsetdeclaration::find(text, styleSheet);
}

void noteDeclared(Detected &d, const charsetdeclaration::Declaration &declaration, bool ascii)
{
    const std::optional<Encoding> named = fromName(declaration.name);
    if (named && sameFamily(*named, d.format.encoding))
        return;
    // An ASCII file is the same text in every encoding ASCII is part of.
    if (ascii && (!named || asciiCompatible(*named)))
        return;
    const QString plain = declaration.name.trimmed().toLower();
    if (!named)
        d.declared = declaration.name;
    else if (plain == u"utf-16" || plain == u"unicode" || plain == u"utf-32")
        d.declared = plain.toUpper();
    else
        d.declared = displayName(*named);
}

} // namespace

Detected detect(QByteArrayView bytes, bool styleSheet, const Stopped &stopped, parallel::Split split)
{
    Detected d;
    bool decided = false;
    for (const Mark &mark : kMarks) {
        if (!startsWith(bytes, mark.bytes))
            continue;
        if (whole(bytes.sliced(mark.bytes.size()), mark.encoding, stopped, split)) {
            d.format = formatOf(mark.encoding);
            d.format.byteOrderMark = true;
            d.markLength = mark.bytes.size();
            decided = true;
            break;
        }
        // A UTF-32 LE mark is a UTF-16 LE one too; any other mark with
        // broken characters after it is no mark, and is said.
        if (mark.encoding != Encoding::Utf32Le && d.reason.isEmpty())
            d.reason = cannotRead(mark.encoding);
    }
    if (!decided)
        d.markLength = 0;
    const QByteArrayView body = bytes.sliced(d.markLength);
    const bool ascii = !decided && isAscii(bytes);
    if (!decided && !ascii) {
        const Utf8Check utf8 = checkUtf8(bytes, split);
        if (utf8.kept) {
            d.format = formatOf(Encoding::Utf8);
            decided = true;
        } else if (utf8.valid && d.reason.isEmpty()) {
            d.reason = cannotRead(Encoding::Utf8);
        }
    }
    const charsetdeclaration::Declaration declaration = declarationOf(body, d.format.encoding, styleSheet);
    if (!decided && declaration.found()) {
        const std::optional<Encoding> named = fromName(declaration.name);
        if (named && asciiCompatible(*named) && whole(bytes, *named, stopped, split)) {
            d.format = formatOf(*named);
            decided = true;
        }
    }
    for (const bool bigEndian : {false, true}) {
        const Encoding utf16 = bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
        if (!decided && looksUtf16(bytes, bigEndian) && whole(bytes, utf16, stopped)) {
            d.format = formatOf(utf16);
            d.format.byteOrderMark = false;
            decided = true;
        }
    }
    if (!decided && !ascii) {
        const QByteArrayView sample = bytes.first(std::min(bytes.size(), kGuessSample));
        const bool judged = nonAscii(sample) >= kGuessNonAscii && !readsAsCyrillic1251(sample);
        const std::optional<Encoding> guess = judged ? charsetguess::guess(sample) : std::nullopt;
        if (guess && *guess != Encoding::Windows1251 && whole(bytes, *guess, stopped, split)) {
            d.format = formatOf(*guess);
            d.guessed = true;
            decided = true;
        }
    }
    if (decided)
        d.reason.clear();
    if (declaration.found())
        noteDeclared(d, declaration, ascii);
    noteLineEnds(body, d.format.encoding, d.format);
    return d;
}

Detected detectAs(QByteArrayView bytes, Encoding encoding, const Stopped &stopped)
{
    Detected d;
    for (const Mark &mark : kMarks) {
        if (mark.encoding == encoding && startsWith(bytes, mark.bytes)) {
            d.markLength = mark.bytes.size();
            break;
        }
    }
    const QByteArrayView body = bytes.sliced(d.markLength);
    if (whole(body, encoding, stopped)) {
        d.format = formatOf(encoding);
        d.format.byteOrderMark = d.markLength > 0;
    } else {
        d.markLength = 0;
        d.reason = cannotRead(encoding);
    }
    noteLineEnds(bytes.sliced(d.markLength), d.format.encoding, d.format);
    return d;
}

QString describeFormat(const Detected &detected)
{
    const QString guessed = detected.guessed ? QStringLiteral(" (угадано)") : QString();
    return displayName(detected.format.encoding) + guessed + QStringLiteral(" · ")
        + lineEndName(detected.format.lineEnd);
}

} // namespace textcodec
