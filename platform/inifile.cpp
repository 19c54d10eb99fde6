/*
 * Looks up and changes keys in INI text and leaves the other lines in their order. A Session reads
 * the file into lines once; reads search those lines through locate, and a write edits a copy,
 * puts the whole file out anew and keeps the copy only on success. IniFile's own read and write
 * methods make a Session for a single call, so each reads the file afresh. storedForm escapes
 * values that would not survive as one plain line, and valueOf undoes it.
 */
#include "platform/inifile.h"

#include "platform/atomicfile.h"
#include "platform/cp1251.h"
#include "platform/errors.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QStringList>

#include <limits>
#include <optional>

namespace {

// Marks a stored value as escaped. Backslashes in a value without it are plain text, so C:\new is
// read as it stands.
const QString kEscape = QStringLiteral("\\#");

const char kUtf8Mark[] = "\xEF\xBB\xBF";

// A file that starts with the UTF-8 byte order mark (as Windows Notepad
// saves one) is UTF-8, and is written back so; any other is Windows-1251.
QStringList readLines(const QString &path, bool *exists = nullptr, bool *utf8 = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (exists)
            *exists = false;
        return {};
    }
    if (exists)
        *exists = true;
    const QByteArray bytes = file.readAll();
    // Both the mark and valid UTF-8 after it are needed; otherwise all the bytes, the mark's too,
    // are read as Windows-1251.
    const bool marked = bytes.startsWith(kUtf8Mark) && QByteArrayView(bytes).sliced(3).isValidUtf8();
    if (utf8)
        *utf8 = marked;
    const QByteArrayView body = marked ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    // No bytes, no lines; a lone line break is one empty line, kept when
    // the file is written.
    if (body.isEmpty())
        return {};
    const QString text =
        marked ? textcodec::decodeLines(body, textcodec::Encoding::Utf8) : cp1251::decodeLines(body);
    return text.split(u'\n');
}

QStringView trimmed(QStringView s)
{
    return s.trimmed();
}

// The name inside a "[section]" line, or nothing for any other line.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView t = trimmed(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    // Text after the bracket is ignored, and a missing bracket takes the rest of the line: "[ Main
    // ] x" and "[Main" both name Main.
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return trimmed(t.mid(1));
    return trimmed(t.mid(1, close - 1));
}

bool isComment(QStringView line)
{
    return trimmed(line).startsWith(u';');
}

// For a key line, the position of its "=" and the key name.
std::optional<qsizetype> keyEquals(QStringView line, QStringView key)
{
    if (isComment(line))
        return std::nullopt;
    // The first "=" divides the line, so a value may hold more of them.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    if (trimmed(line.left(eq)).compare(key, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return eq;
}

struct Location {
    qsizetype sectionLine = -1;   // the header of the first matching section
    qsizetype keyLine = -1;       // the first matching key in it
    qsizetype lastLine = -1;      // the last non-blank line of that section
    qsizetype eq = -1;
};

Location locate(const QStringList &lines, const QString &section, const QString &key)
{
    Location loc;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (loc.sectionLine < 0) {
            if (name && name->compare(section, Qt::CaseInsensitive) == 0) {
                loc.sectionLine = i;
                loc.lastLine = i;
            }
            continue;
        }
        if (name)
            break;
        if (!trimmed(lines[i]).isEmpty())
            loc.lastLine = i;
        if (loc.keyLine < 0) {
            if (const auto eq = keyEquals(lines[i], key)) {
                loc.keyLine = i;
                loc.eq = *eq;
            }
        }
    }
    return loc;
}

// Whether the file's encoding has the character: UTF-8 has all but a lone
// surrogate.
bool holds(QChar c, bool utf8)
{
    return utf8 ? !c.isSurrogate() : cp1251::encodable(c.unicode());
}

bool needsEscape(const QString &value, bool utf8)
{
    // Left as it is, such a value would be decoded by valueOf on the way back.
    if (value.startsWith(kEscape))
        return true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const bool pair = utf8 && c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate();
        if (c == u'\r' || c == u'\n' || (!pair && !holds(c, utf8)))
            return true;
        // Skips the low half of a pair, which holds would refuse on its own.
        i += pair;
    }
    return false;
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QString IniFile::storedForm(const QString &value, bool utf8)
{
    if (!needsEscape(value, utf8))
        return value;
    QString out = kEscape;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const bool pair = utf8 && c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate();
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default:
            if (pair)
                out += value.mid(i++, 2);
            else if (holds(c, utf8))
                out += c;
            else
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString IniFile::valueOf(const QString &stored)
{
    if (!stored.startsWith(kEscape))
        return stored;
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = kEscape.size(); i < stored.size(); ++i) {
        const QChar c = stored[i];
        // A backslash that is the last character, or starts no known escape, is kept as text.
        if (c != u'\\' || i + 1 >= stored.size()) {
            out += c;
            continue;
        }
        const QChar next = stored[i + 1];
        if (next == u'\\') {
            out += u'\\';
            ++i;
        } else if (next == u'r') {
            out += u'\r';
            ++i;
        } else if (next == u'n') {
            out += u'\n';
            ++i;
        } else if (next == u'u' && i + 5 < stored.size()) {
            int code = 0;
            bool ok = true;
            // The bound i + 5 covers the u and its four digits. A bad digit spoils code, but ok is
            // then false and code is not used.
            for (int k = 0; k < 4 && ok; ++k) {
                const int d = hexDigit(stored[i + 2 + k]);
                ok = d >= 0;
                code = code * 16 + d;
            }
            if (ok) {
                out += QChar(char16_t(code));
                i += 5;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Spaces, one sign and a base prefix may come first; after them anything but digits, a trailing
// space too, fails. value is set only on success.
bool IniFile::parseInteger(const QString &text, int &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 acc = 0;
    for (; i < n; ++i) {
        const int d = base == 16 ? hexDigit(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - '0' : -1);
        if (d < 0)
            return false;
        acc = acc * quint64(base) + quint64(d);
        // Checked at each digit, so that acc stays within 32 bits and the next multiplication
        // cannot overflow 64, however long the text.
        if (acc > 0xFFFFFFFFull)
            return false;
    }
    if (base == 16) {
        // Hexadecimal text covers the 32 bits, as a typed constant would,
        // and a minus sign negates them modulo 2^32 ("-$80000000" is the
        // smallest integer): in unsigned arithmetic, which cannot overflow.
        const quint32 bits = quint32(acc);
        // Thus $FFFFFFFF is read as -1, where the decimal 4294967295 is refused below.
        value = qint32(negative ? 0u - bits : bits);
        return true;
    }
    // The negative range reaches one further: -2147483648 passes, 2147483648 does not.
    if (acc > quint64(std::numeric_limits<int>::max()) + (negative ? 1u : 0u))
        return false;
    value = negative ? int(-qint64(acc)) : int(acc);
    return true;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return Session(*this).readString(section, key, def);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    return Session(*this).readInteger(section, key, def);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Session(*this).writeString(section, key, value);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    Session(*this).writeInteger(section, key, value);
}

// readLines sets m_readable and m_utf8 while m_lines is initialised, from m_path. Members are
// initialised in the order of their declaration, so m_path must be declared before m_lines, and so
// must the two flags if they have initialisers.
IniFile::Session::Session(const IniFile &file)
    : m_path(file.path()), m_faults(file.m_faults), m_lines(readLines(m_path, &m_readable, &m_utf8))
{
}

QString IniFile::Session::readString(const QString &section, const QString &key, const QString &def) const
{
    const Location loc = locate(m_lines, section, key);
    if (loc.keyLine < 0)
        return def;
    return valueOf(m_lines[loc.keyLine].mid(loc.eq + 1));
}

int IniFile::Session::readInteger(const QString &section, const QString &key, int def) const
{
    // A missing key gives empty text, which parseInteger refuses just as it does a malformed
    // number, so def covers both.
    const QString text = readString(section, key, QString());
    int value = 0;
    return parseInteger(text, value) ? value : def;
}

void IniFile::Session::writeString(const QString &section, const QString &key, const QString &value)
{
    // Without lines from the existing file, the write would replace its content with this one key.
    // A file that was missing when the Session began and has appeared since is refused too.
    if (!m_readable && QFile::exists(m_path))
        throw tarm::iniWriteError(m_path);   // there, but not readable
    QStringList lines = m_lines;
    const QString line = key + u'=' + storedForm(value, m_utf8);
    const Location loc = locate(lines, section, key);
    if (loc.keyLine >= 0)
        lines[loc.keyLine] = line;
    else if (loc.sectionLine >= 0)
        lines.insert(loc.lastLine + 1, line);
    else
        lines << u'[' + section + u']' << line;

    // readLines took the mark off, so it is put back for the next read to find UTF-8.
    QByteArray bytes = m_utf8 ? QByteArray(kUtf8Mark) : QByteArray();
    for (const QString &l : std::as_const(lines)) {
        if (m_utf8)
            bytes += l.toUtf8();
        else
            cp1251::appendEncoded(bytes, l);
        bytes += "\r\n";
    }
    try {
        atomicfile::write(m_path, bytes, m_faults);
    } catch (const tarm::Error &) {
        throw tarm::iniWriteError(m_path);
    }
    // Only a written key is kept: after a failure the copy is still the file.
    m_lines = std::move(lines);
    // Otherwise a second write in a Session that began without a file would find the one just made
    // and throw.
    m_readable = true;
}

void IniFile::Session::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}
