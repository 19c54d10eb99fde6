#include "platform/cp1251.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TARM_CP1251_AVX2 1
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

#ifdef TARM_CP1251_AVX2
bool cpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The low or high bytes of the Unicode of 0x80..0xBF, as four sixteen-byte
// tables (one per value of bits 4 and 5), each twice: a shuffle looks up
// within each half of a 32-byte register.
struct UpperHalves {
    alignas(32) unsigned char low[4][32];
    alignas(32) unsigned char high[4][32];
    constexpr UpperHalves() : low(), high()
    {
        for (int t = 0; t < 4; ++t) {
            for (int j = 0; j < 32; ++j) {
                const char16_t u = kUpper[t * 16 + j % 16];
                low[t][j] = static_cast<unsigned char>(u & 0xFF);
                high[t][j] = static_cast<unsigned char>(u >> 8);
            }
        }
    }
};
constexpr UpperHalves kHalves;

// One of the two halves of the Unicode of bytes 0x80..0xBF: the table for
// bits 4 and 5 of each byte, at its low four bits.
__attribute__((target("avx2"))) inline __m256i lookUp(const unsigned char (*tables)[32], __m256i nibble,
                                                      __m256i bit4, __m256i bit5)
{
    __m256i t[4];
    for (int k = 0; k < 4; ++k)
        t[k] = _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i *>(tables[k])), nibble);
    return _mm256_blendv_epi8(_mm256_blendv_epi8(t[0], t[1], bit4), _mm256_blendv_epi8(t[2], t[3], bit4), bit5);
}

// The Unicode of 32 bytes, with no branch on what they hold: characters
// 0..15 in first, 16..31 in second. ASCII stays (CR becomes LF when
// crToLf); 0xC0..0xFF are the letters U+0410..U+044F in one run; 0x80..0xBF
// are looked up by shuffles on their low four bits.
struct Wide32 {
    __m256i first;
    __m256i second;
};

__attribute__((target("avx2"))) inline Wide32 widen32(__m256i v, bool crToLf)
{
    const __m256i top = _mm256_and_si256(v, _mm256_set1_epi8(char(0xC0)));
    const __m256i letters = _mm256_cmpeq_epi8(top, _mm256_set1_epi8(char(0xC0)));
    const __m256i others = _mm256_cmpeq_epi8(top, _mm256_set1_epi8(char(0x80)));

    const __m256i nibble = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
    const __m256i bit4 = _mm256_slli_epi16(v, 3);   // bit 4 of each byte to its top
    const __m256i bit5 = _mm256_slli_epi16(v, 2);
    __m256i low = _mm256_add_epi8(v, _mm256_and_si256(letters, _mm256_set1_epi8(0x50)));
    if (crToLf)
        low = _mm256_blendv_epi8(low, _mm256_set1_epi8('\n'), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
    __m256i high = _mm256_and_si256(letters, _mm256_set1_epi8(0x04));
    low = _mm256_blendv_epi8(low, lookUp(kHalves.low, nibble, bit4, bit5), others);
    high = _mm256_blendv_epi8(high, lookUp(kHalves.high, nibble, bit4, bit5), others);

    // Interleaving works within each 128-bit half: put bytes 0..15 in the
    // lower half first.
    low = _mm256_permute4x64_epi64(low, 0xD8);
    high = _mm256_permute4x64_epi64(high, 0xD8);
    return {_mm256_unpacklo_epi8(low, high), _mm256_unpackhi_epi8(low, high)};
}

__attribute__((target("avx2"))) inline __m256i load32(const unsigned char *in)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
}

__attribute__((target("avx2"))) inline void store32(char16_t *out, Wide32 w)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), w.first);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 16), w.second);
}

// The whole input but its last 31 bytes or fewer.
__attribute__((target("avx2"))) qsizetype decodeWide(const unsigned char *in, char16_t *out, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 32 <= n; i += 32)
        store32(out + i, widen32(load32(in + i), false));
    return i;
}

// Lines, 32 bytes at a time from at (at least 1: the byte before is
// looked at) as far as 33 bytes remain and 32 characters fit in the room
// left. CR becomes LF and the LF of a CR LF is left out: a chunk with one
// such LF is written as itself up to the LF and as itself one character
// further on from there, with no branch; a chunk with several goes a byte
// at a time.
__attribute__((target("avx2,bmi"))) void decodeLinesWide(const unsigned char *in, qsizetype n, char16_t *out,
                                                         qsizetype room, qsizetype &at, qsizetype &written)
{
    qsizetype i = at;
    qsizetype o = written;
    const __m256i first = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i second = _mm256_add_epi16(first, _mm256_set1_epi16(16));
    unsigned lastCr = in[i - 1] == '\r';
    for (; i + 32 <= n && o + 32 <= room; i += 32) {
        const __m256i v = load32(in + i);
        const unsigned crs = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))));
        const unsigned lfs = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
        const unsigned drops = lfs & (crs << 1 | lastCr);
        lastCr = crs >> 31;
        if (drops & (drops - 1)) {
            // Short lines: a byte at a time.
            for (int j = 0; j < 32; ++j) {
                if (!(drops >> j & 1))
                    out[o++] = in[i + j] == '\r' ? u'\n' : decodeByte(in[i + j]);
            }
            continue;
        }
        const Wide32 here = widen32(v, true);
        // Every character one place on; the last place is written over by
        // what comes next.
        const __m256i onFirst =
            _mm256_alignr_epi8(_mm256_permute2x128_si256(here.first, here.second, 0x21), here.first, 2);
        const __m256i onSecond =
            _mm256_alignr_epi8(_mm256_permute2x128_si256(here.second, here.second, 0x81), here.second, 2);
        const __m256i p = _mm256_set1_epi16(short(__builtin_ctzll(drops | (1ull << 32)) - 1));
        store32(out + o, {_mm256_blendv_epi8(here.first, onFirst, _mm256_cmpgt_epi16(first, p)),
                          _mm256_blendv_epi8(here.second, onSecond, _mm256_cmpgt_epi16(second, p))});
        o += 32 - (drops != 0);
    }
    // A CR that ended the last chunk has its LF left out here.
    if (i < n && in[i] == '\n' && in[i - 1] == '\r')
        ++i;
    at = i;
    written = o;
}

// How many CR LF pairs the bytes hold, as far as 33 bytes remain.
__attribute__((target("avx2,popcnt"))) qsizetype countCrLfWide(const unsigned char *in, qsizetype n, qsizetype &at)
{
    qsizetype pairs = 0;
    qsizetype i = 0;
    for (; i + 33 <= n; i += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i + 1));
        const unsigned cr = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, _mm256_set1_epi8('\r'))));
        const unsigned lf = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(after, _mm256_set1_epi8('\n'))));
        pairs += __builtin_popcount(cr & lf);
    }
    at = i;
    return pairs;
}

// Which bytes 0x80..0xBF stand for the character of the same number (the
// no-break space, the guillemets and the like): bit b % 8 of byte b / 8 % 8,
// looked up by a shuffle, and nothing for the rest.
struct SameBytes {
    alignas(32) unsigned char bits[32];
    alignas(32) unsigned char bit[32];
    constexpr SameBytes() : bits(), bit()
    {
        for (int b = 0x80; b < 0xC0; ++b) {
            if (kUpper[size_t(b - 0x80)] == b) {
                bits[(b >> 3) & 7] |= static_cast<unsigned char>(1 << (b & 7));
                bits[16 + ((b >> 3) & 7)] |= static_cast<unsigned char>(1 << (b & 7));
            }
        }
        for (int j = 0; j < 32; ++j)
            bit[j] = static_cast<unsigned char>(j % 16 < 8 ? 1 << (j % 8) : 0);
    }
};
constexpr SameBytes kSame;

// 32 characters at a time as far as 32 remain and room allows. ASCII,
// U+0410..U+044F and the Latin-1 characters the code page keeps at their
// own numbers are computed together with no branch on which is which; the
// first other character is looked up and stored over its place, also
// without a branch, and any more in a loop. Each chunk moves on by 32
// characters whatever it holds, so that the next one's loads never wait
// on this one's answers; with lines, one LF in a chunk becomes lineEnd in
// the register (a two-byte end moves what follows it one place on), and
// several cut the chunk at the second. Stops before a character the code
// page has no byte for, which the caller writes.
__attribute__((target("avx2,bmi"))) void encodeWide(const char16_t *src, qsizetype n, char *dst, qsizetype room,
                                                    const std::int16_t *table, bool lines, QByteArrayView lineEnd,
                                                    qsizetype &at, qsizetype &written)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i asciiMask = _mm256_set1_epi16(short(0xFF80));
    const __m256i letterBase = _mm256_set1_epi16(0x0410);
    const __m256i letterMask = _mm256_set1_epi16(short(0xFFC0));
    const __m256i shift = _mm256_set1_epi16(0x0350);
    const __m256i high = _mm256_set1_epi8(char(0x80));
    const __m256i sameBits = _mm256_load_si256(reinterpret_cast<const __m256i *>(kSame.bits));
    const __m256i sameBit = _mm256_load_si256(reinterpret_cast<const __m256i *>(kSame.bit));
    const __m256i lanes = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                           21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const unsigned endsOn = lines ? ~0u : 0u;
    const bool twoBytes = lines && lineEnd.size() == 2;
    const __m256i endByte = _mm256_set1_epi8(lineEnd.isEmpty() ? '\n' : lineEnd[0]);
    char spare;   // where the lookup's store goes when it has nothing to write
    qsizetype i = at;
    qsizetype o = written;
    // Room for 33 bytes, and for the rest at a byte each.
    while (i + 32 <= n && o + (n - i) + 1 <= room) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i + 16));
        const __m256i lettersA = _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_sub_epi16(a, letterBase), letterMask), zero);
        const __m256i lettersB = _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_sub_epi16(b, letterBase), letterMask), zero);
        const __m256i knownA = _mm256_or_si256(lettersA, _mm256_cmpeq_epi16(_mm256_and_si256(a, asciiMask), zero));
        const __m256i knownB = _mm256_or_si256(lettersB, _mm256_cmpeq_epi16(_mm256_and_si256(b, asciiMask), zero));
        const __m256i bytesA = _mm256_sub_epi16(a, _mm256_and_si256(lettersA, shift));
        const __m256i bytesB = _mm256_sub_epi16(b, _mm256_and_si256(lettersB, shift));
        // Packing works within each 128-bit half: quadwords come out as
        // a0 b0 a1 b1 and are put back in order. A character above U+00FF
        // that is no letter packs to 0x00 or 0xFF, neither of which the
        // same-number test takes.
        __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(bytesA, bytesB), 0xD8);
        const __m256i known = _mm256_permute4x64_epi64(_mm256_packs_epi16(knownA, knownB), 0xD8);
        const __m256i row = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(bytes, 3), _mm256_set1_epi8(0x0F)),
                                            _mm256_andnot_si256(bytes, high));
        const __m256i bit = _mm256_shuffle_epi8(sameBit, _mm256_and_si256(bytes, _mm256_set1_epi8(7)));
        const __m256i same = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(sameBits, row), bit), bit);
        const unsigned ends =
            unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')))) & endsOn;
        unsigned others = ~unsigned(_mm256_movemask_epi8(_mm256_or_si256(known, same))) & ~ends;
        qsizetype lineAt = 32;   // where the line end goes, all after it one place on
        qsizetype length = 32;   // the characters this chunk takes
        if (twoBytes) {
            lineAt = qsizetype(_tzcnt_u32(ends));
            const unsigned later = ends & (ends - 1);
            if (later) {
                length = qsizetype(_tzcnt_u32(later));
                others &= (1u << length) - 1;
            }
            const __m256i place = _mm256_set1_epi8(char(lineAt));
            const __m256i moved = _mm256_alignr_epi8(bytes, _mm256_permute2x128_si256(bytes, bytes, 0x08), 15);
            dst[o + 32] = char(_mm256_extract_epi8(bytes, 31));
            bytes = _mm256_blendv_epi8(bytes, moved, _mm256_cmpgt_epi8(lanes, place));
            bytes = _mm256_blendv_epi8(bytes, endByte, _mm256_cmpeq_epi8(lanes, place));
        } else if (lines) {
            bytes = _mm256_blendv_epi8(bytes, endByte, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + o), bytes);
        // The first other character, when there is one.
        const qsizetype first = qsizetype(_tzcnt_u32(others));
        const std::int16_t byte = table[src[i + (first & 31)]];
        const qsizetype firstPlace = o + first + (first > lineAt);
        if (others && byte < 0) {
            at = i + first;
            written = firstPlace;
            return;
        }
        *(others ? dst + firstPlace : &spare) = char(byte);
        for (unsigned more = others & (others - 1); more; more &= more - 1) {
            const qsizetype k = qsizetype(_tzcnt_u32(more));
            const std::int16_t b2 = table[src[i + k]];
            const qsizetype place = o + k + (k > lineAt);
            if (b2 < 0) {
                at = i + k;
                written = place;
                return;
            }
            dst[place] = char(b2);
        }
        o += length + (lineAt < length);
        i += length;
    }
    at = i;
    written = o;
}
#endif

inline bool wide(cp1251::Code code = cp1251::Code::Wide)
{
#ifdef TARM_CP1251_AVX2
    return code == cp1251::Code::Wide && cpuHasAvx2();
#else
    return false;
#endif
}

// Encodes text onto out from its start as far as the first character the
// code page has no byte for, and returns how many characters it took; with
// lines, LF and the paragraph and line separators become CR LF. Writes in
// place with room to spare, growing it only when line ends use it up:
// there is always room for the rest of the text one byte per character.
qsizetype encodeWritable(QByteArray &out, QStringView text, bool lines, QByteArrayView lineEnd, cp1251::Code code)
{
    const auto &table = reverse().byteOf;
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    qsizetype room = n + (lines ? n / 16 : 0) + 16;
    out.resize(start + room);
    char *dst = out.data() + start;
    qsizetype o = 0;
    qsizetype i = 0;
    // The wide code writes a line end of one or two bytes.
    const bool fast = wide(code) && lineEnd.size() <= 2;
    for (; i < n; ++i) {
#ifdef TARM_CP1251_AVX2
        if (fast) {
            encodeWide(src, n, dst, room, table.data(), lines, lineEnd, i, o);
            if (i == n)
                break;
        }
#endif
        const char16_t c = src[i];
        const std::int16_t b = table[c];
        if (b >= 0 && !(lines && c == u'\n')) {
            dst[o++] = char(b);
            continue;
        }
        if (!lines || !cp1251::endsLine(c))
            break;
        const qsizetype need = o + lineEnd.size() + (n - i - 1);
        if (need > room) {
            room = need + need / 8 + 16;
            out.resize(start + room);
            dst = out.data() + start;
        }
        for (const char e : lineEnd)
            dst[o++] = e;
    }
    out.truncate(start + o);
    return i;
}

// As encodeWritable, all of the text: a character the code page lacks is
// written as an HTML numeric character reference.
void encodeWithReferences(QByteArray &out, QStringView text, bool lines, cp1251::Code code)
{
    for (qsizetype i = 0;;) {
        i += encodeWritable(out, text.sliced(i), lines, "\r\n", code);
        if (i >= text.size())
            return;
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        ++i;
        char reference[16];
        out.append(reference, std::snprintf(reference, sizeof reference, "&#%u;", unsigned(cp)));
    }
}

// The lines of in[0, n) onto out, which has room for `room` characters
// and no more: CR, CR LF and LF each become LF. Returns how many
// characters it wrote.
qsizetype decodeLinesSerial(const unsigned char *in, qsizetype n, char16_t *out, qsizetype room,
                            cp1251::Code code = cp1251::Code::Wide)
{
    qsizetype i = 0;
    qsizetype o = 0;
    auto one = [&] {
        const unsigned char b = in[i];
        if (b == '\r') {
            out[o++] = u'\n';
            if (i + 1 < n && in[i + 1] == '\n')
                ++i;
        } else {
            out[o++] = decodeByte(b);
        }
    };
#ifdef TARM_CP1251_AVX2
    if (wide(code) && n > 0) {
        // The wide code looks at the byte before each chunk.
        one();
        ++i;
        decodeLinesWide(in, n, out, room, i, o);
    }
#endif
    for (; i < n; ++i)
        one();
    return o;
}

qsizetype countCrLf(const unsigned char *in, qsizetype n)
{
    qsizetype pairs = 0;
    qsizetype i = 0;
#ifdef TARM_CP1251_AVX2
    if (wide())
        pairs = countCrLfWide(in, n, i);
#endif
    for (; i + 1 < n; ++i)
        pairs += in[i] == '\r' && in[i + 1] == '\n';
    return pairs;
}

void decodeSerial(const unsigned char *in, qsizetype n, char16_t *out, cp1251::Code code)
{
    qsizetype i = 0;
#ifdef TARM_CP1251_AVX2
    if (wide(code))
        i = decodeWide(in, out, n);
#endif
    for (; i < n; ++i)
        out[i] = decodeByte(in[i]);
}

} // namespace

namespace cp1251 {

QString decode(QByteArrayView bytes, Code code)
{
    QString text(bytes.size(), Qt::Uninitialized);
    decodeSerial(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                 reinterpret_cast<char16_t *>(text.data()), code);
    return text;
}

qsizetype crLfPairs(QByteArrayView bytes)
{
    return countCrLf(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

qsizetype decodeLinesInto(QByteArrayView bytes, char16_t *out, qsizetype room)
{
    return decodeLinesSerial(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out, room);
}

QString decodeLines(QByteArrayView bytes, Code code)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype length = decodeLinesSerial(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out,
                                         bytes.size(), code);
    if (length > 0 && out[length - 1] == u'\n')
        --length;
    text.truncate(length);
    return text;
}

bool encodable(char16_t c)
{
    return reverse().byteOf[c] >= 0;
}

void appendEncoded(QByteArray &out, QStringView text, Code code)
{
    encodeWithReferences(out, text, false, code);
}

void appendEncodedLines(QByteArray &out, QStringView text, Code code)
{
    encodeWithReferences(out, text, true, code);
}

qsizetype appendWritableLines(QByteArray &out, QStringView text, QByteArrayView lineEnd, Code code)
{
    return encodeWritable(out, text, true, lineEnd, code);
}

QByteArray encode(QStringView text, Code code)
{
    QByteArray out;
    appendEncoded(out, text, code);
    return out;
}

} // namespace cp1251
