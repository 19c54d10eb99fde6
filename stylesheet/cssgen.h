#pragma once
// The style sheet file: five blocks of three lines, one block per selector
// (BODY and the four link states), every line ended by CR LF, in the
// Windows-1251 code page.

#include <QByteArray>
#include <QString>

#include <array>

namespace cssgen {

// One selector's settings as they go into its block. Every value is the
// dialog's text exactly as the user left it; the units ("px;" or ";") are
// already decided.
struct Block {
    QString family;
    QString size;
    QString sizeUnit;
    QString style;
    QString lineHeight;
    QString lineHeightUnit;
    QString colour;
    QString decoration;
};

constexpr int blockCount = 5;
using Blocks = std::array<Block, blockCount>;

// The whole file: the blocks under BODY, A, A:visited, A:active and
// A:hover, in that order.
QByteArray styleSheet(const Blocks &blocks);

} // namespace cssgen
