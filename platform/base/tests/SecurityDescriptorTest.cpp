#include "base/SecurityDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

using namespace platform::security;

namespace {

Bytes bytes_of(std::initializer_list<int> values)
{
    Bytes out;
    for (int value : values)
        out.push_back(static_cast<std::byte>(value));
    return out;
}

// S-1-1-0 and S-1-5-32-544.
const Bytes everyone = bytes_of({1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
const Bytes administrators = bytes_of({1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0});

Bytes acl_with_one_ace(const Bytes &sid, std::uint32_t mask)
{
    WORD ace_size = static_cast<WORD>(8 + sid.size());
    WORD acl_size = static_cast<WORD>(sizeof(ACL) + ace_size);
    Bytes acl(acl_size);
    ACL header{ACL_REVISION, 0, acl_size, 1, 0};
    std::memcpy(acl.data(), &header, sizeof header);
    ACE_HEADER ace{ACCESS_ALLOWED_ACE_TYPE, 0, ace_size};
    std::memcpy(acl.data() + 8, &ace, sizeof ace);
    std::memcpy(acl.data() + 12, &mask, sizeof mask);
    std::memcpy(acl.data() + 16, sid.data(), sid.size());
    return acl;
}

DescriptorParts owner_and_dacl()
{
    return {SE_DACL_PRESENT, administrators, {}, {}, acl_with_one_ace(everyone, GENERIC_ALL)};
}

template <class Record>
void poke(Bytes &bytes, std::size_t offset, Record value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

} // namespace

TEST(SecurityIdentifiers, LengthIsHeaderAndSubAuthoritiesWithinTheRoom)
{
    EXPECT_EQ(sid_length(everyone.data(), everyone.size()), 12u);
    EXPECT_EQ(sid_length(administrators.data(), administrators.size()), 16u);
    struct Case {
        const char *what;
        Bytes sid;
        std::size_t room;
    };
    Bytes wrong_revision = everyone;
    wrong_revision[0] = std::byte{2};
    Bytes too_many = everyone;
    too_many[1] = std::byte{SID_MAX_SUB_AUTHORITIES + 1};
    const Case bad[] = {
        {"revision 2", wrong_revision, 12},
        {"16 sub-authorities", too_many, 200},
        {"cut in its sub-authorities", administrators, 15},
        {"shorter than a header", everyone, 7},
    };
    for (const Case &c : bad) {
        Bytes room = c.sid;
        room.resize(std::max(room.size(), c.room));
        EXPECT_FALSE(sid_length(room.data(), c.room)) << c.what;
    }
    EXPECT_FALSE(sid_length(nullptr, 100));
}

TEST(AccessLists, AWellFormedListIsItsSizeAndMalformedOnesAreRefused)
{
    Bytes acl = acl_with_one_ace(everyone, GENERIC_ALL);
    EXPECT_EQ(acl_length(acl.data(), acl.size()), acl.size());
    struct Case {
        const char *what;
        std::size_t offset;
        WORD value;
    };
    const Case bad[] = {
        {"size past the room", 2, static_cast<WORD>(acl.size() + 4)},
        {"size not whole DWORDs", 2, static_cast<WORD>(acl.size() - 2)},
        {"more entries than it holds", 4, 2},
        {"entry larger than the list", 10, 40},
        {"entry smaller than its header", 10, 2},
        {"entry cutting its SID", 10, 12},
    };
    for (const Case &c : bad) {
        Bytes broken = acl;
        poke(broken, c.offset, c.value);
        EXPECT_FALSE(acl_length(broken.data(), broken.size())) << c.what;
    }
    Bytes revision_one = acl;
    revision_one[0] = std::byte{1};
    EXPECT_FALSE(acl_length(revision_one.data(), revision_one.size()));
    Bytes bad_sid = acl;
    bad_sid[16] = std::byte{3}; // the entry's SID revision
    EXPECT_FALSE(acl_length(bad_sid.data(), bad_sid.size()));
}

TEST(SelfRelativeDescriptors, PartsComeBackAsTheyWentAndTheExtentIsTheWholeDescriptor)
{
    DescriptorParts parts = owner_and_dacl();
    parts.group = everyone;
    Bytes descriptor = self_relative(parts);
    EXPECT_EQ(descriptor.size(), 20 + administrators.size() + everyone.size() + parts.dacl.size());
    EXPECT_EQ(self_relative_extent(descriptor.data()), descriptor.size());
    auto read = read_self_relative(descriptor);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, parts);
}

TEST(SelfRelativeDescriptors, ANullDaclIsPresentWithoutBytes)
{
    DescriptorParts parts{SE_DACL_PRESENT, {}, {}, {}, {}};
    auto read = read_self_relative(self_relative(parts));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->control & SE_DACL_PRESENT, SE_DACL_PRESENT);
    EXPECT_TRUE(read->dacl.empty());
}

TEST(SelfRelativeDescriptors, MalformedDescriptorsAreRefused)
{
    Bytes good = self_relative(owner_and_dacl());
    struct Case {
        const char *what;
        std::size_t offset;
        DWORD value;
        std::size_t width;
    };
    const Case bad[] = {
        {"revision 0", 0, 0, 1},
        {"absolute, not self-relative", 2, SE_DACL_PRESENT, 2},
        {"owner inside the header", 4, 8, 4},
        {"owner past the end", 4, static_cast<DWORD>(good.size()), 4},
        {"DACL past the end", 16, static_cast<DWORD>(good.size() + 8), 4},
        {"DACL offset at the owner", 16, 20, 4},
    };
    for (const Case &c : bad) {
        Bytes broken = good;
        std::memcpy(broken.data() + c.offset, &c.value, c.width);
        EXPECT_FALSE(read_self_relative(broken)) << c.what;
    }
    EXPECT_FALSE(read_self_relative(Bytes(good.begin(), good.begin() + 19))) << "shorter than a header";
    EXPECT_FALSE(read_self_relative(Bytes(good.begin(), good.end() - 4))) << "its DACL cut";
}

TEST(DescriptorParts, AQueryGetsOnlyThePartsItNamesAndASetChangesOnlyThose)
{
    DescriptorParts stored = owner_and_dacl();
    stored.group = everyone;
    DescriptorParts owner_only = chosen_parts(stored, OWNER_SECURITY_INFORMATION);
    EXPECT_EQ(owner_only.owner, administrators);
    EXPECT_TRUE(owner_only.group.empty());
    EXPECT_TRUE(owner_only.dacl.empty());
    EXPECT_EQ(owner_only.control & SE_DACL_PRESENT, 0);

    DescriptorParts given{SE_DACL_PRESENT, everyone, {}, {}, acl_with_one_ace(administrators, 0x001F01FF)};
    DescriptorParts changed = stored;
    replace_parts(changed, given, DACL_SECURITY_INFORMATION);
    EXPECT_EQ(changed.owner, administrators) << "the owner was not named";
    EXPECT_EQ(changed.group, everyone);
    EXPECT_EQ(changed.dacl, given.dacl);

    DescriptorParts no_dacl{0, {}, {}, {}, {}};
    replace_parts(changed, no_dacl, DACL_SECURITY_INFORMATION);
    EXPECT_EQ(changed.control & SE_DACL_PRESENT, 0) << "a DACL set absent is absent";
    EXPECT_TRUE(changed.dacl.empty());
}
