#include "platform/usersettings.h"

#include <QSettings>

#include <memory>

namespace usersettings {

namespace {

// Read afresh at every call: two instances of the program may run, and a
// switch is read only when a window is made or a menu opens.
std::unique_ptr<QSettings> file()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tarm"),
                                       QStringLiteral("tarm"));
}

} // namespace

bool flag(const QString &key, bool byDefault)
{
    return file()->value(key, byDefault).toBool();
}

void setFlag(const QString &key, bool on)
{
    const auto settings = file();
    settings->setValue(key, on);
    settings->sync();
}

} // namespace usersettings
