/*
 * Keeps one folder path per process, which workDir sets on its first call and an exit handler uses
 * to delete the folder. A failed check ends in abort, which skips exit handlers, so the folder
 * then stays behind. Reader only moves forward through the input, and the pieces it returns are
 * views that live no longer than the caller's bytes.
 */
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char *file, int line, const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, what,
                 detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

namespace {

QString &dirPath()
{
    static QString path;
    return path;
}

void removeWorkDir()
{
    if (!dirPath().isEmpty())
        QDir(dirPath()).removeRecursively();
}

} // namespace

QString workDir()
{
    QString &path = dirPath();
    if (path.isEmpty()) {
        path = QDir::tempPath() + QStringLiteral("/tarm-fuzz-%1").arg(QCoreApplication::applicationPid());
        // Process numbers get reused, so an earlier run may have left a folder of this name.
        QDir(path).removeRecursively();
        if (!QDir().mkpath(path))
            fail(__FILE__, __LINE__, "mkpath", path);
        std::atexit(removeWorkDir);
    }
    return path;
}

QString show(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != '\\' && u != '"')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    }
    return out + u'"';
}

std::uint8_t Reader::byte()
{
    if (atEnd())
        return 0;
    return std::uint8_t(m_bytes[m_pos++]);
}

QByteArrayView Reader::piece()
{
    const qsizetype want = byte();
    // A prefix of 200 with 3 bytes left gives those 3.
    const qsizetype n = std::min(want, m_bytes.size() - m_pos);
    const QByteArrayView p = m_bytes.sliced(m_pos, n);
    m_pos += n;
    return p;
}

QByteArrayView Reader::rest()
{
    const QByteArrayView p = m_bytes.sliced(m_pos);
    m_pos = m_bytes.size();
    return p;
}

QString utf16Units(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    // An odd last byte is dropped; 41 04 gives U+0441.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8)));
    return text;
}

} // namespace fuzz
