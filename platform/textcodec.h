#pragma once
// The page file's text, with every big text split over threads here.

#include <QByteArrayView>
#include <QString>

namespace textcodec {

// The file's lines for the pane, joined by '\n' (CR LF, LF and CR each end
// a line; the break that ends the last line adds none), in Windows-1251.
QString decodeLines(QByteArrayView bytes);

} // namespace textcodec
