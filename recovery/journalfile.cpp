/*
 * Writes and reads the text header that stands before a journal's page text. header() puts out the
 * format line, six keyed fields and an empty line; parse() accepts those keys in that order and no
 * others. A field that is added, dropped or moved must therefore change in both.
 */
#include "recovery/journalfile.h"

#include <QList>

namespace journalfile {

namespace {

// The first line names the format and its version: a later version that
// changes the format writes another.
const QByteArray kFirstLine = "Tarm recovery journal 1";

} // namespace

QByteArray header(const Header &h)
{
    QByteArray out = kFirstLine + '\n';
    out += "written " + QByteArray::number(h.written.toMSecsSinceEpoch()) + '\n';
    // Percent-encoded: a file name may hold a line break.
    out += "file " + h.fileName.toUtf8().toPercentEncoding("/") + '\n';
    out += "identity " + (h.identity ? h.identity->toText() : QByteArray("-")) + '\n';
    out += "encoding " + h.encoding.toUtf8().toPercentEncoding() + '\n';
    out += "caret " + QByteArray::number(h.caret) + '\n';
    out += "text " + QByteArray::number(h.textBytes) + '\n';
    out += '\n';
    return out;
}

std::optional<Parsed> parse(QByteArrayView start)
{
    const qsizetype end = start.indexOf(QByteArrayView("\n\n"));
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = start.first(end).toByteArray().split('\n');
    // Seven is the format line plus the six keys below.
    if (lines.size() != 7 || lines[0] != kFirstLine)
        return std::nullopt;
    const char *const keys[] = {"written ", "file ", "identity ", "encoding ", "caret ", "text "};
    QByteArray values[6];
    for (int k = 0; k < 6; ++k) {
        if (!lines[k + 1].startsWith(keys[k]))
            return std::nullopt;
        values[k] = lines[k + 1].mid(qsizetype(qstrlen(keys[k])));
    }
    Parsed parsed;
    bool timeOk = false, caretOk = false, lengthOk = false;
    parsed.header.written = QDateTime::fromMSecsSinceEpoch(values[0].toLongLong(&timeOk));
    parsed.header.fileName = QString::fromUtf8(QByteArray::fromPercentEncoding(values[1]));
    // A lone "-" stands for a page without an identity; anything else that does not parse makes
    // the whole header unreadable.
    if (values[2] != "-") {
        parsed.header.identity = fileidentity::Identity::fromText(values[2]);
        if (!parsed.header.identity)
            return std::nullopt;
    }
    parsed.header.encoding = QString::fromUtf8(QByteArray::fromPercentEncoding(values[3]));
    parsed.header.caret = values[4].toInt(&caretOk);
    parsed.header.textBytes = values[5].toLongLong(&lengthOk);
    // Failed conversions yield 0, a valid value here, so the flags are needed to tell them apart.
    if (!timeOk || !caretOk || !lengthOk || parsed.header.caret < 0 || parsed.header.textBytes < 0)
        return std::nullopt;
    // Skips both line breaks: found at 120, they put the text at 122.
    parsed.textOffset = end + 2;
    return parsed;
}

} // namespace journalfile
