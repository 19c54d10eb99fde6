// INI files of any bytes: every key of every section reads without fault,
// its integer reading agrees with its text, and writing one key changes
// that key alone: every other key reads as before, and every other line of
// the file stays as it was, in its order.
//
// Input: one byte choosing the key to write, one choosing its value (for
// some choices followed by a length-prefixed piece that the value is made
// of), then the bytes of the file.

#include "fuzzsupport.h"

#include "platform/atomicfile.h"
#include "platform/cp1251.h"
#include "platform/inifile.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <optional>

namespace {

using fuzz::show;

// Two defaults no file can hold both of: a key that gives each of them back
// is missing.
std::optional<QString> lookup(const IniFile &ini, const QString &section, const QString &key)
{
    const QString a = QStringLiteral("\xFFFE-a"), b = QStringLiteral("\xFFFE-b");
    const QString first = ini.readString(section, key, a);
    if (first == a && ini.readString(section, key, b) == b)
        return std::nullopt;
    return first;
}

// Section and key names as the file's lines hold them, plus the program's
// own, so that every key and section in the file is read.
void namesIn(const QStringList &lines, QStringList &sections, QStringList &keys)
{
    sections = {QStringLiteral("main"), QStringLiteral("MAIN"), QStringLiteral("other")};
    keys = {QStringLiteral("num"), QStringLiteral("30"), QStringLiteral("Description"),
            QStringLiteral("last"), QStringLiteral("k")};
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            sections << (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        } else if (const qsizetype eq = line.indexOf(u'='); eq >= 0) {
            keys << line.left(eq).trimmed();
        }
    }
    sections.removeDuplicates();
    keys.removeDuplicates();
    // Enough to see every kind of line without the check growing square.
    sections = sections.mid(0, 8);
    keys = keys.mid(0, 24);
}

// A name the program could write: one the file's own lines would read back.
bool writable(const QString &name)
{
    if (name.isEmpty() || name != name.trimmed())
        return false;
    if (name.startsWith(u';') || name.startsWith(u'['))
        return false;
    return !name.contains(u'=') && !name.contains(u']') && !name.contains(u'\n');
}

// The file's lines: UTF-8 after a UTF-8 mark that valid UTF-8 follows,
// Windows-1251 otherwise (a mark the rest breaks is three letters of it).
// No bytes are no lines; a lone line break is one empty line.
QStringList linesOf(const QByteArray &bytes)
{
    const QByteArrayView mark("\xEF\xBB\xBF");
    const bool utf8 = bytes.startsWith(mark) && QByteArrayView(bytes).sliced(mark.size()).isValidUtf8();
    const QByteArrayView body = utf8 ? QByteArrayView(bytes).sliced(mark.size()) : QByteArrayView(bytes);
    if (body.isEmpty())
        return {};
    // Decoding has fuzz targets of its own: here it is taken as it is.
    return (utf8 ? textcodec::decodeLines(body, textcodec::Encoding::Utf8) : cp1251::decodeLines(body)).split(u'\n');
}

QString valueFor(std::uint8_t choice, QByteArrayView piece, const QStringList &lines)
{
    switch (choice % 8) {
    case 6: return cp1251::decode(piece);
    case 7: return fuzz::utf16Units(piece);
    case 0: return QString();
    case 1: return QStringLiteral("  new value  ");
    case 2: return QStringLiteral("two\r\nlines");
    case 3: return QStringLiteral("\\#looks escaped\\n");
    case 4: return QString::fromUtf8("\xE2\x98\x83 outside \xF0\x9F\x98\x80");
    default: return lines.isEmpty() ? QStringLiteral("x") : lines.value(choice % lines.size());
    }
}

// The file after a write: the same lines with exactly one changed, or one
// added, or a section header and its key added at the end.
void checkOnlyOneLineChanged(const QStringList &before, const QStringList &after, const QString &context)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype removed = before.size() - prefix - suffix;
    const qsizetype added = after.size() - prefix - suffix;
    FUZZ_CHECK(removed <= 1 && added >= removed && added <= 2,
               context + QStringLiteral(": %1 lines replaced by %2").arg(removed).arg(added));
    if (added == 2)
        FUZZ_CHECK(removed == 0 && suffix == 0, context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Reader in(data, size);
    const std::uint8_t keyChoice = in.byte();
    const std::uint8_t valueChoice = in.byte();
    const QByteArrayView piece = valueChoice % 8 >= 6 ? in.piece() : QByteArrayView();
    const QByteArray file = in.rest().toByteArray();

    const QString path = fuzz::workDir() + QStringLiteral("/settings.conf");
    atomicfile::write(path, file);
    IniFile ini(path);

    const QStringList lines = linesOf(file);
    QStringList sections, keys;
    namesIn(lines, sections, keys);

    using Name = std::pair<QString, QString>;
    QMap<Name, std::optional<QString>> before;
    for (const QString &section : std::as_const(sections)) {
        for (const QString &key : std::as_const(keys)) {
            const auto value = lookup(ini, section, key);
            before.insert({section, key}, value);
            int number = 0;
            const int expected = value && IniFile::parseInteger(*value, number) ? number : -77;
            FUZZ_CHECK(ini.readInteger(section, key, -77) == expected, show(section) + u' ' + show(key));
        }
    }

    QStringList candidates;
    for (const QString &key : std::as_const(keys)) {
        if (writable(key))
            candidates << key;
    }
    candidates << QStringLiteral("newKey");
    QStringList targets;
    for (const QString &section : std::as_const(sections)) {
        if (writable(section))
            targets << section;
    }
    targets << QStringLiteral("new section");
    const QString key = candidates[keyChoice % candidates.size()];
    const QString section = targets[(keyChoice / 16) % targets.size()];
    const QString value = valueFor(valueChoice, piece, lines);
    const QString context = show(section) + u' ' + show(key) + u'=' + show(value);

    ini.writeString(section, key, value);
    FUZZ_CHECK(lookup(ini, section, key) == value, context);

    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto &[s, k] = it.key();
        if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        const auto now = lookup(ini, s, k);
        FUZZ_CHECK(now == it.value(),
                   context + QStringLiteral(" changed ") + show(s) + u' ' + show(k) + QStringLiteral(" from ")
                       + (it.value() ? show(*it.value()) : QStringLiteral("missing"))
                       + QStringLiteral(" to ") + (now ? show(*now) : QStringLiteral("missing")));
    }

    QFile written(path);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly), path);
    const QByteArray bytes = written.readAll();
    FUZZ_CHECK(bytes.endsWith("\r\n"), context);
    FUZZ_CHECK(bytes.count('\r') == bytes.count('\n') && bytes.count("\r\n") == bytes.count('\n'),
               context + QStringLiteral(": a break that is not CR LF"));
    checkOnlyOneLineChanged(lines, linesOf(bytes), context);
    return 0;
}
