// Telling a file's encoding and reading its lines: whatever the bytes, an
// unchanged save writes the bytes that were read, or the file is read in
// Windows-1251 (where every byte has a character) and says why. The
// model knows nothing of codecs: the bytes saved are the bytes read, with
// each line end in the style of the file's first, as code units of the
// encoding's size (CR and LF are never part of another character in any
// encoding Open reads). The lines read in parts are those read in one.
//
// Input: the bytes of the file, looked at as a page and as a style sheet.

#include "fuzzsupport.h"

#include "platform/parallel.h"
#include "platform/textcodec.h"

namespace {

using fuzz::show;
using textcodec::Encoding;
using textcodec::Kind;
using textcodec::LineEnd;

QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 64)).toByteArray().toHex(' '));
}

qsizetype unitSize(Encoding encoding)
{
    const Kind kind = textcodec::info(encoding).kind;
    return kind == Kind::Utf16 ? 2 : kind == Kind::Utf32 ? 4 : 1;
}

bool bigEndian(Encoding encoding)
{
    return encoding == Encoding::Utf16Be || encoding == Encoding::Utf32Be;
}

char32_t unitAt(QByteArrayView body, qsizetype i, Encoding encoding)
{
    const qsizetype size = unitSize(encoding);
    char32_t unit = 0;
    for (qsizetype k = 0; k < size; ++k)
        unit = unit << 8 | quint8(body[i * size + (bigEndian(encoding) ? k : size - 1 - k)]);
    return unit;
}

QByteArray unitBytes(char32_t unit, Encoding encoding)
{
    const qsizetype size = unitSize(encoding);
    QByteArray out(size, '\0');
    for (qsizetype k = 0; k < size; ++k)
        out[bigEndian(encoding) ? size - 1 - k : k] = char(unit >> (8 * k) & 0xFF);
    return out;
}

// The bytes read, each line end (CR LF, CR or LF) made the file's style.
QByteArray expectedSave(QByteArrayView bytes, const textcodec::Detected &d)
{
    const Encoding e = d.format.encoding;
    const QByteArrayView body = bytes.sliced(d.markLength);
    QByteArray end;
    for (const char c : textcodec::lineEndBytes(d.format.lineEnd))
        end += unitBytes(char32_t(c), e);
    QByteArray out = bytes.first(d.markLength).toByteArray();
    const qsizetype size = unitSize(e);
    const qsizetype units = body.size() / size;
    for (qsizetype i = 0; i < units; ++i) {
        const char32_t u = unitAt(body, i, e);
        if (u == '\r' || u == '\n') {
            out += end;
            i += u == '\r' && i + 1 < units && unitAt(body, i + 1, e) == '\n';
        } else {
            out += body.sliced(i * size, size);
        }
    }
    return out + body.sliced(units * size).toByteArray();
}

bool startsWithMark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE")
        || bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4));
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return quint8(b) < 0x80; });
}

void check(QByteArrayView bytes, bool styleSheet)
{
    const textcodec::Detected d = textcodec::detect(bytes, styleSheet);
    const Encoding e = d.format.encoding;
    const QByteArrayView body = bytes.sliced(d.markLength);
    FUZZ_CHECK(d.reason.isEmpty() || e == Encoding::Windows1251, hexBytes(bytes));
    FUZZ_CHECK(body.size() % unitSize(e) == 0, hexBytes(bytes));
    FUZZ_CHECK(d.markLength == 0 || d.format.byteOrderMark, hexBytes(bytes));
    // What the bytes said (a mark, valid UTF-8) and was not taken is said.
    const bool spoke = startsWithMark(bytes) || (!isAscii(bytes) && bytes.isValidUtf8());
    FUZZ_CHECK(e != Encoding::Windows1251 || !spoke || !d.reason.isEmpty(),
               hexBytes(bytes) + QStringLiteral(" read in Windows-1251 without a word"));

    const QString text = textcodec::decodeLines(bytes, d);
    const parallel::Split tinyParts{3};
    const textcodec::Detected inParts = textcodec::detect(bytes, styleSheet, {}, tinyParts);
    const QString partsText = textcodec::decodeLines(bytes, inParts, {}, tinyParts);
    FUZZ_CHECK(inParts.format == d.format && inParts.declared == d.declared && inParts.reason == d.reason,
               hexBytes(bytes));
    FUZZ_CHECK(partsText == text, hexBytes(bytes) + QStringLiteral(" in parts: ") + show(partsText));

    // Saved as the page writer writes the pane's text: every line, then
    // the last line's end where the file's last line had one.
    QByteArray saved = textcodec::byteOrderMark(d.format);
    const qsizetype taken = textcodec::appendWritableLines(saved, text, e, d.format.lineEnd);
    FUZZ_CHECK(taken == text.size(), hexBytes(bytes) + QStringLiteral(" stopped at ") + QString::number(taken)
                                         + u' ' + show(text));
    if (d.format.finalLineEnd)
        textcodec::appendWritableLines(saved, u"\n", e, d.format.lineEnd);
    const QByteArray expected = expectedSave(bytes, d);
    FUZZ_CHECK(saved == expected, textcodec::displayName(e) + u' ' + hexBytes(bytes) + QStringLiteral(" saved as ")
                                      + hexBytes(saved));

    // Read again in the encoding found, the file is the same text.
    const textcodec::Detected again = textcodec::detectAs(bytes, e);
    FUZZ_CHECK(again.format == d.format && textcodec::decodeLines(bytes, again) == text, hexBytes(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(bytes, false);
    check(bytes, true);
    return 0;
}
