#include "platform/cp1251.h"

#include <array>
#include <cstdint>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define TARM_CP1251_SSE2 1
#endif

namespace {

// Unicode of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kUpper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

struct Reverse {
    // Byte for each UTF-16 unit, or -1 where the code page has none.
    std::array<std::int16_t, 65536> byteOf;
    Reverse() {
        byteOf.fill(-1);
        for (int b = 0; b < 0x80; ++b)
            byteOf[b] = std::int16_t(b);
        for (int i = 0; i < 128; ++i)
            byteOf[kUpper[i]] = std::int16_t(0x80 + i);
    }
};

const Reverse &reverse()
{
    static const Reverse r;
    return r;
}

// Unicode of every byte: one lookup, no branch on the high bit (mixed
// Cyrillic and ASCII text would mispredict it at every other byte).
struct Forward {
    std::array<char16_t, 256> of;
    constexpr Forward() : of()
    {
        for (int b = 0; b < 0x80; ++b)
            of[b] = char16_t(b);
        for (int i = 0; i < 128; ++i)
            of[0x80 + i] = kUpper[i];
    }
};
constexpr Forward kForward;

inline char16_t decodeByte(unsigned char b)
{
    return kForward.of[b];
}

#ifdef TARM_CP1251_SSE2
// Sixteen bytes at once. ASCII and the Cyrillic letters 0xC0..0xFF (which
// map in one run onto U+0410..U+044F) are widened together; the few other
// bytes (0x80..0xBF: quotes, dashes, Ё, no-break space) are looked up one by
// one afterwards. Returns how many leading bytes are decoded: all 16, or
// with crStops those before the first CR (a line end changes the output's
// length, so the caller takes it from there).
inline int decodeChunk(const unsigned char *in, char16_t *out, bool crStops)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    int good = 16;
    if (crStops) {
        if (const unsigned cr = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))))
            good = __builtin_ctz(cr);
    }
    // x = v ^ 0x80: ASCII becomes negative, 0x80..0xBF becomes 0..63 and
    // 0xC0..0xFF becomes 64..127, as signed bytes.
    const __m128i x = _mm_xor_si128(v, _mm_set1_epi8(char(0x80)));
    const __m128i letters = _mm_cmpgt_epi8(x, _mm_set1_epi8(0x3F));
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_set1_epi16(0x0350);
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(v, zero),
                                     _mm_and_si128(_mm_unpacklo_epi8(letters, letters), shift));
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(v, zero),
                                     _mm_and_si128(_mm_unpackhi_epi8(letters, letters), shift));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), hi);
    const __m128i other = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(-1)),
                                        _mm_cmplt_epi8(x, _mm_set1_epi8(0x40)));
    for (unsigned mask = unsigned(_mm_movemask_epi8(other)); mask; mask &= mask - 1) {
        const int k = __builtin_ctz(mask);
        out[k] = kUpper[in[k] - 0x80];
    }
    return good;
}

// Eight characters at once: ASCII and U+0410..U+044F computed together, any
// other character looked up; false when one has no byte in the code page.
inline bool encodeChunk(const char16_t *in, char *out, const std::int16_t *table)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(short(0xFF80))), zero);
    const __m128i letters = _mm_cmpeq_epi16(
        _mm_and_si128(_mm_sub_epi16(c, _mm_set1_epi16(0x0410)), _mm_set1_epi16(short(0xFFC0))), zero);
    const __m128i bytes = _mm_sub_epi16(c, _mm_and_si128(letters, _mm_set1_epi16(0x0350)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(bytes, bytes));
    // Two mask bits per character.
    unsigned mask = ~unsigned(_mm_movemask_epi8(_mm_or_si128(ascii, letters))) & 0xAAAAu;
    for (; mask; mask &= mask - 1) {
        const int k = __builtin_ctz(mask) / 2;
        const std::int16_t b = table[in[k]];
        if (b < 0)
            return false;
        out[k] = char(b);
    }
    return true;
}
#endif

void appendReference(QByteArray &out, char32_t codePoint)
{
    out += "&#";
    out += QByteArray::number(quint32(codePoint));
    out += ';';
}

} // namespace

namespace cp1251 {

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#ifdef TARM_CP1251_SSE2
    for (; i + 16 <= n; i += 16) {
        decodeChunk(in + i, out + i, false);
    }
#endif
    for (; i < n; ++i)
        out[i] = decodeByte(in[i]);
    return text;
}

QString decodeLines(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
#ifdef TARM_CP1251_SSE2
        if (i + 16 <= n) {
            // The output never runs ahead of the input, so the chunk's
            // sixteen characters fit wherever it stops.
            const int good = decodeChunk(in + i, out + o, true);
            o += good;
            if (good == 16) {
                i += 15;
                continue;
            }
            i += good;   // at the CR, which the code below takes
        }
#endif
        const unsigned char b = in[i];
        if (b == '\r') {
            out[o++] = u'\n';
            if (i + 1 < n && in[i + 1] == '\n')
                ++i;
        } else {
            out[o++] = decodeByte(b);
        }
    }
    if (o > 0 && out[o - 1] == u'\n')
        --o;
    text.truncate(o);
    return text;
}

bool encodable(char16_t c)
{
    return reverse().byteOf[c] >= 0;
}

void appendEncoded(QByteArray &out, QStringView text)
{
    const auto &table = reverse().byteOf;
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *dst = out.data() + start;
    qsizetype o = 0;
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
#ifdef TARM_CP1251_SSE2
        if (i + 8 <= n && encodeChunk(src + i, dst + o, table.data())) {
            o += 8;
            i += 7;
            continue;
        }
#endif
        const std::int16_t b = table[src[i]];
        if (b >= 0) {
            dst[o++] = char(b);
            continue;
        }
        // A character the code page lacks: fall back to a reference.
        char32_t cp = src[i];
        if (QChar::isHighSurrogate(cp) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            cp = QChar::surrogateToUcs4(src[i], src[i + 1]);
            ++i;
        }
        out.truncate(start + o);
        appendReference(out, cp);
        // Room for the rest, written in place again.
        o = out.size() - start;
        out.resize(start + o + (n - i - 1));
        dst = out.data() + start;
    }
    out.truncate(start + o);
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    appendEncoded(out, text);
    return out;
}

} // namespace cp1251
