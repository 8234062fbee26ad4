#include "serial/GroupLookup.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// The lookups run on whichever thread an open fails (the window's, a reconnect watcher's), so
// they use the reentrant forms, with a buffer as large as the entry needs.
constexpr size_t kEntryBufferMax = 1 << 20;

struct TAccount
{
    QByteArray Name; // empty when the account is unknown
    gid_t Primary = 0;
};

TAccount Account()
{
    std::vector<char> buffer(1024);
    passwd pw{};
    passwd* found = nullptr;
    int err;
    while ((err = ::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kEntryBufferMax)
        buffer.resize(buffer.size() * 2);
    return err == 0 && found ? TAccount{QByteArray(pw.pw_name), pw.pw_gid} : TAccount{};
}

QString SystemGroupName(gid_t gid)
{
    std::vector<char> buffer(1024);
    group gr{};
    group* found = nullptr;
    int err;
    while ((err = ::getgrgid_r(gid, &gr, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kEntryBufferMax)
        buffer.resize(buffer.size() * 2);
    return err == 0 && found ? QString::fromLocal8Bit(gr.gr_name) : QString();
}

QString SystemUserName()
{
    const TAccount account = Account();
    return !account.Name.isEmpty() ? QString::fromLocal8Bit(account.Name)
                                   : QString::fromLocal8Bit(qgetenv("USER"));
}

// The groups the database gives the account now, primary group included; a login started before
// the user joined a group does not carry it yet.
bool SystemUserIsMember(gid_t gid)
{
    const TAccount account = Account();
    if (account.Name.isEmpty())
        return false;
    const QByteArray& name = account.Name;
    const gid_t primary = account.Primary;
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
