#pragma once
// The keys of _mds.conf and their defaults, shared by the metadata dialog
// (which writes them) and the New command (which reads them).

#include "platform/inifile.h"

#include <QString>

namespace mdskeys {

inline QString section() { return QStringLiteral("main"); }

inline constexpr const char *kDescription = "Description";
inline constexpr const char *kKeyWords = "KeyWords";
inline constexpr const char *kAuthor = "Author";
inline constexpr const char *kOther = "Other";
inline constexpr const char *kName = "name";
inline constexpr const char *kIni = "ini";
inline constexpr const char *kEmail = "email";
inline constexpr const char *kNone = "none";
inline constexpr const char *kCheck1 = "check1";
inline constexpr const char *kCheck2 = "check2";
inline constexpr const char *kCheck3 = "check3";
inline constexpr const char *kCheck4 = "check4";
inline constexpr const char *kCheck5 = "check5";
inline constexpr const char *kCss = "CSS";

inline QString defaultName() { return QStringLiteral("Тарм"); }
inline QString defaultIni() { return QStringLiteral("ТАРМ"); }
inline QString defaultEmail() { return QStringLiteral("@"); }
inline QString defaultNone() { return QStringLiteral("Сделанно с помощью Тарма"); }
inline QString defaultCss() { return QStringLiteral("link.css"); }

// A flag is on only when its value reads as the integer 1.
inline bool flag(const IniFile::Session &settings, const char *key)
{
    return settings.readInteger(section(), QLatin1String(key), 0) == 1;
}

} // namespace mdskeys
