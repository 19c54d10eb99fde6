#include "platform/textcodec.h"

#include "platform/cp1251.h"
#include "platform/icucodec.h"
#include "platform/parallel.h"

#include <QStringDecoder>

#include <atomic>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace textcodec {

namespace {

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

// Where each part's lines go, and their end: each CR LF of a part is one
// character.
std::vector<qsizetype> linesStarts(const std::vector<qsizetype> &starts, const std::vector<qsizetype> &pairs)
{
    std::vector<qsizetype> at(pairs.size() + 1, 0);
    for (size_t k = 0; k < pairs.size(); ++k)
        at[k + 1] = at[k] + (starts[k + 1] - starts[k]) - pairs[k];
    return at;
}

// Each part counts its CR LF pairs first, which tells where its lines go,
// and then decodes them in place: the parts never start just after a CR,
// nor inside a character. decodeInto(part, out, room) decodes one part.
template <class DecodeInto>
QString singleByteLines(QByteArrayView bytes, parallel::Split split, DecodeInto decodeInto)
{
    const qsizetype n = bytes.size();
    const qsizetype parts = parallel::partsFor(n, split);
    if (parts == 1 || parallel::threads() == 1) {
        // On one thread the lines go straight into place, with no count
        // first: a second pass over bytes that are not in the cache.
        QString text(n, Qt::Uninitialized);
        dropLastBreak(text, decodeInto(bytes, reinterpret_cast<char16_t *>(text.data()), n));
        return text;
    }
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::vector<qsizetype> starts = parallel::partStarts(n, parts, 0, [&](qsizetype at) { return in[at - 1] == '\r'; });
    const qsizetype count = qsizetype(starts.size()) - 1;
    const auto part = [&](qsizetype k) { return bytes.sliced(starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)]); };
    std::vector<qsizetype> pairs(static_cast<size_t>(count));
    parallel::forEachPart(count, [&](qsizetype k) { pairs[size_t(k)] = cp1251::crLfPairs(part(k)); });
    const std::vector<qsizetype> at = linesStarts(starts, pairs);
    QString text(at.back(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    parallel::forEachPart(count, [&](qsizetype k) {
        decodeInto(part(k), out + at[size_t(k)], at[size_t(k) + 1] - at[size_t(k)]);
    });
    dropLastBreak(text, text.size());
    return text;
}

QString cp1251Lines(QByteArrayView bytes, parallel::Split split = {})
{
    return singleByteLines(bytes, split, [](QByteArrayView part, char16_t *out, qsizetype room) {
        return cp1251::decodeLinesInto(part, out, room);
    });
}

// The text of an encoding ICU decodes, its line ends folded a piece at a
// time as the pieces come (see icucodec::readsBack), while each is still
// in the cache: folded at the end, the whole text took another pass, with
// no stop in it; nothing when the bytes would not be written back the same.
std::optional<QString> icuLines(QByteArrayView bytes, Encoding encoding, const Stopped &stopped)
{
    QString text;
    bool afterCr = false;   // the last piece ended in a CR
    const auto take = [&](QStringView piece) {
        if (piece.isEmpty())
            return;
        const bool endsInCr = piece.back() == u'\r';
        // The LF of a CR LF cut between two pieces.
        if (afterCr && piece.front() == u'\n')
            piece = piece.sliced(1);
        afterCr = endsInCr;
        const qsizetype at = text.size();
        text.resize(at + piece.size());
        char16_t *out = reinterpret_cast<char16_t *>(text.data()) + at;
        text.truncate(at + foldLines(piece.utf16(), piece.size(), out));
    };
    if (!icucodec::readsBack(bytes, encoding, take, stopped))
        return std::nullopt;
    dropLastBreak(text, text.size());
    return text;
}

// Valid UTF-8: each part decoded on its own, then its lines copied into
// place.
QString utf8Lines(QByteArrayView bytes, parallel::Split split)
{
    const qsizetype n = bytes.size();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype parts = parallel::partsFor(n, split);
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
// Each part counts its CR LF pairs first, which tells where its lines go,
// and then puts them in place, as singleByteLines() does; a part is not
// begun once `stopped` says so, and the text is then of no use.
QString utf16Lines(QByteArrayView bytes, bool bigEndian, const Stopped &stopped, parallel::Split split)
{
    const qsizetype n = bytes.size() / 2;
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto unitAt = [in, bigEndian](qsizetype i) {
        const unsigned a = in[2 * i], b = in[2 * i + 1];
        return char16_t(bigEndian ? a << 8 | b : b << 8 | a);
    };
    const std::vector<qsizetype> starts = parallel::partStarts(n, parallel::partsFor(bytes.size(), split), 0,
                                                               [&](qsizetype at) { return unitAt(at - 1) == u'\r'; });
    const qsizetype count = qsizetype(starts.size()) - 1;
    const auto isStopped = [&stopped] { return stopped && stopped(); };
    std::vector<qsizetype> pairs(static_cast<size_t>(count));
    parallel::forEachPart(count, [&](qsizetype k) {
        if (isStopped())
            return;
        qsizetype found = 0;
        for (qsizetype i = starts[size_t(k)]; i + 1 < starts[size_t(k) + 1]; ++i)
            found += unitAt(i) == u'\r' && unitAt(i + 1) == u'\n';
        pairs[size_t(k)] = found;
    });
    if (isStopped())
        return {};
    const std::vector<qsizetype> at = linesStarts(starts, pairs);
    QString text(at.back(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    parallel::forEachPart(count, [&](qsizetype k) {
        if (isStopped())
            return;
        char16_t *to = out + at[size_t(k)];
        const qsizetype end = starts[size_t(k) + 1];
        for (qsizetype i = starts[size_t(k)]; i < end; ++i) {
            const char16_t u = unitAt(i);
            *to++ = u == u'\r' ? u'\n' : u;
            i += u == u'\r' && i + 1 < end && unitAt(i + 1) == u'\n';
        }
    });
    dropLastBreak(text, text.size());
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

// What an LF becomes among eight units: one byte in the place of its own
// (LF or CR), or two, CR LF, written as a two-byte character's are.
struct EightEnds {
    bool two = false;
    __m128i first;   // the line end's first byte, in every place
    __m128i second;  // and its second, where it has two
};

// Eight units below U+0800, ASCII, two-byte characters (Cyrillic) and LFs
// in any mix, without a branch on which is which: mixed words would
// mispredict it at every other character. Returns how many units it
// wrote: 8, or 0 when the eight hold something else.
__attribute__((target("ssse3"))) inline qsizetype utf8Eight(const char16_t *src, unsigned char *dst, qsizetype &o,
                                                            const EightEnds &ends)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i big = _mm_cmpgt_epi16(_mm_xor_si128(v, flip), _mm_set1_epi16(short(0x07FF ^ 0x8000)));
    if (_mm_movemask_epi8(big))
        return 0;
    const __m128i lf = _mm_cmpeq_epi16(v, _mm_set1_epi16('\n'));
    __m128i ascii = _mm_cmplt_epi16(_mm_xor_si128(v, flip), _mm_set1_epi16(short(0x80 ^ 0x8000)));
    if (ends.two)
        ascii = _mm_andnot_si128(lf, ascii);   // CR LF: kept as a two-byte character is
    const int mask = _mm_movemask_epi8(_mm_packs_epi16(ascii, _mm_setzero_si128()));
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
    __m128i first = _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, lead));
    __m128i tail = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    first = _mm_or_si128(_mm_andnot_si128(lf, first), _mm_and_si128(lf, ends.first));
    tail = _mm_or_si128(_mm_andnot_si128(lf, tail), _mm_and_si128(lf, ends.second));
    const __m128i bytes = _mm_or_si128(first, _mm_slli_epi16(tail, 8));
    const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i *>(kKeep.order[mask]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + o), _mm_shuffle_epi8(bytes, order));
    o += kKeep.length[mask];
    return 8;
}
#endif

qsizetype appendUtf8Lines(QByteArray &out, QStringView text, QByteArrayView lineEnd)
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
    // The wide code writes a line end of one or two bytes.
    const bool fast = cpuHasSsse3() && !lineEnd.isEmpty() && lineEnd.size() <= 2;
    EightEnds ends = {};
    if (fast) {
        ends.two = lineEnd.size() == 2;
        ends.first = _mm_set1_epi16(static_cast<unsigned char>(lineEnd[0]));
        ends.second = _mm_set1_epi16(static_cast<unsigned char>(lineEnd.back()));
    }
#endif
    while (i < n) {
        if (i >= roomUpTo) {
            roomUpTo = std::min(n, i + kStretch);
            out.resize(start + o + 3 * (roomUpTo - i) + 16);
            dst = reinterpret_cast<unsigned char *>(out.data() + start);
        }
#ifdef TARM_UTF8_SSSE3
        if (fast) {
            while (i + 8 <= roomUpTo && utf8Eight(src + i, dst, o, ends))
                i += 8;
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
                for (const char e : lineEnd)
                    dst[o++] = e;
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

qsizetype appendUtf16Lines(QByteArray &out, QStringView text, bool bigEndian, QByteArrayView lineEnd)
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
            for (const char e : lineEnd)
                unit(char16_t(e));
        } else {
            unit(c.unicode());
        }
    }
    out.truncate(start + o);
    return n;
}

} // namespace

QString lineEndName(LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::Lf: return QStringLiteral("LF");
    case LineEnd::Cr: return QStringLiteral("CR");
    case LineEnd::CrLf: break;
    }
    return QStringLiteral("CR LF");
}

QByteArrayView lineEndBytes(LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::Lf: return "\n";
    case LineEnd::Cr: return "\r";
    case LineEnd::CrLf: break;
    }
    return "\r\n";
}

Format formatOf(Encoding encoding)
{
    const Kind kind = info(encoding).kind;
    return {encoding, kind == Kind::Utf16 || kind == Kind::Utf32};
}

QByteArray byteOrderMark(Format format)
{
    if (!format.byteOrderMark)
        return {};
    switch (format.encoding) {
    case Encoding::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case Encoding::Utf16Le: return QByteArray("\xFF\xFE", 2);
    case Encoding::Utf16Be: return QByteArray("\xFE\xFF", 2);
    case Encoding::Utf32Le: return QByteArray("\xFF\xFE\0\0", 4);
    case Encoding::Utf32Be: return QByteArray("\0\0\xFE\xFF", 4);
    default: break;
    }
    return {};
}

QString decodeLines(QByteArrayView bytes, Encoding encoding, const Stopped &stopped, parallel::Split split)
{
    switch (info(encoding).kind) {
    case Kind::Utf8: return utf8Lines(bytes, split);
    case Kind::Utf16: return utf16Lines(bytes, encoding == Encoding::Utf16Be, stopped, split);
    case Kind::Windows1251: return cp1251Lines(bytes, split);
    case Kind::SingleByte:
        return singleByteLines(bytes, split, [encoding](QByteArrayView part, char16_t *out, qsizetype room) {
            return icucodec::decodeSingleByteLines(part, encoding, out, room);
        });
    case Kind::Utf32:
    case Kind::MultiByte:
    case Kind::Stateful: break;
    }
    // Only bytes that detect() found whole come here; any others are kept
    // as Windows-1251 rather than lost.
    std::optional<QString> text = icuLines(bytes, encoding, stopped);
    if (stopped && stopped())
        return {};
    return text ? std::move(*text) : cp1251Lines(bytes, split);
}

QString decodeLines(QByteArrayView bytes, const Detected &detected, const Stopped &stopped, parallel::Split split)
{
    return decodeLines(bytes.sliced(detected.markLength), detected.format.encoding, stopped, split);
}

qsizetype appendWritableLines(QByteArray &out, QStringView text, Encoding encoding, LineEnd lineEnd)
{
    const QByteArrayView end = lineEndBytes(lineEnd);
    switch (info(encoding).kind) {
    case Kind::Utf8: return appendUtf8Lines(out, text, end);
    case Kind::Utf16: return appendUtf16Lines(out, text, encoding == Encoding::Utf16Be, end);
    case Kind::Windows1251: return cp1251::appendWritableLines(out, text, end);
    default: break;
    }
    return icucodec::appendWritableLines(out, text, encoding, end);
}

qsizetype unwritable(QStringView text, Encoding encoding)
{
    const Kind kind = info(encoding).kind;
    if (kind == Kind::Utf16)
        return 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        bool holds = true;
        if (kind == Kind::Utf8 || kind == Kind::Utf32)
            holds = pair || !QChar::isSurrogate(c);
        else if (kind == Kind::Windows1251)
            holds = !pair && cp1251::encodable(c);
        else if (c >= 0x80 && !cp1251::endsLine(c))
            holds = icucodec::encodable(pair ? QChar::surrogateToUcs4(c, text[i + 1].unicode()) : c, encoding);
        count += !holds;
        i += pair;
    }
    return count;
}

} // namespace textcodec
