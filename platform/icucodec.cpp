#include "platform/icucodec.h"

#include "platform/cp1251.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace icucodec {

namespace {

using textcodec::Encoding;
using textcodec::Kind;

const char *converterName(Encoding encoding)
{
    return textcodec::info(encoding).converterName;
}

// A byte is a character of the encoding when ICU decodes it alone without
// an error and encodes that character back to the same byte.
struct Table {
    std::array<char16_t, 256> charOf{};
    std::array<bool, 256> defined{};
    std::vector<qint16> byteOf = std::vector<qint16>(65536, -1);
    bool everyByte = true;   // KOI8-R, IBM866 and most others

    explicit Table(Encoding encoding)
    {
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            QStringDecoder decoder(converterName(encoding));
            const QString text = decoder(one);
            QStringEncoder encoder(converterName(encoding));
            const QByteArray back = text.size() == 1 ? QByteArray(encoder(text)) : QByteArray();
            defined[size_t(b)] = !decoder.hasError() && !encoder.hasError() && back == one;
            charOf[size_t(b)] = defined[size_t(b)] ? text[0].unicode() : u'\uFFFD';
            if (defined[size_t(b)])
                byteOf[text[0].unicode()] = qint16(b);
            everyByte = everyByte && defined[size_t(b)];
        }
    }
};

const Table &table(Encoding encoding)
{
    static std::array<std::once_flag, textcodec::kEncodingCount> once;
    static std::array<std::unique_ptr<Table>, textcodec::kEncodingCount> tables;
    const size_t i = size_t(encoding);
    std::call_once(once[i], [&] { tables[i] = std::make_unique<Table>(encoding); });
    return *tables[i];
}

// Back in the ASCII set: an escape the encoder writes before an ASCII
// letter, the letter left off.
void finishStateful(QStringEncoder &encoder, QByteArray &out)
{
    QByteArray tail = encoder(u"A");
    if (tail.endsWith('A'))
        tail.chop(1);
    out += tail;
}

QByteArray encodeWhole(QStringView text, Encoding encoding, bool *error)
{
    QStringEncoder encoder(converterName(encoding), QStringConverter::Flag::Stateless);
    QByteArray out = encoder(text);
    if (textcodec::info(encoding).kind == Kind::Stateful)
        finishStateful(encoder, out);
    *error = encoder.hasError();
    return out;
}

// Characters not in the Basic Multilingual Plane are asked about each time.
struct Encodable {
    std::mutex lock;
    QHash<char32_t, bool> known;
};

qsizetype appendSingleByte(QByteArray &out, QStringView text, const Table &t, QByteArrayView lineEnd)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() + text.size() / 16 + 16);
    char *dst = out.data() + start;
    qsizetype o = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const qint16 b = t.byteOf[c];
        if (cp1251::endsLine(c)) {
            if (o + lineEnd.size() + (text.size() - i) > out.size() - start) {
                out.resize(start + o + lineEnd.size() + (text.size() - i) * 9 / 8 + 16);
                dst = out.data() + start;
            }
            for (const char e : lineEnd)
                dst[o++] = e;
        } else if (b >= 0) {
            dst[o++] = char(b);
        } else {
            break;
        }
    }
    out.truncate(start + o);
    return i;
}

} // namespace

bool encodable(char32_t character, Encoding encoding)
{
    const Kind kind = textcodec::info(encoding).kind;
    if (kind == Kind::SingleByte)
        return character < 0x10000 && table(encoding).byteOf[character] >= 0;
    static std::array<Encodable, textcodec::kEncodingCount> caches;
    Encodable &cache = caches[size_t(encoding)];
    {
        std::lock_guard hold(cache.lock);
        const auto it = cache.known.constFind(character);
        if (it != cache.known.constEnd())
            return *it;
    }
    const QString text = QString::fromUcs4(&character, 1);
    bool error = false;
    const QByteArray bytes = encodeWhole(text, encoding, &error);
    // A character the encoder replaces without saying so comes back as
    // another one.
    QStringDecoder decoder(converterName(encoding), QStringConverter::Flag::Stateless);
    const bool holds = !error && QString(decoder(bytes)) == text && !decoder.hasError();
    std::lock_guard hold(cache.lock);
    cache.known.insert(character, holds);
    return holds;
}

bool allDefined(QByteArrayView bytes, Encoding encoding)
{
    const Table &t = table(encoding);
    if (t.everyByte)
        return true;
    for (const char b : bytes)
        if (!t.defined[quint8(b)])
            return false;
    return true;
}

qsizetype decodeSingleByteLines(QByteArrayView bytes, Encoding encoding, char16_t *out, qsizetype room)
{
    const Table &t = table(encoding);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n && o < room; ++i) {
        // A CR LF pair is one line end, as a CR alone is.
        const unsigned char b = in[i];
        out[o++] = b == '\r' ? u'\n' : t.charOf[b];
        i += b == '\r' && i + 1 < n && in[i + 1] == '\n';
    }
    return o;
}

bool readsBack(QByteArrayView bytes, Encoding encoding, const std::function<void(QStringView)> &take,
               const std::function<bool()> &stopped)
{
    // A U+FEFF at the start is a character of the text: the mark, if any,
    // is not part of these bytes.
    QStringDecoder decoder(converterName(encoding), QStringConverter::Flag::ConvertInitialBom);
    QStringEncoder encoder(converterName(encoding));
    if (!decoder.isValid() || !encoder.isValid())
        return false;
    qsizetype matched = 0;
    const auto comesBack = [&](QByteArrayView back) {
        if (back.size() > bytes.size() - matched || bytes.sliced(matched, back.size()) != back)
            return false;
        matched += back.size();
        return true;
    };
    // A megabyte at a time, each converter's state (a sequence cut at the
    // piece's end, the set an escape chose) carried to the next piece: the
    // whole text and its bytes again took three times the file, and Qt's
    // decoder gives nothing, and says no error, for a gigabyte at once.
    constexpr qsizetype kPiece = 1 << 20;
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        if (stopped && stopped())
            return false;
        const QString text = decoder(bytes.sliced(at, std::min(kPiece, bytes.size() - at)));
        if (decoder.hasError())
            return false;
        const QByteArray back = encoder(text);
        if (encoder.hasError() || !comesBack(back))
            return false;
        if (take)
            take(text);
    }
    if (textcodec::info(encoding).kind == Kind::Stateful) {
        QByteArray tail;
        finishStateful(encoder, tail);
        if (!comesBack(tail))
            return false;
    }
    // Bytes left in the decoder are a character cut off at the end.
    return matched == bytes.size();
}

qsizetype appendWritableLines(QByteArray &out, QStringView text, Encoding encoding, QByteArrayView lineEnd)
{
    if (textcodec::info(encoding).kind == Kind::SingleByte)
        return appendSingleByte(out, text, table(encoding), lineEnd);
    // The line ends in the file's style first, each as one character or
    // two: the positions of the text then map back by counting them.
    QString lines;
    lines.reserve(text.size() + text.size() / 16);
    const QString end = QString::fromLatin1(lineEnd);
    for (const QChar c : text) {
        if (cp1251::endsLine(c.unicode()))
            lines += end;
        else
            lines += c;
    }
    bool error = false;
    const QByteArray whole = encodeWhole(lines, encoding, &error);
    if (!error) {
        out += whole;
        return text.size();
    }
    qsizetype taken = 0;
    qsizetype length = 0;
    while (taken < text.size()) {
        const QChar c = text[taken];
        const bool pair = c.isHighSurrogate() && taken + 1 < text.size() && text[taken + 1].isLowSurrogate();
        if (cp1251::endsLine(c.unicode())) {
            ++taken;
            length += end.size();
            continue;
        }
        const char32_t character = pair ? QChar::surrogateToUcs4(c, text[taken + 1]) : c.unicode();
        if (!encodable(character, encoding) || (c.isSurrogate() && !pair))
            break;
        taken += pair ? 2 : 1;
        length += pair ? 2 : 1;
    }
    out += encodeWhole(QStringView(lines).first(length), encoding, &error);
    return taken;
}

} // namespace icucodec
