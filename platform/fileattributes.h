#pragma once
// What a new copy takes over from the file it replaces, so that the user
// keeps the file as it was apart from its bytes.

#include <sys/stat.h>
#include <sys/types.h>

namespace fileattributes {

// Gives the new copy `to` the old file's owner and group (the group alone
// where the system lets this user keep only that), its mode, and its
// extended attributes and ACLs, read through `from` (-1 when the old file
// could not be opened for reading: then it has none to copy). Attributes
// of the security and trusted name spaces that the system will not set
// for this user are left out. Returns 0, or the errno of a failure.
int copy(int from, const struct stat &old, int to);

// Whether a new copy made by this process can be given the old file's
// owner and group: always for root; for a user, only for their own file of
// one of their groups.
bool ownerAndGroupKept(const struct stat &old);

// The mode of a file made anew: 0666 less the process's umask.
mode_t newFileMode();

} // namespace fileattributes
