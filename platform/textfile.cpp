/*
 * Converts between Windows-1251 file bytes and text lines, leaving the character mapping to
 * cp1251.
 */
#include "platform/textfile.h"

#include "platform/cp1251.h"
#include "platform/errors.h"

#include <QFile>

namespace textfile {

QString read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw tarm::cannotOpenFile(path);
    QByteArray bytes = file.readAll();
    // readAll() reports no failure itself: a read that breaks off just returns fewer bytes, so
    // error() has to be asked.
    if (file.error() != QFileDevice::NoError)
        throw tarm::cannotOpenFile(path);
    return cp1251::decodeLines(bytes);
}

QByteArray encodeLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        cp1251::appendEncoded(out, line);
        out += "\r\n";
    }
    return out;
}

} // namespace textfile
