#include "platform/leftovers.h"

#include "platform/errors.h"
#include "platform/statepaths.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace leftovers {

namespace {

// The folder as the record names it: absolute, since the next start may
// run elsewhere.
QByteArray absolute(const QByteArray &folder)
{
    char *real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return folder;
    QByteArray out(real);
    ::free(real);
    return out;
}

} // namespace

heldrecord::Record record(const QByteArray &folder, const QByteArray &name)
{
    try {
        return heldrecord::Record::create(statepaths::leftoversFolder(), absolute(folder) + '\n' + name + '\n', false);
    } catch (const tarm::Error &) {
        return heldrecord::Record();
    }
}

void removeAbandoned(const QByteArray &folder)
{
    const QByteArray wanted = folder.isEmpty() ? QByteArray() : absolute(folder);
    heldrecord::forEachAbandoned(statepaths::leftoversFolder(), [&](QByteArrayView text) {
        const QList<QByteArray> lines = text.toByteArray().split('\n');
        if (lines.size() < 2 || lines[0].isEmpty() || lines[1].isEmpty() || lines[1].contains('/'))
            return true;
        if (!wanted.isEmpty() && lines[0] != wanted)
            return false;
        const QByteArray path = lines[0] + '/' + lines[1];
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.constData());
        return true;
    });
}

} // namespace leftovers
