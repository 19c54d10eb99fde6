#include "app/pagefile.h"

#include "platform/atomicfile.h"
#include "platform/cp1251.h"
#include "platform/textfile.h"

#include <QTextDocument>

namespace pagefile {

QByteArray encode(const QTextDocument &document)
{
    // One pass over the raw text: unlike the plain-text export it keeps
    // no-break spaces. Blocks come separated by paragraph separators; a line
    // separator typed with Shift+Enter ends a line in the file as well.
    const QString raw = document.toRawText();
    QByteArray out;
    out.reserve(raw.size() + 2 * document.blockCount());
    const char16_t *text = reinterpret_cast<const char16_t *>(raw.utf16());
    const qsizetype n = raw.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QChar::ParagraphSeparator || text[i] == QChar::LineSeparator) {
            cp1251::appendEncoded(out, QStringView(text + from, i - from));
            out += "\r\n";
            from = i + 1;
        }
    }
    cp1251::appendEncoded(out, QStringView(text + from, n - from));
    out += "\r\n";
    return out;
}

void write(const QString &path, const QTextDocument &document)
{
    atomicfile::write(path, encode(document));
}

QString read(const QString &path)
{
    return textfile::read(path);
}

} // namespace pagefile
