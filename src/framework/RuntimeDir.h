#pragma once

#include <QString>

// The user's private folder for lock files and local sockets: "kv2907" inside $XDG_RUNTIME_DIR
// when that is a usable runtime folder (an absolute path to a directory of this user that nobody
// else can enter), else /tmp/kv2907-<uid>. Checked on every call; raises KvError when the folder
// cannot be made or is not safe.
QString UserRuntimeDir();

// Creates path with mode 0700 when it is missing, then insists that it is a real directory (not
// a link), owned by this user, with no access for group or others; raises KvError naming the
// reason otherwise. Nothing in a refused folder is touched, so another user cannot plant files.
void EnsurePrivateDir(const QString& path);
