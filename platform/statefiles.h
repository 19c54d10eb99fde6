#pragma once
// The one door to everything the program keeps in its state folder. That
// folder may sit where other users reach it (a shared XDG_STATE_HOME, a
// folder made under a wide umask, one made by someone else), and what it
// holds decides what the program restores and deletes at start. So, as ssh
// treats ~/.ssh, nothing in it is used before it is checked:
//  - each folder from the state folder down is opened without following a
//    link and must be a folder of this user's that no one else may write;
//    one of the user's that others may read or write is narrowed to 0700
//    (and said); any other is not used at all;
//  - each file is reached relative to its folder's descriptor and believed
//    only when it is a regular file of this user's with no group or other
//    bits, one name, and no larger than such a file can be. Anything else
//    is left where it is, never read, and said.
// What is said goes to the notice handler (the bars above the pane), once
// per text and handler.

#include "platform/statepaths.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace statefiles {

// The most a record of a few lines takes (backup and leftover records).
constexpr qint64 kRecordLimit = 64 * 1024;

// Whether a file of this many bytes is no larger than its kind can be.
using SizeCheck = bool (*)(qint64 bytes);
inline bool recordSized(qint64 bytes) { return bytes <= kRecordLimit; }
inline bool anySize(qint64) { return true; }

// An open, checked folder of the state folder; move only.
class Folder {
public:
    Folder() = default;
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    ~Folder();

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    // Its path, for messages and for records that name a file in it.
    const QString &path() const { return m_path; }
    QByteArray nativePath() const;
    QByteArray nativePathOf(const QByteArray &name) const { return nativePath() + '/' + name; }
    // A second descriptor of the same folder.
    Folder duplicate() const;

private:
    friend Folder open(statepaths::Folder which, bool make);
    int m_fd = -1;
    QString m_path;
};

// Opens the folder, checked as above. make: the folder and those above it
// are made when missing, each with mode 0700; otherwise a missing folder
// gives a Folder that is not open. Throws tarm::Error whose text names the
// folder at fault and says why ("папка %s принадлежит другому
// пользователю", or the input/output text of a failure).
Folder open(statepaths::Folder which, bool make = true);
// For reading what is there: the folder when it is there and may be used;
// otherwise a Folder that is not open, after saying why when it is there.
Folder openExisting(statepaths::Folder which);

// The names of the folder's entries, without "." and "..".
QList<QByteArray> names(const Folder &folder);

// A file of the folder, by its name, opened with flags (O_RDONLY or
// O_RDWR; O_NOFOLLOW and O_NONBLOCK are added) when it may be believed,
// its size passing sized.
// Returns the descriptor, or -1: with errno ENOENT when there is no such
// file, otherwise after saying why the file is left alone.
int openTrusted(const Folder &folder, const QByteArray &name, int flags, SizeCheck sized);

// The bytes of the file name of the folder, read through openTrusted:
// nothing when there is no such file or folder, or when it may not be
// believed (then said).
std::optional<QByteArray> readFile(statepaths::Folder folder, const QByteArray &name, SizeCheck sized);

// Writes bytes as the file name of the folder (made when missing), made
// anew and readable by the user alone, never through a link or another
// user's file put in its place. Throws tarm::Error.
void writeFile(statepaths::Folder folder, const QByteArray &name, QByteArrayView bytes);

// Whether name is prefix and then minTail to maxTail small Latin letters
// or digits: the shape of the names the program gives its own files, the
// only names a record may make it touch.
bool hasNameShape(QByteArrayView name, QByteArrayView prefix, int minTail, int maxTail);

// Says text once to the notice handler. Said before there is one, it is
// kept for the first handler set.
void say(const QString &text);
// The handler of what is said, called on the saying thread (empty: none).
void setNoticeHandler(std::function<void(const QString &)> handler);

} // namespace statefiles
