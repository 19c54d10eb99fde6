/*
 * Gives each kind of page part its text colour and a ready-made format that holds it. format()
 * fills a table from colour() on its first call and only indexes it afterwards, so every kind's
 * number must lie below kKindCount.
 */
#include "colouring/palette.h"

#include <array>

namespace palette {

QColor colour(pagescanner::Kind kind)
{
    using pagescanner::Kind;
    switch (kind) {
    case Kind::Tag:
    case Kind::Selector:
        return QColor(0x80, 0x00, 0x00);   // maroon
    case Kind::AttributeName:
    case Kind::Property:
        return QColor(0xA0, 0x40, 0x00);   // rust
    case Kind::AttributeValue:
    case Kind::String:
        return QColor(0x00, 0x70, 0x00);   // green
    case Kind::Comment:
        return QColor(0x70, 0x70, 0x70);   // grey
    case Kind::Reference:
    case Kind::RegExp:
        return QColor(0xB0, 0x00, 0x7A);   // magenta
    case Kind::Doctype:
        return QColor(0x00, 0x78, 0x78);   // teal
    case Kind::Keyword:
        return QColor(0x80, 0x00, 0xC0);   // purple
    case Kind::Value:
    case Kind::Number:
        return QColor(0x00, 0x66, 0xB3);   // azure
    }
    // Reached only by a value that no case names; navy like the pane's own text, so such a part
    // looks uncoloured.
    return QColor(0x00, 0x00, 0x80);
}

const QTextCharFormat &format(pagescanner::Kind kind)
{
    static const std::array<QTextCharFormat, pagescanner::kKindCount> formats = [] {
        std::array<QTextCharFormat, pagescanner::kKindCount> out;
        for (int i = 0; i < pagescanner::kKindCount; ++i)
            out[i].setForeground(colour(pagescanner::Kind(i)));
        return out;
    }();
    return formats[int(kind)];
}

} // namespace palette
