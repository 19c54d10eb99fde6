// Telling a file's encoding and reading its lines: whatever the bytes, the
// encoding Open picks reads them without a loss (its own decoder says what
// Qt's says), in parts as in one, and writing the lines back in it gives
// the file's bytes with every break made CR LF.
//
// Input: the bytes of the file, looked at as a page and as a style sheet.

#include "fuzzsupport.h"

#include "platform/cp1251.h"
#include "platform/parallel.h"
#include "platform/textcodec.h"

#include <QStringDecoder>

namespace {

using fuzz::show;
using textcodec::Encoding;

QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 64)).toByteArray().toHex(' '));
}

QString linesOf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

bool isUtf16(Encoding e)
{
    return e == Encoding::Utf16Le || e == Encoding::Utf16Be;
}

// What Qt and the code page table make of the bytes, line by line.
QString expectedText(QByteArrayView body, Encoding encoding)
{
    if (encoding == Encoding::Utf8) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return linesOf(utf8(body));
    }
    if (isUtf16(encoding)) {
        QString units;
        for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
            const auto a = static_cast<unsigned char>(body[i]), b = static_cast<unsigned char>(body[i + 1]);
            units += QChar(char16_t(encoding == Encoding::Utf16Be ? a << 8 | b : b << 8 | a));
        }
        return linesOf(units);
    }
    return cp1251::decodeLines(body);
}

// The text as the file must hold it: every line followed by CR LF. The
// pane shows a line separator or a paragraph separator as a line end, so
// it is one in the file too.
QByteArray expectedFile(const QString &text, textcodec::Format format)
{
    QString lines = text + u'\n';
    lines.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    QByteArray out = textcodec::byteOrderMark(format);
    for (const QChar c : lines) {
        const QString one = c == u'\n' ? QStringLiteral("\r\n") : QString(c);
        for (const QChar u : one) {
            if (format.encoding == Encoding::Windows1251)
                out += cp1251::encode(QString(u));
            else if (isUtf16(format.encoding)) {
                const char low = char(u.unicode() & 0xFF), high = char(u.unicode() >> 8);
                out += format.encoding == Encoding::Utf16Le ? low : high;
                out += format.encoding == Encoding::Utf16Le ? high : low;
            }
        }
    }
    if (format.encoding == Encoding::Utf8)
        out += QString(lines).replace(u'\n', QStringLiteral("\r\n")).toUtf8();
    return out;
}

void check(QByteArrayView bytes, bool styleSheet)
{
    const textcodec::Detected d = textcodec::detect(bytes, styleSheet);
    const QByteArrayView body = bytes.sliced(d.markLength);
    const Encoding e = d.format.encoding;
    FUZZ_CHECK(e != Encoding::Utf8 || body.isValidUtf8(), hexBytes(bytes));
    FUZZ_CHECK(!isUtf16(e) || body.size() % 2 == 0, hexBytes(bytes));
    // The model below knows Windows-1251, UTF-8 and UTF-16 with CR LF line
    // ends; the other encodings a declaration or the guess may choose, and
    // other line ends, are checked by the tests of detection and of saving.
    if (e != Encoding::Windows1251 && e != Encoding::Utf8 && !isUtf16(e))
        return;
    if (d.format.lineEnd != textcodec::LineEnd::CrLf || !d.format.finalLineEnd)
        return;

    const QString text = textcodec::decodeLines(bytes, d);
    FUZZ_CHECK(text == expectedText(body, e), hexBytes(bytes) + u' ' + show(text));

    parallel::setBytesPerPartForTests(3);
    const textcodec::Detected inParts = textcodec::detect(bytes, styleSheet);
    const QString partsText = textcodec::decodeLines(bytes, inParts);
    parallel::setBytesPerPartForTests(0);
    FUZZ_CHECK(inParts.format == d.format && inParts.declared == d.declared, hexBytes(bytes));
    FUZZ_CHECK(partsText == text, hexBytes(bytes) + QStringLiteral(" in parts: ") + show(partsText));

    if (text.isEmpty())
        return;   // no lines, or one empty line: the pane cannot tell
    QByteArray saved = textcodec::byteOrderMark(d.format);
    const qsizetype taken = textcodec::appendWritableLines(saved, text, e);
    FUZZ_CHECK(taken == text.size() || (e == Encoding::Utf8 && text[taken].isSurrogate()), show(text));
    if (taken < text.size())
        return;
    textcodec::appendWritableLines(saved, u"\n", e);
    const QByteArray expected = expectedFile(text, d.format);
    FUZZ_CHECK(saved == expected, hexBytes(bytes) + QStringLiteral(" saved as ") + hexBytes(saved));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(bytes, false);
    check(bytes, true);
    return 0;
}
