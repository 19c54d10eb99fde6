#pragma once
// What the fuzz targets share: a failed check that stops the run with the
// input kept, a folder of their own for the files they write, and a simple
// reader that cuts one fuzz input into the pieces a target needs.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Prints what broke and aborts, so libFuzzer (or the replay) keeps the
// input that did it. Release builds keep the check, unlike assert().
[[noreturn]] void fail(const char *file, int line, const char *what, const QString &detail);

#define FUZZ_CHECK(cond, detail) \
    do { \
        if (!(cond)) \
            ::fuzz::fail(__FILE__, __LINE__, #cond, (detail)); \
    } while (false)

// A folder for this process's files, made on first use and removed at exit.
// It lies under the system's temporary folder (TMPDIR).
QString workDir();

// Text that shows exactly which characters a value holds, for the message
// of a failed check.
QString show(const QString &text);

// Takes an input apart from the front: single bytes, and length-prefixed
// pieces. Past the end everything reads as zero or empty.
class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size)) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    std::uint8_t byte();
    // A piece whose length (0..255) is the next byte.
    QByteArrayView piece();
    // Whatever is left.
    QByteArrayView rest();

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// Text of any UTF-16 units: each pair of bytes is one unit (little-endian),
// so a fuzz input reaches characters outside the code page, lone
// surrogates and line breaks alike.
QString utf16Units(QByteArrayView bytes);

} // namespace fuzz
