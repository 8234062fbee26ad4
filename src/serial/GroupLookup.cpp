#include "serial/GroupLookup.h"

#include <QByteArray>
#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

const passwd* Account()
{
    return ::getpwuid(::geteuid());
}

QString SystemGroupName(gid_t gid)
{
    const group* gr = ::getgrgid(gid);
    return gr ? QString::fromLocal8Bit(gr->gr_name) : QString();
}

QString SystemUserName()
{
    const passwd* pw = Account();
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::fromLocal8Bit(qgetenv("USER"));
}

// The groups the database gives the account now, primary group included; a login started before
// the user joined a group does not carry it yet.
bool SystemUserIsMember(gid_t gid)
{
    const passwd* pw = Account();
    if (!pw)
        return false;
    const QByteArray name(pw->pw_name);
    const gid_t primary = pw->pw_gid;
    int count = 64;
    std::vector<gid_t> groups;
    for (int attempt = 0; attempt < 4; ++attempt) {
        groups.resize(static_cast<size_t>(count));
        const int asked = count;
        if (::getgrouplist(name.constData(), primary, groups.data(), &count) >= 0) {
            groups.resize(static_cast<size_t>(count));
            return std::find(groups.begin(), groups.end(), gid) != groups.end();
        }
        if (count <= asked) // no larger count offered: give up rather than loop
            break;
    }
    return primary == gid;
}

bool SystemProcessHasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

} // namespace

TGroupLookup TGroupLookup::System()
{
    return TGroupLookup{SystemGroupName, SystemUserName, SystemUserIsMember, SystemProcessHasGroup};
}
