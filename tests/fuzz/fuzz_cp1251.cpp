// The Windows-1251 codec: bytes decode to one character each and encode
// back to the very same bytes; text encodes to its code page bytes, with an
// HTML reference for each character the code page lacks; line splitting
// turns CR LF, LF and CR alike into one break.
//
// Input: the bytes to decode; the same bytes read as UTF-16 units are the
// text to encode, as it stands and as lines.

#include "fuzzsupport.h"

#include "platform/cp1251.h"

#include <QStringDecoder>

namespace {

using fuzz::show;

QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

// The table against the code page as the system's converter knows it, and
// against itself: 256 characters, each with its own byte.
void checkTableOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = cp1251::decode(all);
    FUZZ_CHECK(text.size() == 256, QString::number(text.size()));

    int encodable = 0;
    for (int u = 0; u < 0x10000; ++u) {
        if (!cp1251::encodable(char16_t(u)))
            continue;
        ++encodable;
        const QByteArray one = cp1251::encode(QString(QChar(char16_t(u))));
        FUZZ_CHECK(one.size() == 1 && text[std::uint8_t(one[0])] == QChar(char16_t(u)),
                   QStringLiteral("U+%1 -> %2").arg(u, 4, 16, QLatin1Char('0')).arg(hexBytes(one)));
    }
    FUZZ_CHECK(encodable == 256, QString::number(encodable));

    QStringDecoder system("windows-1251");
    if (!system.isValid())
        return;   // a Qt without ICU: the round trips above still hold
    const QString expected = system.decode(all);
    FUZZ_CHECK(expected.size() == 256, QString::number(expected.size()));
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;   // unassigned in the code page: carried as U+0098
        FUZZ_CHECK(text[b] == expected[b],
                   QStringLiteral("byte %1: %2, the system says %3")
                       .arg(b, 2, 16).arg(show(text.mid(b, 1)), show(expected.mid(b, 1))));
    }
}

// What the encoded text must read as: itself, with "&#N;" for each
// character (or surrogate pair) the code page has no byte for.
QString withReferences(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (cp1251::encodable(c.unicode())) {
            out += c;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += QStringLiteral("&#%1;").arg(uint(QChar::surrogateToUcs4(c, text[i + 1])));
            ++i;
        } else {
            out += QStringLiteral("&#%1;").arg(uint(c.unicode()));
        }
    }
    return out;
}

// Every line break as one '\n', and the one that ends the last line gone.
QByteArray linesOf(QByteArrayView bytes)
{
    QByteArray b = bytes.toByteArray();
    b.replace("\r\n", "\n");
    b.replace('\r', '\n');
    if (b.endsWith('\n'))
        b.chop(1);
    return b;
}

void checkBytes(QByteArrayView bytes)
{
    const QString text = cp1251::decode(bytes);
    FUZZ_CHECK(text.size() == bytes.size(), hexBytes(bytes));
    for (const QChar c : text)
        FUZZ_CHECK(cp1251::encodable(c.unicode()), show(QString(c)));
    const QByteArray back = cp1251::encode(text);
    FUZZ_CHECK(back == bytes, hexBytes(bytes) + QStringLiteral(" came back as ") + hexBytes(back));

    const QString lines = cp1251::decodeLines(bytes);
    FUZZ_CHECK(!lines.contains(u'\r'), show(lines));
    FUZZ_CHECK(lines == cp1251::decode(linesOf(bytes)), hexBytes(bytes) + u' ' + show(lines));
}

void checkText(const QString &text)
{
    const QByteArray bytes = cp1251::encode(text);
    const QString expected = withReferences(text);
    FUZZ_CHECK(cp1251::decode(bytes) == expected,
               show(text) + QStringLiteral(" encoded as ") + hexBytes(bytes));

    // Appending keeps what the buffer held, whatever its size.
    QByteArray appended("prefix\xC0");
    cp1251::appendEncoded(appended, text);
    FUZZ_CHECK(appended == "prefix\xC0" + bytes, show(text));
    cp1251::appendEncoded(appended, text);
    FUZZ_CHECK(appended == "prefix\xC0" + bytes + bytes, show(text));

    // Lines: each LF, paragraph and line separator is CR LF, the rest as
    // above, one line at a time.
    QByteArray lines("prefix");
    cp1251::appendEncodedLines(lines, text);
    QByteArray expectedLines("prefix");
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (end || text[i] == u'\n' || text[i] == QChar::ParagraphSeparator || text[i] == QChar::LineSeparator) {
            expectedLines += cp1251::encode(QStringView(text).sliced(from, i - from));
            if (!end)
                expectedLines += "\r\n";
            from = i + 1;
        }
    }
    FUZZ_CHECK(lines == expectedLines, show(text) + QStringLiteral(" as lines: ") + hexBytes(lines));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    checkTableOnce();
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkBytes(bytes);
    checkText(fuzz::utf16Units(bytes));
    return 0;
}
