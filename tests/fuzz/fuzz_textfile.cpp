// Text files as the text controls see them: a file of any bytes reads as
// its lines joined by '\n', whatever breaks end them; lines written back
// (each followed by CR LF) read as the same text, and the file holds the
// original bytes with every break made CR LF.
//
// Input: the bytes of the file.

#include "fuzzsupport.h"

#include "platform/atomicfile.h"
#include "platform/cp1251.h"
#include "platform/textfile.h"

#include <QFile>

namespace {

using fuzz::show;

QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), path);
    return file.readAll();
}

// The bytes with each break, CR LF, LF or CR, made CR LF, and the last line
// ended by one.
QByteArray withCrLf(QByteArrayView bytes)
{
    QByteArray b = bytes.toByteArray();
    b.replace("\r\n", "\n");
    b.replace('\r', '\n');
    if (!b.isEmpty() && !b.endsWith('\n'))
        b += '\n';
    b.replace("\n", "\r\n");
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzz::workDir() + QStringLiteral("/page.html");
    atomicfile::write(path, bytes);
    FUZZ_CHECK(contentOf(path) == bytes, hexBytes(bytes));

    const QString text = textfile::read(path);
    FUZZ_CHECK(text == cp1251::decodeLines(bytes), hexBytes(bytes) + u' ' + show(text));
    if (text.isEmpty())
        return 0;   // no lines, or one empty line: the control cannot tell

    QByteArray saved;
    cp1251::appendEncodedLines(saved, text);
    saved += "\r\n";
    FUZZ_CHECK(saved == withCrLf(bytes), hexBytes(bytes) + QStringLiteral(" saved as ") + hexBytes(saved));
    atomicfile::write(path, saved);
    const QString again = textfile::read(path);
    FUZZ_CHECK(again == text, show(text) + QStringLiteral(" read back as ") + show(again));
    return 0;
}
