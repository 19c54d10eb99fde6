/*
 * Joins the blocks into one CSS text, three lines for each, and encodes it as Windows-1251.
 */
#include "stylesheet/cssgen.h"

#include "platform/cp1251.h"

namespace cssgen {

QByteArray styleSheet(const Blocks &blocks)
{
    // Indexed like blocks, so this order decides which selector each block styles.
    static const char *const prefixes[blockCount] = {
        "BODY { font-family:", "A { font-family:", "A:visited { font-family:",
        "A:active { font-family:", "A:hover { font-family:"};
    const QString crlf = QStringLiteral("\r\n");

    QString text;
    for (int i = 0; i < blockCount; ++i) {
        const Block &b = blocks[i];
        // The units bring their own semicolon, so none is added after them: size "12" with unit
        // "px;" gives "font-size:12px;".
        text += QLatin1String(prefixes[i]) + b.family + QLatin1String("; font-size:") + b.size
                + b.sizeUnit + crlf;
        text += QLatin1String("font-style:") + b.style + QLatin1String("; line-height:")
                + b.lineHeight + b.lineHeightUnit + QLatin1String("color:") + b.colour
                + QLatin1String(";") + crlf;
        // No semicolon before the brace: the value is followed by it at once.
        text += QLatin1String("text-decoration:") + b.decoration + QLatin1String("}") + crlf;
    }
    return cp1251::encode(text);
}

} // namespace cssgen
