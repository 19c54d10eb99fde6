#include "platform/textcodec.h"

#include "platform/charsetdeclaration.h"
#include "platform/cp1251.h"
#include "platform/parallel.h"

#include <QStringDecoder>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace textcodec {

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool startsWith(QByteArrayView bytes, const char *mark, qsizetype length)
{
    return bytes.size() >= length && std::memcmp(bytes.data(), mark, size_t(length)) == 0;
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

// Folds CR LF and CR to LF while copying; returns how many units it wrote.
// The part never starts just after a CR.
qsizetype foldLines(const char16_t *in, qsizetype n, char16_t *out)
{
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c == u'\r') {
            out[o++] = u'\n';
            if (i + 1 < n && in[i + 1] == u'\n')
                ++i;
        } else {
            out[o++] = c;
        }
    }
    return o;
}

void dropLastBreak(QString &text, qsizetype length)
{
    if (length > 0 && text.at(length - 1) == u'\n')
        --length;
    text.truncate(length);
}

// Each part counts its CR LF pairs first, which tells where its lines go,
// and then decodes them in place: the parts never start just after a CR,
// nor inside a character.
QString cp1251Lines(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const qsizetype parts = parallel::partsFor(n);
    if (parts == 1)
        return cp1251::decodeLines(bytes);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::vector<qsizetype> starts = parallel::partStarts(n, parts, 0, [&](qsizetype at) { return in[at - 1] == '\r'; });
    const qsizetype count = qsizetype(starts.size()) - 1;
    const auto part = [&](qsizetype k) { return bytes.sliced(starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)]); };
    std::vector<qsizetype> pairs(static_cast<size_t>(count));
    parallel::forEachPart(count, [&](qsizetype k) { pairs[size_t(k)] = cp1251::crLfPairs(part(k)); });
    std::vector<qsizetype> at(size_t(count) + 1, 0);
    for (size_t k = 0; k < size_t(count); ++k)
        at[k + 1] = at[k] + (starts[k + 1] - starts[k]) - pairs[k];
    QString text(at.back(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    parallel::forEachPart(count, [&](qsizetype k) {
        cp1251::decodeLinesInto(part(k), out + at[size_t(k)], at[size_t(k) + 1] - at[size_t(k)]);
    });
    dropLastBreak(text, text.size());
    return text;
}

// Valid UTF-8: each part decoded on its own, then its lines copied into
// place.
QString utf8Lines(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype parts = parallel::partsFor(n);
    const std::vector<qsizetype> starts = parallel::partStarts(n, parts, 0, [&](qsizetype at) {
        return in[at - 1] == '\r' || (in[at] & 0xC0) == 0x80;
    });
    const qsizetype count = qsizetype(starts.size()) - 1;
    std::vector<QString> decoded(static_cast<size_t>(count));
    std::vector<qsizetype> pairs(static_cast<size_t>(count));
    parallel::forEachPart(count, [&](qsizetype k) {
        const QByteArrayView part = bytes.sliced(starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)]);
        // A U+FEFF that starts a part is a character of the text, not a
        // mark for the decoder to drop.
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        decoded[size_t(k)] = utf8(part);
        pairs[size_t(k)] = cp1251::crLfPairs(part);
    });
    std::vector<qsizetype> at(size_t(count) + 1, 0);
    for (size_t k = 0; k < size_t(count); ++k)
        at[k + 1] = at[k] + decoded[k].size() - pairs[k];
    QString text(at.back(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    parallel::forEachPart(count, [&](qsizetype k) {
        const QString &part = decoded[size_t(k)];
        foldLines(reinterpret_cast<const char16_t *>(part.constData()), part.size(), out + at[size_t(k)]);
        decoded[size_t(k)] = QString();
    });
    dropLastBreak(text, text.size());
    return text;
}

// An even number of bytes: every pair is one unit, a lone surrogate too.
QString utf16Lines(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype n = bytes.size() / 2;
    std::vector<char16_t> units(static_cast<size_t>(n));
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned a = in[2 * i], b = in[2 * i + 1];
        units[size_t(i)] = char16_t(bigEndian ? a << 8 | b : b << 8 | a);
    }
    QString text(n, Qt::Uninitialized);
    const qsizetype length = foldLines(units.data(), n, reinterpret_cast<char16_t *>(text.data()));
    dropLastBreak(text, length);
    return text;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARM_UTF8_SSSE3 1

bool cpuHasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// For each way eight characters can be ASCII or not (bit j: character j
// is ASCII), which of their sixteen candidate bytes (two a character: the
// lead or the ASCII byte, then the tail) the UTF-8 keeps, in order.
struct Keep {
    alignas(16) unsigned char order[256][16];
    unsigned char length[256];
    constexpr Keep() : order(), length()
    {
        for (int m = 0; m < 256; ++m) {
            int k = 0;
            for (int j = 0; j < 8; ++j) {
                order[m][k++] = static_cast<unsigned char>(2 * j);
                if (!(m >> j & 1))
                    order[m][k++] = static_cast<unsigned char>(2 * j + 1);
            }
            length[m] = static_cast<unsigned char>(k);
            while (k < 16)
                order[m][k++] = 0x80;
        }
    }
};
constexpr Keep kKeep;

// Eight units below U+0800 and no LF among them, ASCII and two-byte
// characters (Cyrillic) in any mix, without a branch on which is which:
// mixed words would mispredict it at every other character. Returns how
// many units it wrote: 8, or 0 when the eight hold something else.
__attribute__((target("ssse3"))) inline qsizetype utf8Eight(const char16_t *src, unsigned char *dst, qsizetype &o)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i big = _mm_cmpgt_epi16(_mm_xor_si128(v, flip), _mm_set1_epi16(short(0x07FF ^ 0x8000)));
    const __m128i lf = _mm_cmpeq_epi16(v, _mm_set1_epi16('\n'));
    if (_mm_movemask_epi8(_mm_or_si128(big, lf)))
        return 0;
    const __m128i ascii = _mm_cmplt_epi16(_mm_xor_si128(v, flip), _mm_set1_epi16(short(0x80 ^ 0x8000)));
    const int mask = _mm_movemask_epi8(_mm_packs_epi16(ascii, _mm_setzero_si128()));
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
    const __m128i first = _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, lead));
    const __m128i tail = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    const __m128i bytes = _mm_or_si128(first, _mm_slli_epi16(tail, 8));
    const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i *>(kKeep.order[mask]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + o), _mm_shuffle_epi8(bytes, order));
    o += kKeep.length[mask];
    return 8;
}
#endif

qsizetype appendUtf8Lines(QByteArray &out, QStringView text)
{
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    // Three bytes a unit at most (a pair takes four for two, a line end
    // two), made room for a stretch at a time: the whole text's worst case
    // would outgrow the part's buffer every time.
    constexpr qsizetype kStretch = 16384;
    unsigned char *dst = nullptr;
    qsizetype o = 0;
    qsizetype i = 0;
    qsizetype roomUpTo = 0;
#ifdef TARM_UTF8_SSSE3
    const bool fast = cpuHasSsse3();
#endif
    while (i < n) {
        if (i >= roomUpTo) {
            roomUpTo = std::min(n, i + kStretch);
            out.resize(start + o + 3 * (roomUpTo - i) + 16);
            dst = reinterpret_cast<unsigned char *>(out.data() + start);
        }
#ifdef TARM_UTF8_SSSE3
        if (i + 8 <= roomUpTo && fast) {
            const qsizetype done = utf8Eight(src + i, dst, o);
            i += done;
            if (done)
                continue;
        }
#endif
        const qsizetype until = std::min(roomUpTo, i + 8);
        for (; i < until; ++i) {
            const char16_t c = src[i];
            if (c < 0x800 && c != u'\n') {
                // ASCII and two-byte characters (Cyrillic) without a branch
                // between them: mixed words would mispredict it every time.
                const unsigned two = c >= 0x80;
                dst[o] = static_cast<unsigned char>(two ? 0xC0 | c >> 6 : c);
                dst[o + 1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                o += 1 + two;
            } else if (cp1251::endsLine(c)) {
                dst[o++] = '\r';
                dst[o++] = '\n';
            } else if (!QChar::isSurrogate(c)) {
                dst[o++] = static_cast<unsigned char>(0xE0 | c >> 12);
                dst[o++] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
                dst[o++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
                const char32_t cp = QChar::surrogateToUcs4(c, src[i + 1]);
                ++i;
                dst[o++] = static_cast<unsigned char>(0xF0 | cp >> 18);
                dst[o++] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
                dst[o++] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
                dst[o++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            } else {
                out.truncate(start + o);   // a lone surrogate has no UTF-8 form
                return i;
            }
        }
    }
    out.truncate(start + o);
    return n;
}

qsizetype appendUtf16Lines(QByteArray &out, QStringView text, bool bigEndian)
{
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    out.resize(start + 4 * n);
    auto *dst = reinterpret_cast<unsigned char *>(out.data() + start);
    qsizetype o = 0;
    const auto unit = [&](char16_t u) {
        dst[o++] = static_cast<unsigned char>(bigEndian ? u >> 8 : u & 0xFF);
        dst[o++] = static_cast<unsigned char>(bigEndian ? u & 0xFF : u >> 8);
    };
    for (const QChar c : text) {
        if (cp1251::endsLine(c.unicode())) {
            unit(u'\r');
            unit(u'\n');
        } else {
            unit(c.unicode());
        }
    }
    out.truncate(start + o);
    return n;
}

// Every part valid on its own is the whole valid: no part starts on a
// continuation byte, so none cuts a sequence that could be whole.
bool validUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const qsizetype parts = parallel::partsFor(n);
    if (parts == 1)
        return bytes.isValidUtf8();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::vector<qsizetype> starts =
        parallel::partStarts(n, parts, 0, [&](qsizetype at) { return (in[at] & 0xC0) == 0x80; });
    std::atomic<bool> valid = true;
    parallel::forEachPart(qsizetype(starts.size()) - 1, [&](qsizetype k) {
        if (valid && !bytes.sliced(starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)]).isValidUtf8())
            valid = false;
    });
    return valid;
}

} // namespace

QString displayName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Utf16Le: return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16Be: return QStringLiteral("UTF-16 BE");
    case Encoding::Windows1251: break;
    }
    return QStringLiteral("Windows-1251");
}

QString declaredName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return QStringLiteral("utf-8");
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: return QStringLiteral("utf-16");
    case Encoding::Windows1251: break;
    }
    return QStringLiteral("windows-1251");
}

std::optional<Encoding> fromName(QStringView name)
{
    const QString n = name.trimmed().toString().toLower();
    if (n == u"utf-8" || n == u"utf8" || n == u"unicode-1-1-utf-8")
        return Encoding::Utf8;
    if (n == u"windows-1251" || n == u"cp1251" || n == u"x-cp1251" || n == u"win-1251")
        return Encoding::Windows1251;
    if (n == u"utf-16le")
        return Encoding::Utf16Le;
    if (n == u"utf-16be")
        return Encoding::Utf16Be;
    if (n == u"utf-16" || n == u"unicode")
        return Encoding::Utf16Le;   // the mark tells which; see detect()
    return std::nullopt;
}

Format formatOf(Encoding encoding)
{
    return {encoding, encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be};
}

QByteArray byteOrderMark(Format format)
{
    if (!format.byteOrderMark)
        return {};
    switch (format.encoding) {
    case Encoding::Utf8: return QByteArray(kUtf8Mark, 3);
    case Encoding::Utf16Le: return QByteArray("\xFF\xFE", 2);
    case Encoding::Utf16Be: return QByteArray("\xFE\xFF", 2);
    case Encoding::Windows1251: break;
    }
    return {};
}

Detected detect(QByteArrayView bytes, bool styleSheet)
{
    Detected d;
    bool valid = true;
    if (startsWith(bytes, kUtf8Mark, 3) && validUtf8(bytes.sliced(3))) {
        d.format = {Encoding::Utf8, true};
        d.markLength = 3;
    } else if ((startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2)) && bytes.size() % 2 == 0) {
        d.format = formatOf(bytes[0] == '\xFF' ? Encoding::Utf16Le : Encoding::Utf16Be);
        d.markLength = 2;
    } else if (!(valid = validUtf8(bytes)) || !isAscii(bytes)) {
        d.format = formatOf(valid ? Encoding::Utf8 : Encoding::Windows1251);
    }
    // The declaration is read in the first characters of the text: the
    // page's bytes up to there, or its UTF-16 decoded.
    const qsizetype reach = styleSheet ? 256 : charsetdeclaration::kPageReach;
    const QByteArrayView head = bytes.sliced(d.markLength).first(std::min(bytes.size() - d.markLength, 2 * reach));
    const QString headText = d.format.encoding == Encoding::Utf16Le || d.format.encoding == Encoding::Utf16Be
        ? decodeLines(head, d.format.encoding)
        : QString::fromLatin1(head.first(std::min(head.size(), reach)));
    const charsetdeclaration::Declaration declaration = charsetdeclaration::find(headText, styleSheet);
    if (!declaration.found())
        return d;
    const std::optional<Encoding> named = fromName(declaration.name);
    const bool ascii = valid && d.markLength == 0 && d.format.encoding == Encoding::Windows1251;
    if (ascii && named == Encoding::Utf8) {
        d.format = formatOf(Encoding::Utf8);
        return d;
    }
    const bool utf16 = named == Encoding::Utf16Le || named == Encoding::Utf16Be;
    const bool agrees = named == d.format.encoding
        || (utf16 && (d.format.encoding == Encoding::Utf16Le || d.format.encoding == Encoding::Utf16Be));
    if (agrees)
        return d;
    // Named as the status bar names encodings; "utf-16" leaves the byte
    // order to the mark.
    const QString plain = declaration.name.trimmed().toLower();
    if (!named)
        d.declared = declaration.name;
    else if (plain == u"utf-16" || plain == u"unicode")
        d.declared = QStringLiteral("UTF-16");
    else
        d.declared = displayName(*named);
    return d;
}

QString decodeLines(QByteArrayView bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return utf8Lines(bytes);
    case Encoding::Utf16Le: return utf16Lines(bytes, false);
    case Encoding::Utf16Be: return utf16Lines(bytes, true);
    case Encoding::Windows1251: break;
    }
    return cp1251Lines(bytes);
}

QString decodeLines(QByteArrayView bytes, const Detected &detected)
{
    return decodeLines(bytes.sliced(detected.markLength), detected.format.encoding);
}

qsizetype appendWritableLines(QByteArray &out, QStringView text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return appendUtf8Lines(out, text);
    case Encoding::Utf16Le: return appendUtf16Lines(out, text, false);
    case Encoding::Utf16Be: return appendUtf16Lines(out, text, true);
    case Encoding::Windows1251: break;
    }
    return cp1251::appendWritableLines(out, text);
}

qsizetype unwritable(QStringView text, Encoding encoding)
{
    if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be)
        return 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            ++i;
            count += encoding == Encoding::Windows1251;
        } else if (encoding == Encoding::Windows1251 ? !cp1251::encodable(c) : QChar::isSurrogate(c)) {
            ++count;
        }
    }
    return count;
}

} // namespace textcodec
