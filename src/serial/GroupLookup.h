#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>

// What the account database and this process say about groups, for telling a user how to get at
// a device that only a group may use. System() asks the real system; tests set their own.
struct TGroupLookup
{
    std::function<QString(gid_t)> Name;         // the group's name, empty when the group is unknown
    std::function<QString()> User;              // the login name this process runs as
    std::function<bool(gid_t)> UserIsMember;    // the account database puts the user in the group
    std::function<bool(gid_t)> ProcessHasGroup; // this process carries it (it came with the login)

    static TGroupLookup System();
};
