#include "editor/pagesnapshot.h"

#include "editor/pageplaces.h"
#include "editor/pagetext/pagetext.h"
#include "platform/filekind.h"
#include "platform/parallel.h"

#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace pagesnapshot {

QString take(const QTextDocument &document, textcodec::Format format, QString spare)
{
    // The last block's separator is the file's last line end, which a
    // file whose last line had none does not get.
    const int length = document.characterCount() - (format.finalLineEnd ? 0 : 1);
    QString text = std::move(spare);
    text.resize(length);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype at = 0;
    pagetext::forEachRun(document, 0, length, pagetext::AtJoins::Skip, [&](const pagetext::Run &run) {
        // A piece of one line end taken into the run lies apart from it
        // (see pagetext::Run): the buffer holds the line's own break there,
        // or, where a line was broken in two since, another character. Save
        // writes a line end there either way. Copied a slice at a time and
        // each slice's breaks put in while it is still in the cache.
        constexpr qsizetype kSlice = 16 * 1024;
        const char16_t *from = reinterpret_cast<const char16_t *>(run.text.data());
        auto bridge = run.bridged.begin();
        for (qsizetype done = 0; done < run.text.size(); done += kSlice) {
            const qsizetype size = std::min(kSlice, run.text.size() - done);
            std::memcpy(out + at + done, from + done, size_t(size) * sizeof(char16_t));
            for (; bridge != run.bridged.end() && bridge->at < done + size; ++bridge)
                out[at + bridge->at] = u'\n';
        }
        at += run.text.size();
    });
    // Joins leave their separators out.
    text.truncate(at);
    return text;
}

QString spareFor(qsizetype characters)
{
    // Room for the page to grow a little.
    QString spare(characters + characters / 8 + 16, Qt::Uninitialized);
    spare.fill(QChar());
    return spare;
}

namespace {

// Writes text in the encoding onto out as Save's encoder does: what the
// encoding cannot hold as the place of the file writes it. False when
// such a character lies in markup.
bool encode(QByteArray &out, QStringView text, const textcodec::Format &format, pageplaces::Place place)
{
    for (qsizetype i = 0; i < text.size();) {
        i += textcodec::appendWritableLines(out, text.sliced(i), format.encoding, format.lineEnd);
        if (i >= text.size())
            return true;
        if (place == pageplaces::Place::Markup)
            return false;
        char32_t character = text[i].unicode();
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
        pageplaces::appendEscaped(out, character, place);
        i += pair ? 2 : 1;
    }
    return true;
}

} // namespace

std::optional<QByteArray> bytes(const QString &path, QStringView text, textcodec::Format format,
                                QStringView appended, parallel::Split split)
{
    const pageplaces::Place place = pageplaces::placeOfFile(filekind::of(path));
    // An encoding whose escapes switch sets is written in one run.
    const bool stateful = textcodec::info(format.encoding).kind == textcodec::Kind::Stateful;
    const qsizetype count = stateful ? 1 : parallel::partsFor(text.size() * 2, split);
    const std::vector<qsizetype> starts = parallel::partStarts(text.size(), count, 0, [&](qsizetype at) {
        return text[at].isLowSurrogate() && text[at - 1].isHighSurrogate();
    });
    std::vector<QByteArray> parts(starts.size() - 1);
    std::atomic<bool> writable = true;
    const qsizetype perCharacter = format.encoding == textcodec::Encoding::Windows1251 ? 1 : 2;
    parallel::forEachPart(qsizetype(parts.size()), [&](qsizetype k) {
        const QStringView part = text.sliced(starts[size_t(k)], starts[size_t(k) + 1] - starts[size_t(k)]);
        QByteArray &out = parts[size_t(k)];
        out.reserve(perCharacter * part.size() + part.size() / 32 + 16);
        if (writable.load(std::memory_order_relaxed) && !encode(out, part, format, place))
            writable = false;
    });
    QByteArray tail;
    if (!writable || !encode(tail, appended, format, place))
        return std::nullopt;
    QByteArray out = textcodec::byteOrderMark(format);
    qsizetype size = out.size() + tail.size();
    for (const QByteArray &part : parts)
        size += part.size();
    out.reserve(size);
    for (const QByteArray &part : parts)
        out += part;
    out += tail;
    return out;
}

} // namespace pagesnapshot
