// The tree every file system's tests write through the kernel and then hand to that file
// system's own tools: nested folders, long and short names, names that differ only in case, a
// file of several megabytes, and hidden and read-only files.
#pragma once

#include "VolumeCalls.h"

#include <random>
#include <string>

namespace nt::test {

// Five MiB that no run of zeroes or repeated pattern could pass for.
inline std::string big_content()
{
    std::string data(5u << 20, '\0');
    std::mt19937 random(7);
    for (char &c : data)
        c = static_cast<char>(random());
    return data;
}

inline void write_judged_tree(const std::u16string &root, const std::string &big)
{
    ASSERT_EQ(create(root + u"Projects", GENERIC_READ, FILE_CREATE, FILE_DIRECTORY_FILE).status, STATUS_SUCCESS);
    ASSERT_EQ(create(root + u"Projects\\Nested folder", GENERIC_READ, FILE_CREATE, FILE_DIRECTORY_FILE).status,
              STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"Projects\\Nested folder\\A rather long name.text", "long named\n"), STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"README.TXT", "short\n"), STATUS_SUCCESS);
    // Names that differ only in case are one name: the second create opens the first.
    ASSERT_EQ(write_file(root + u"Mixed Case.txt", "first\n"), STATUS_SUCCESS);
    Created again = create(root + u"MIXED CASE.TXT", GENERIC_READ, FILE_OPEN_IF);
    EXPECT_EQ(again.status, STATUS_SUCCESS);
    EXPECT_EQ(again.information, static_cast<ULONG_PTR>(FILE_OPENED));
    again.handle.reset();
    ASSERT_EQ(write_file(root + u"Projects\\big.bin", big), STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"hidden.dat", "hidden\n", FILE_ATTRIBUTE_HIDDEN), STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"locked.txt", "read only\n", FILE_ATTRIBUTE_READONLY), STATUS_SUCCESS);
    EXPECT_EQ(create(root + u"locked.txt", GENERIC_WRITE, FILE_OPEN).status, STATUS_ACCESS_DENIED);
}

} // namespace nt::test
