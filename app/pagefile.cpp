#include "app/pagefile.h"

#include "platform/atomicfile.h"
#include "platform/cp1251.h"
#include "platform/textfile.h"

#include <QTextBlock>
#include <QTextDocument>

namespace pagefile {

QByteArray encode(const QTextDocument &document)
{
    QByteArray out;
    out.reserve(qsizetype(document.characterCount()) + document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's own text keeps no-break spaces (plain-text export
        // would turn them into blanks). A line separator typed with
        // Shift+Enter ends a line in the file like any other break.
        const QString text = block.text();
        qsizetype from = 0;
        for (qsizetype i = text.indexOf(QChar::LineSeparator); i >= 0;
             i = text.indexOf(QChar::LineSeparator, from)) {
            cp1251::appendEncoded(out, QStringView(text).mid(from, i - from));
            out += "\r\n";
            from = i + 1;
        }
        cp1251::appendEncoded(out, QStringView(text).mid(from));
        out += "\r\n";
    }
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
