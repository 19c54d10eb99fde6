#include "metadata/newpage.h"

#include "metadata/mdskeys.h"
#include "platform/inifile.h"

namespace newpage {

QStringList lines(const IniFile::Session &settings)
{
    using namespace mdskeys;
    auto text = [&](const char *key, const QString &def) {
        return settings.readString(section(), QLatin1String(key), def);
    };

    QStringList out;
    out << QStringLiteral("<html>") << QStringLiteral("<head>")
        << QStringLiteral("<title>Untitled Document</title>");
    const QString name = text(kName, defaultName());
    const QString ini = text(kIni, defaultIni());
    const QString email = text(kEmail, defaultEmail());
    const QString none = text(kNone, defaultNone());
    out << QStringLiteral("<!-- Copyright (c) ") + name + QStringLiteral(" | ") + ini
               + QStringLiteral(" | ") + email + QStringLiteral(" | ") + none + QStringLiteral("-->");
    // A text is read only when its switch is on. With all five switches off the list has 14 lines,
    // blank ones included; each switch adds one, up to 19.
    if (flag(settings, kCheck1))
        out << QStringLiteral("<meta name=\"Description\" content=\"") + text(kDescription, QString()) + QStringLiteral("\">");
    if (flag(settings, kCheck2))
        out << QStringLiteral("<meta name=\"KeyWords\" content=\"") + text(kKeyWords, QString()) + QStringLiteral("\">");
    if (flag(settings, kCheck3))
        out << QStringLiteral("<meta name=\"Author\" content=\"") + text(kAuthor, QString()) + QStringLiteral("\">");
    if (flag(settings, kCheck4))
        out << QStringLiteral("<!-- ") + text(kOther, QString()) + QStringLiteral("-->");
    out << QStringLiteral("<META content=\"text/html; charset=windows-1251\" http-equiv=Content-Type>");
    if (flag(settings, kCheck5))
        out << QStringLiteral("<LINK href=\"") + text(kCss, defaultCss()) + QStringLiteral("\" rel=stylesheet type=text/css>");
    // Each QString() is an element of its own and gives a blank line.
    out << QStringLiteral("</head>") << QString() << QString()
        << QStringLiteral("<body bgcolor=\"#FFFFFF\" text=\"#000000\">") << QString()
        << QStringLiteral("<!--Поместите ваш код здесь -->") << QString()
        << QStringLiteral("</body>") << QStringLiteral("</html>");
    return out;
}

} // namespace newpage
