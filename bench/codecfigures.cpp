// The Windows-1251 codec on the 20 MB page, against copying its bytes.
// Both sides work in pieces of 1 MB, each into a buffer of its own: what
// is measured is the codec, not how fast the system hands out fresh pages
// for one 40 MB buffer (the open figure counts that, as part of Open).

#include "bench/figures.h"
#include "bench/measure.h"

#include "platform/cp1251.h"
#include "platform/parallel.h"
#include "platform/textcodec.h"

#include <cstring>
#include <vector>

namespace bench {

namespace {

constexpr qsizetype kPiece = 1 << 20;

// Where each piece's result goes, so that no work is optimised away.
volatile qsizetype g_sink;

void copyBytes(const QByteArray &from)
{
    for (qsizetype at = 0; at < from.size(); at += kPiece) {
        const qsizetype n = std::min(kPiece, from.size() - at);
        QByteArray to(n, Qt::Uninitialized);
        std::memcpy(to.data(), from.constData() + at, size_t(n));
        g_sink = g_sink + to.at(n / 2);
    }
}

void decodePieces(const QByteArray &from)
{
    for (qsizetype at = 0; at < from.size(); at += kPiece) {
        const QByteArrayView piece = QByteArrayView(from).sliced(at, std::min(kPiece, from.size() - at));
        g_sink = g_sink + textcodec::decodeLines(piece, textcodec::Encoding::Windows1251).size();
    }
}

// As the page writer encodes: parts of the usual size side by side, each
// into a buffer of its own.
void encodePieces(const QString &from)
{
    const qsizetype n = from.size();
    const std::vector<qsizetype> starts = parallel::partStarts(n, parallel::piecesFor(2 * n), 0, [&](qsizetype at) {
        return from[at].isLowSurrogate() && from[at - 1].isHighSurrogate();
    });
    std::vector<qsizetype> sizes(starts.size() - 1);
    parallel::forEachPart(qsizetype(sizes.size()), [&](qsizetype k) {
        QByteArray out;
        cp1251::appendEncodedLines(out, QStringView(from).sliced(starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)]));
        sizes[size_t(k)] = out.size();
    });
    g_sink = g_sink + sizes.back();
}

QString rates(const Medians &m, qsizetype bytes)
{
    const double mb = double(bytes) / 1e6;
    return QStringLiteral("program %1 MB/s (%2 ms), floor %3 MB/s (%4 ms)")
        .arg(mb / m.program * 1000, 0, 'f', 0)
        .arg(m.program, 0, 'f', 2)
        .arg(mb / m.floor * 1000, 0, 'f', 0)
        .arg(m.floor, 0, 'f', 2);
}

} // namespace

void codecFigures(const Workspace &ws)
{
    const Side copy{{}, [&] { copyBytes(ws.page); }};

    const Medians d = timePair(15, {{}, [&] { decodePieces(ws.page); }}, copy);
    const bool decodes = cp1251::decodeLines(ws.page) == ws.text;
    report(QStringLiteral("decode_cp1251"), d.program / d.floor, QStringLiteral("4"),
           rates(d, ws.page.size()) + (decodes ? QString() : QStringLiteral("; decoded text differs")));

    const Medians e = timePair(15, {{}, [&] { encodePieces(ws.text); }}, copy);
    // The text's line ends are single characters; the file's are CR LF.
    QByteArray back;
    cp1251::appendEncodedLines(back, ws.text);
    const bool encodes = back + "\r\n" == ws.page;
    report(QStringLiteral("encode_cp1251"), e.program / e.floor, QStringLiteral("4"),
           rates(e, ws.page.size()) + (encodes ? QString() : QStringLiteral("; encoded bytes differ")));
}

} // namespace bench
