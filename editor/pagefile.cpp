#include "editor/pagefile.h"

#include "editor/pagememory.h"
#include "editor/pagetext/pagetext.h"
#include "editor/pageplaces.h"
#include "platform/atomicfile.h"
#include "platform/cp1251.h"
#include "platform/filekind.h"
#include "platform/parallel.h"
#include "platform/textfile.h"

#include <QTextDocument>

// Saving reads the document's text where the document keeps it, a buffer
// of pieces in any order, in the page text's runs (pagetext::forEachRun),
// instead of copying it out first: the copy (toRawText) took several
// times as long as writing the file (save_20mb's floor).

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace pagefile {

namespace {

// A character the file's encoding cannot hold, as first written: in the
// place the whole file is (markup, for a page), to be rewritten where the
// page turns out to put it in a script or style.
struct Unwritable {
    int position;       // in the document
    qsizetype at;       // in the part's bytes
    qsizetype length;
    char32_t character;
};

// Encodes document positions [from, to) onto out. Blocks end in paragraph
// separators, the last one too, and a line separator typed with
// Shift+Enter ends a line in the file as well: each becomes CR LF, which
// gives every line of the file its CR LF; a join (see pagetext.h) is no
// line end and writes nothing. The page text's runs (see pagetext::Run)
// are encoded one at a time.
class RangeEncoder {
public:
    RangeEncoder(QByteArray &out, std::vector<Unwritable> &unwritable, const textcodec::Format &format,
                 pageplaces::Place place)
        : m_out(out), m_unwritable(unwritable), m_format(format), m_place(place),
          m_stateful(textcodec::info(format.encoding).kind == textcodec::Kind::Stateful)
    {
    }
    ~RangeEncoder()
    {
        if (!m_high.isNull())
            writeText(QStringView(&m_high, 1), m_highPosition);
        writeHeld();
    }
    RangeEncoder(const RangeEncoder &) = delete;
    RangeEncoder &operator=(const RangeEncoder &) = delete;

    // The parts never start or end inside a surrogate pair.
    void encode(const QTextDocument &document, const PageText &page, int from, int to)
    {
        pagetext::forEachRun(document, page, from, to, [this](const pagetext::Run &run) { encodeRun(run); });
    }

    // Text the file gets at a position without the document holding it.
    void encodeInserted(QStringView text, int position) { encodeText(text, position); }

private:
    // A block's separator lies apart from its text in the buffer, which
    // where a page was opened holds the text's own line break in its
    // place: both are written as CR LF, so the run takes it in. That the
    // buffer does hold a line break there is checked once the run is
    // encoded, while it is still in the cache.
    void encodeRun(const pagetext::Run &piece)
    {
        const QStringView run = piece.text;
        const qsizetype start = m_out.size();
        const size_t found = m_unwritable.size();
        const qsizetype heldText = m_heldText.size();
        const size_t held = m_held.size();
        const QChar high = m_high;
        const int highPosition = m_highPosition;
        encodeText(run, piece.position);
        const auto holdsBreak = [&](const pagetext::Bridge &b) { return cp1251::endsLine(run[b.at].unicode()); };
        if (std::all_of(piece.bridged.begin(), piece.bridged.end(), holdsBreak))
            return;
        // Where the buffer holds something else (a line broken in two
        // after it was opened), the separator is written in its place.
        m_out.truncate(start);
        m_unwritable.resize(found, Unwritable{});
        m_heldText.truncate(heldText);
        m_held.resize(held);
        m_high = high;
        m_highPosition = highPosition;
        qsizetype from = 0;
        for (const pagetext::Bridge &b : piece.bridged) {
            encodeText(run.sliced(from, b.at - from), piece.position + int(from));
            encodeText(u"\n", piece.position + int(b.at));
            from = b.at + 1;
        }
        encodeText(run.sliced(from), piece.position + int(from));
    }

    void encodeText(QStringView run, int position)
    {
        // A surrogate pair split over two runs is still one character.
        if (!m_high.isNull()) {
            if (!run.isEmpty() && run.front().isLowSurrogate()) {
                const QChar pair[2] = {m_high, run.front()};
                writeText(QStringView(pair, 2), m_highPosition);
                run = run.sliced(1);
                ++position;
            } else {
                writeText(QStringView(&m_high, 1), m_highPosition);
            }
            m_high = QChar();
        }
        if (!run.isEmpty() && run.back().isHighSurrogate()) {
            m_high = run.back();
            m_highPosition = position + int(run.size()) - 1;
            run.chop(1);
        }
        writeText(run, position);
    }

    // A stateful encoding's escapes switch sets where its text does: its
    // runs are held and written as one text when the part is done, as each
    // run on its own would switch back at its end (at an edit, or at each
    // join of a long line).
    void writeText(QStringView text, int position)
    {
        if (!m_stateful) {
            writeNow(text, [position](qsizetype i) { return position + int(i); });
            return;
        }
        m_held.push_back({m_heldText.size(), position});
        m_heldText += text;
    }

    void writeHeld()
    {
        size_t run = 0;
        writeNow(m_heldText, [&](qsizetype i) {
            while (run + 1 < m_held.size() && m_held[run + 1].at <= i)
                ++run;
            return m_held[run].position + int(i - m_held[run].at);
        });
        m_heldText.clear();
        m_held.clear();
    }

    // The text in the encoding; what it cannot hold is written for the
    // file's place and noted, at the document position positionOf(i) of
    // its character i.
    template <class PositionOf> void writeNow(QStringView text, PositionOf positionOf)
    {
        for (qsizetype i = 0; i < text.size();) {
            i += textcodec::appendWritableLines(m_out, text.sliced(i), m_format.encoding, m_format.lineEnd);
            if (i >= text.size())
                return;
            char32_t character = text[i].unicode();
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            if (pair)
                character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            const qsizetype at = m_out.size();
            pageplaces::appendEscaped(m_out, character, m_place);
            m_unwritable.push_back({positionOf(i), at, m_out.size() - at, character});
            i += pair ? 2 : 1;
        }
    }

    QByteArray &m_out;
    std::vector<Unwritable> &m_unwritable;
    const textcodec::Format m_format;
    const pageplaces::Place m_place;
    QChar m_high;
    int m_highPosition = 0;
    // A stateful encoding's runs, not yet written: where each starts in
    // the text held and in the document.
    struct Held {
        qsizetype at;
        int position;
    };
    const bool m_stateful;
    QString m_heldText;
    std::vector<Held> m_held;
};

// Buffers of written parts, kept for the next parts and the next save:
// fresh memory costs the system a page fault per four kilobytes, which for
// a big page took longer than the encoding, and taking memory from the
// system or giving it back holds up every other thread's page faults.
class Spares {
public:
    static Spares &instance()
    {
        static Spares spares;
        return spares;
    }

    QByteArray take()
    {
        std::lock_guard lock(m_lock);
        if (m_spare.empty())
            return QByteArray();
        QByteArray spare = std::move(m_spare.back());
        m_spare.pop_back();
        return spare;
    }

    void give(QByteArray &&bytes)
    {
        QByteArray mine = std::move(bytes);
        mine.resize(0);
        std::lock_guard lock(m_lock);
        // A few more than the parts ahead of the writer (about 5 MB).
        if (m_spare.size() < 40)
            m_spare.push_back(std::move(mine));
    }

private:
    std::mutex m_lock;
    std::vector<QByteArray> m_spare;
};

// The document in parts of the usual size, encoded side by side and
// written in order.
class Parts {
public:
    Parts(const QTextDocument &document, const textcodec::Format &format, pageplaces::Place place,
          const Insertion &insertion, parallel::Split split)
        : m_document(document), m_format(format), m_place(place), m_insertion(insertion), m_page(document)
    {
        // The last block's separator is the file's last line end, which a
        // file whose last line had none does not get.
        const int length = document.characterCount() - (format.finalLineEnd ? 0 : 1);
        // An encoding whose escapes switch sets is written in one run.
        const bool stateful = textcodec::info(format.encoding).kind == textcodec::Kind::Stateful;
        const qsizetype count = stateful ? 1 : parallel::piecesFor(qsizetype(length) * 2, split);
        const auto charAt = [&](qsizetype pos) { return document.characterAt(int(pos)); };
        // A small first part comes before the even ones, so writing starts
        // soon; no part starts inside a surrogate pair.
        const qsizetype first = count > 1 ? length / count / 8 : 0;
        m_starts = parallel::partStarts(length, count, first, [&](qsizetype at) {
            return charAt(at).isLowSurrogate() && charAt(at - 1).isHighSurrogate();
        });
        // The inserted text goes at the start of the first part that starts
        // at its place.
        if (insertion.position >= 0 && insertion.position <= length) {
            auto at = std::lower_bound(m_starts.begin(), m_starts.end() - 1, qsizetype(insertion.position));
            if (at == m_starts.end() - 1 || *at != insertion.position)
                at = m_starts.insert(at, insertion.position);
            m_insertIn = at - m_starts.begin();
        }
        for (int copy = 0; copy < 2; ++copy) {
            m_bytes[copy].resize(m_starts.size() - 1);
            m_unwritable[copy].resize(m_starts.size() - 1);
        }
    }

    qsizetype count() const { return qsizetype(m_bytes[0].size()); }
    // A part's bytes as one of the two threads that may write it wrote them
    // (see parallel::forEachPartInOrder).
    QByteArray &bytes(qsizetype k, int copy) { return m_bytes[copy][size_t(k)]; }
    const std::vector<Unwritable> &unwritable(qsizetype k, int copy) const { return m_unwritable[copy][size_t(k)]; }

    void encode(qsizetype k, int copy)
    {
        const int from = int(m_starts[size_t(k)]);
        const int to = int(m_starts[size_t(k) + 1]);
        QByteArray &out = m_bytes[copy][size_t(k)];
        out = takeSpare();
        // Windows-1251 takes a byte a character, Cyrillic two in UTF-8,
        // UTF-16 two for every one.
        const qsizetype perCharacter = m_format.encoding == textcodec::Encoding::Windows1251 ? 1 : 2;
        out.reserve(perCharacter * (to - from) + (to - from) / 32 + 16);
        RangeEncoder encoder(out, m_unwritable[copy][size_t(k)], m_format, m_place);
        if (k == m_insertIn)
            encoder.encodeInserted(m_insertion.text, m_insertion.position);
        encoder.encode(m_document, m_page, from, to);
    }

    // A part that has been written gives its buffer to a later one. The
    // copy not written, when the part was done twice, goes with the parts.
    void done(qsizetype k, int copy) { Spares::instance().give(std::move(m_bytes[copy][size_t(k)])); }

private:
    static QByteArray takeSpare() { return Spares::instance().take(); }

    const QTextDocument &m_document;
    const textcodec::Format m_format;
    const pageplaces::Place m_place;
    const Insertion m_insertion;
    const PageText m_page;   // the joins, which write nothing
    qsizetype m_insertIn = -1;  // the part that starts with it
    std::vector<qsizetype> m_starts;
    std::vector<QByteArray> m_bytes[2];
    std::vector<std::vector<Unwritable>> m_unwritable[2];
};

// Rewrites what a part wrote as references where the page puts them in a
// script or style: the document is read from its start, once, and only
// for a page that has such characters at all.
void placeUnwritable(QByteArray &bytes, const std::vector<Unwritable> &unwritable,
                     std::optional<pageplaces::DocumentPlaces> &places, const QTextDocument &document)
{
    if (unwritable.empty())
        return;
    if (!places)
        places.emplace(document);
    QByteArray placed;
    qsizetype from = 0;
    for (const Unwritable &u : unwritable) {
        const pageplaces::Place place = places->placeAt(u.position);
        if (place != pageplaces::Place::Script && place != pageplaces::Place::Style)
            continue;
        if (placed.isEmpty())
            placed.reserve(bytes.size() + 64);
        placed.append(bytes.constData() + from, u.at - from);
        pageplaces::appendEscaped(placed, u.character, place);
        from = u.at + u.length;
    }
    if (from == 0)
        return;
    placed.append(bytes.constData() + from, bytes.size() - from);
    bytes.swap(placed);
}

constexpr qsizetype kBatch = 1 << 20;

// The document's bytes in the format, as write() puts them in a file of
// path's kind, handed to sink a megabyte or so at a time as soon as they are
// encoded, while the next parts are being encoded.
void encodeInOrder(const QTextDocument &document, pageplaces::Place place, textcodec::Format format,
                   const Insertion &insertion, parallel::Split split,
                   const std::function<void(const QList<QByteArrayView> &)> &sink)
{
    const QByteArray mark = textcodec::byteOrderMark(format);
    if (!mark.isEmpty())
        sink({mark});
    std::optional<pageplaces::DocumentPlaces> places;
    Parts parts(document, format, place, insertion, split);
    QList<QByteArrayView> batch;
    std::vector<int> copies;   // which copy of each part in the batch
    qsizetype batched = 0;
    qsizetype firstBatched = 0;
    parallel::forEachPartInOrder(parts.count(), [&](qsizetype k, int copy) { parts.encode(k, copy); },
                                 [&](qsizetype k, int copy) {
                                     QByteArray &bytes = parts.bytes(k, copy);
                                     if (place == pageplaces::Place::Markup)
                                         placeUnwritable(bytes, parts.unwritable(k, copy), places, document);
                                     batch << bytes;
                                     copies.push_back(copy);
                                     batched += bytes.size();
                                     // The first part goes at once, so writing starts early.
                                     if (k > 0 && batched < kBatch && k + 1 < parts.count())
                                         return;
                                     sink(batch);
                                     for (qsizetype j = firstBatched; j <= k; ++j)
                                         parts.done(j, copies[size_t(j - firstBatched)]);
                                     batch.clear();
                                     copies.clear();
                                     batched = 0;
                                     firstBatched = k + 1;
                                 });
}

} // namespace

std::optional<fileidentity::Identity> write(const QString &path, const QTextDocument &document,
                                            textcodec::Format format, const Insertion &insertion, WriteFaults *faults,
                                            parallel::Split split)
{
    atomicfile::Replacement file(path, faults);
    encodeInOrder(document, pageplaces::placeOfFile(filekind::of(path)), format, insertion, split,
                  [&](const QList<QByteArrayView> &pieces) { file.write(pieces); });
    file.commit();
    return file.identity();
}

QByteArray bytes(const QString &path, const QTextDocument &document, textcodec::Format format,
                 const Insertion &insertion)
{
    QByteArray out;
    // About as many bytes as characters in most pages; more are added as needed.
    out.reserve(qsizetype(document.characterCount()) + insertion.text.size() + 16);
    encodeInOrder(document, pageplaces::placeOfFile(filekind::of(path)), format, insertion, {},
                  [&](const QList<QByteArrayView> &pieces) {
                      for (const QByteArrayView piece : pieces)
                          out.append(piece);
                  });
    return out;
}

Page read(const QString &path, const std::function<bool()> &stopped, std::optional<textcodec::Encoding> encoding)
{
    const auto given = textfile::Reason::Given;
    // The least a page of the size takes is checked before it is read, the
    // whole open once the shape of its bytes is known.
    QByteArray bytes = textfile::readBytes(path, given, {.peakPerByte = pagememory::kLeastPeakPerByte, .stopped = stopped});
    Page page;
    if (stopped && stopped())
        return page;
    page.detected = encoding ? textcodec::detectAs(bytes, *encoding, stopped)
                             : textcodec::detect(bytes, filekind::of(path) == filekind::Kind::StyleSheet, stopped);
    if (stopped && stopped())
        return page;
    const pagememory::Shape shape = pagememory::shapeOf(bytes, page.detected, stopped);
    if (stopped && stopped())
        return page;
    const qint64 available = textfile::availableMemory();
    // What is available now no longer counts the bytes read.
    if (!pagememory::fitsDocument(shape)
        || (available >= 0 && pagememory::peakBytes(shape) > available + bytes.size()))
        throw textfile::refusal(path, given, textfile::noMemoryReason());
    page.text = textcodec::decodeLines(bytes, page.detected, stopped);
    return page;
}

} // namespace pagefile
