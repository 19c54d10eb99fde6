#include "platform/textcodec.h"

#include "platform/cp1251.h"
#include "platform/parallel.h"

#include <vector>

namespace textcodec {

namespace {

void dropLastBreak(QString &text, qsizetype length)
{
    if (length > 0 && text.at(length - 1) == u'\n')
        --length;
    text.truncate(length);
}

// Each part counts its CR LF pairs first, which tells where its lines go,
// and then decodes them in place: the parts never start just after a CR,
// nor inside a character.
QString cp1251Lines(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    const qsizetype parts = parallel::partsFor(n);
    if (parts == 1)
        return cp1251::decodeLines(bytes);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::vector<qsizetype> starts = parallel::partStarts(n, parts, 0, [&](qsizetype at) { return in[at - 1] == '\r'; });
    const qsizetype count = qsizetype(starts.size()) - 1;
    const auto part = [&](qsizetype k) { return bytes.sliced(starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)]); };
    std::vector<qsizetype> pairs(static_cast<size_t>(count));
    parallel::forEachPart(count, [&](qsizetype k) { pairs[size_t(k)] = cp1251::crLfPairs(part(k)); });
    std::vector<qsizetype> at(size_t(count) + 1, 0);
    for (size_t k = 0; k < size_t(count); ++k)
        at[k + 1] = at[k] + (starts[k + 1] - starts[k]) - pairs[k];
    QString text(at.back(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    parallel::forEachPart(count, [&](qsizetype k) {
        cp1251::decodeLinesInto(part(k), out + at[size_t(k)], at[size_t(k) + 1] - at[size_t(k)]);
    });
    dropLastBreak(text, text.size());
    return text;
}

} // namespace

QString decodeLines(QByteArrayView bytes)
{
    return cp1251Lines(bytes);
}

} // namespace textcodec
