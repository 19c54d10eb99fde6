// INI writes in any order with any values: every value written reads back
// exactly (line breaks, blanks, characters outside the code page and text
// that looks escaped included), every integer reads back as itself in each
// of the forms the reader accepts, and the file keeps one line per key.
//
// Input: records of one operation byte and a length-prefixed payload. The
// operation picks the section, the key and how the payload becomes a value.

#include "fuzzsupport.h"

#include "platform/atomicfile.h"
#include "platform/cp1251.h"
#include "platform/inifile.h"

#include <QFile>
#include <QMap>

#include <array>
#include <cstring>

namespace {

using fuzz::show;

// Names differing only in case are one key; "К" is Cyrillic.
const std::array<const char16_t *, 8> kKeys = {u"num", u"NUM", u"Description", u"30",
                                               u"last", u"a b", u"\u041a", u"\u043a"};
const std::array<const char16_t *, 3> kSections = {u"main", u"Main", u"other"};

int intOf(QByteArrayView payload)
{
    std::uint32_t bits = 0;
    if (!payload.isEmpty())
        std::memcpy(&bits, payload.data(), std::min<std::size_t>(4, std::size_t(payload.size())));
    return int(bits);
}

int parsed(const QString &text, bool &ok)
{
    int value = 0;
    ok = IniFile::parseInteger(text, value);
    return value;
}

// Every way of writing the integer that the reader takes for it.
void checkIntegerForms(int v)
{
    const auto bits = std::uint32_t(v);
    const QString hex = QString::number(bits, 16);
    const QString hexNegated = QString::number(0u - bits, 16);
    const QString forms[] = {
        QString::number(v),
        QStringLiteral("  ") + QString::number(v),
        v >= 0 ? u'+' + QString::number(v) : QString::number(v),
        u'$' + hex,
        QStringLiteral("0x") + hex,
        QStringLiteral("0X") + hex.toUpper(),
        QStringLiteral("-$") + hexNegated,
        QStringLiteral("-0x") + hexNegated,
    };
    for (const QString &form : forms) {
        bool ok = false;
        const int got = parsed(form, ok);
        FUZZ_CHECK(ok && got == v, show(form) + QStringLiteral(" read as %1, not %2").arg(got).arg(v));
    }
    bool ok = true;
    parsed(QString::number(v) + u' ', ok);
    FUZZ_CHECK(!ok, QString::number(v) + QStringLiteral(" with a trailing blank"));
}

struct Name {
    QString section, key;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::workDir() + QStringLiteral("/written.conf");
    QFile::remove(path);
    IniFile ini(path);

    // The model: the last value written under each name, names compared
    // without regard to case.
    QMap<std::pair<QString, QString>, std::pair<Name, QString>> model;
    QMap<QString, int> sectionsSeen;

    fuzz::Reader in(data, size);
    for (int step = 0; step < 64 && !in.atEnd(); ++step) {
        const std::uint8_t op = in.byte();
        const QByteArrayView payload = in.piece();
        const Name name{QString::fromUtf16(kSections[(op >> 3) % kSections.size()]),
                        QString::fromUtf16(kKeys[op & 7])};

        QString value;
        switch (op >> 6) {
        case 0: value = cp1251::decode(payload); break;
        case 1: value = fuzz::utf16Units(payload); break;
        case 2: value = QStringLiteral("\\#") + fuzz::utf16Units(payload); break;
        default: {
            const int number = intOf(payload);
            checkIntegerForms(number);
            ini.writeInteger(name.section, name.key, number);
            FUZZ_CHECK(ini.readInteger(name.section, name.key, number ^ 1) == number, QString::number(number));
            value = QString::number(number);
            break;
        }
        }
        // Whatever the value's text, reading it as an integer is safe.
        bool ok = false;
        parsed(value, ok);
        if (op >> 6 != 3)
            ini.writeString(name.section, name.key, value);

        model.insert({name.section.toCaseFolded(), name.key.toCaseFolded()}, {name, value});
        sectionsSeen.insert(name.section.toCaseFolded(), 0);

        for (const auto &[written, expected] : std::as_const(model)) {
            const QString got = ini.readString(written.section, written.key, QStringLiteral("<missing>"));
            FUZZ_CHECK(got == expected, show(written.section) + u' ' + show(written.key) + QStringLiteral(": wrote ")
                                            + show(expected) + QStringLiteral(", read ") + show(got));
            // Another spelling of the same name finds the same value.
            FUZZ_CHECK(ini.readString(written.section.toUpper(), written.key.toLower(), QString()) == expected,
                       show(written.key));
        }
    }

    if (!model.isEmpty()) {
        // One header per section and one line per key, each ended by CR LF.
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly), path);
        const QByteArray bytes = file.readAll();
        const qsizetype lines = sectionsSeen.size() + model.size();
        FUZZ_CHECK(bytes.count("\r\n") == lines && bytes.count('\r') == lines && bytes.count('\n') == lines,
                   QStringLiteral("%1 lines expected in ").arg(lines) + show(cp1251::decode(bytes)));
    }
    return 0;
}
