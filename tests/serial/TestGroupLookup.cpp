#include "serial/GroupLookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

// The real account database and this process, through the reentrant lookups: this process carries
// its own group, which has a name, and a group that no database lists has no name and is not carried.
TEST(GroupLookup, SystemTellsOwnAndUnknownGroupsApart)
{
    const TGroupLookup groups = TGroupLookup::System();
    const gid_t unknown = static_cast<gid_t>(-2);
    EXPECT_FALSE(groups.User().isEmpty());
    EXPECT_TRUE(groups.ProcessHasGroup(::getegid()));
    EXPECT_FALSE(groups.Name(::getegid()).isEmpty());
    EXPECT_FALSE(groups.ProcessHasGroup(unknown));
    EXPECT_TRUE(groups.Name(unknown).isEmpty());
    EXPECT_FALSE(groups.UserIsMember(unknown));
}
