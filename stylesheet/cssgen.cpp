#include "stylesheet/cssgen.h"

#include "editor/pageplaces.h"
#include "platform/cp1251.h"

namespace cssgen {

QByteArray styleSheet(const Blocks &blocks)
{
    static const char *const prefixes[blockCount] = {
        "BODY { font-family:", "A { font-family:", "A:visited { font-family:",
        "A:active { font-family:", "A:hover { font-family:"};
    const QString crlf = QStringLiteral("\r\n");

    QString text;
    for (int i = 0; i < blockCount; ++i) {
        const Block &b = blocks[i];
        text += QLatin1String(prefixes[i]) + b.family + QLatin1String("; font-size:") + b.size
                + b.sizeUnit + crlf;
        text += QLatin1String("font-style:") + b.style + QLatin1String("; line-height:")
                + b.lineHeight + b.lineHeightUnit + QLatin1String("color:") + b.colour
                + QLatin1String(";") + crlf;
        // No semicolon before the brace: the value is followed by it at once.
        text += QLatin1String("text-decoration:") + b.decoration + QLatin1String("}") + crlf;
    }
    // A character Windows-1251 has no byte for is written as a style
    // sheet writes it, a CSS escape ("\\002713"): an HTML reference means
    // nothing in a .css file.
    QByteArray out;
    for (qsizetype i = 0;;) {
        i += cp1251::appendWritableLines(out, QStringView(text).sliced(i), "\n");
        if (i >= text.size())
            return out;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        pageplaces::appendEscaped(out, pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode(),
                                  pageplaces::Place::Style);
        i += pair ? 2 : 1;
    }
}

} // namespace cssgen
