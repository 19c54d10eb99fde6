#include "editor/pagememory.h"

#include "editor/pagetext/pagetext.h"
#include "platform/parallel.h"

#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <vector>

namespace pagememory {

namespace {

using textcodec::Encoding;

// What a block of the document costs beside its text: its entry in the
// document's block map and fragment map, and the layout data the
// document keeps for it. Measured: 135 bytes on a page of 4.5 million
// lines of 15 bytes.
constexpr qint64 kPerBlock = 150;
// The hidden view that takes the document, the loader's thread, the
// slice being filled in and the heap's own rounding: a few megabytes
// whatever the page, and a share of the page for what varies from run to
// run (the heap's arenas): the estimate of a one-line page was within
// 0.3% of its peak without it.
constexpr qint64 kFixed = 32 << 20;
constexpr qint64 kHeadroomPercent = 4;

struct Counts {
    qsizetype units = 0;     // UTF-16 units the bytes decode to, CR LF as two
    qsizetype lineEnds = 0;
    qsizetype pairs = 0;     // CR LF
};

Counts &operator+=(Counts &a, const Counts &b)
{
    a.units += b.units;
    a.lineEnds += b.lineEnds;
    a.pairs += b.pairs;
    return a;
}

textcodec::Kind kindOf(Encoding encoding)
{
    return textcodec::info(encoding).kind;
}

// How many units ICU decodes the bytes to: a megabyte at a time into a
// buffer used over again, the decoder's state carried across, so what it
// costs in memory is the buffer, whatever the page. No rule of lead bytes
// tells it: a GB18030 character of four bytes, or a Big5-HKSCS one of two,
// may take a surrogate pair.
qsizetype decodedUnits(const unsigned char *in, qsizetype n, Encoding encoding, const textcodec::Stopped &stopped)
{
    constexpr qsizetype kChunk = 1 << 20;
    QStringDecoder decoder(textcodec::info(encoding).converterName, QStringConverter::Flag::ConvertInitialBom);
    std::vector<QChar> buffer(size_t(decoder.requiredSpace(std::min(n, kChunk))) + 16);
    qsizetype units = 0;
    for (qsizetype at = 0; at < n && !(stopped && stopped()); at += kChunk) {
        const QByteArrayView chunk(reinterpret_cast<const char *>(in + at), std::min(kChunk, n - at));
        units += decoder.appendToBuffer(buffer.data(), chunk) - buffer.data();
    }
    return units;
}

// One unit of the text: a byte, or two of UTF-16 in the byte order.
template <class Unit>
Counts countLines(const unsigned char *in, qsizetype n, Unit unit, int width)
{
    Counts c;
    char16_t previous = 0;
    for (qsizetype i = 0; i + width <= n; i += width) {
        const char16_t u = unit(in + i);
        if (u == u'\n') {
            ++c.lineEnds;
            c.pairs += previous == u'\r';
        } else if (u == u'\r') {
            ++c.lineEnds;
        }
        previous = u;
    }
    // A CR LF counts once.
    c.lineEnds -= c.pairs;
    return c;
}

Counts countPart(const unsigned char *in, qsizetype n, Encoding encoding, const textcodec::Stopped &stopped)
{
    switch (encoding) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool big = encoding == Encoding::Utf16Be;
        Counts c = countLines(in, n, [big](const unsigned char *p) {
            return char16_t(big ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
        }, 2);
        c.units = n / 2;
        return c;
    }
    case Encoding::Utf8: {
        Counts c = countLines(in, n, [](const unsigned char *p) { return char16_t(*p); }, 1);
        // A lead or ASCII byte starts a character; one of four bytes makes
        // a surrogate pair.
        for (qsizetype i = 0; i < n; ++i)
            c.units += ((in[i] & 0xC0) != 0x80) + (in[i] >= 0xF0);
        return c;
    }
    case Encoding::Utf32Le:
    case Encoding::Utf32Be: {
        const bool big = encoding == Encoding::Utf32Be;
        const auto value = [big](const unsigned char *p) {
            return big ? char32_t(p[0]) << 24 | char32_t(p[1]) << 16 | char32_t(p[2]) << 8 | p[3]
                       : char32_t(p[3]) << 24 | char32_t(p[2]) << 16 | char32_t(p[1]) << 8 | p[0];
        };
        Counts c = countLines(in, n, [&](const unsigned char *p) {
            const char32_t v = value(p);
            return v <= 0xFFFF ? char16_t(v) : char16_t(0);
        }, 4);
        // A character beyond the first plane takes a surrogate pair.
        for (qsizetype i = 0; i + 4 <= n; i += 4)
            c.units += 1 + (value(in + i) > 0xFFFF);
        return c;
    }
    default: break;
    }
    // Their line ends are ASCII bytes: a multi-byte character's trail byte
    // is never a CR or LF, nor one of ISO-2022-JP's two-byte sets.
    Counts c = countLines(in, n, [](const unsigned char *p) { return char16_t(*p); }, 1);
    c.units = kindOf(encoding) == textcodec::Kind::MultiByte || kindOf(encoding) == textcodec::Kind::Stateful
                  ? decodedUnits(in, n, encoding, stopped)
                  : n;
    return c;
}

} // namespace

Shape shapeOf(QByteArrayView bytes, const textcodec::Detected &detected, const textcodec::Stopped &stopped)
{
    const QByteArrayView text = bytes.sliced(std::min(bytes.size(), detected.markLength));
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    const Encoding encoding = detected.format.encoding;
    const int width = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be   ? 2
                      : encoding == Encoding::Utf32Le || encoding == Encoding::Utf32Be ? 4
                                                                                       : 1;
    const textcodec::Kind kind = kindOf(encoding);
    // Parts start on a unit, and never between the CR and LF of a pair
    // (the unit before a start is looked at whole, whatever its byte order).
    // A multi-byte character's bytes are all 0x30 and above: a part starts
    // after a byte below, which is a character of its own. ISO-2022-JP's
    // escapes switch sets for what follows, so it is counted in one part.
    const qsizetype partCount = kind == textcodec::Kind::Stateful ? 1 : parallel::partsFor(n);
    const std::vector<qsizetype> starts = parallel::partStarts(n, partCount, 0, [&](qsizetype at) {
        if (at % width != 0 || (kind == textcodec::Kind::MultiByte && in[at - 1] >= 0x30))
            return true;
        for (int i = 1; i <= width && at >= i; ++i) {
            if (in[at - i] == '\r')
                return true;
        }
        return false;
    });
    const qsizetype parts = qsizetype(starts.size()) - 1;
    std::vector<Counts> counts(size_t(std::max<qsizetype>(parts, 0)));
    parallel::forEachPart(parts, [&](qsizetype k) {
        counts[size_t(k)] = countPart(in + starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)],
                                      detected.format.encoding, stopped);
    });
    Counts all;
    for (const Counts &c : counts)
        all += c;
    return {detected.format.encoding, bytes.size(), all.units - all.pairs, all.lineEnds};
}

qint64 peakBytes(const Shape &shape)
{
    const qint64 text = 2 * qint64(shape.characters);
    // While decoding: the bytes and the text, and for UTF-8 the parts
    // decoded before they are put in place. The others decode in place or
    // a piece at a time (see icucodec.h).
    qint64 decoding = qint64(shape.bytes) + text;
    if (kindOf(shape.encoding) == textcodec::Kind::Utf8)
        decoding += text;
    // While filling: the text, the document's buffer of it and its blocks,
    // a block for each line and each piece of a long line.
    const qint64 blocks = qint64(shape.lineEnds) + shape.characters / pagetext::kShortestPiece + 1;
    const qint64 filling = 2 * text + kPerBlock * blocks;
    return kFixed + std::max(decoding, filling) * (100 + kHeadroomPercent) / 100;
}

bool fitsDocument(const Shape &shape)
{
    // A position for every character and every join, and the document's
    // own last one.
    const qint64 positions = qint64(shape.characters) + shape.characters / pagetext::kShortestPiece + 2;
    return positions < INT_MAX;
}

} // namespace pagememory
