#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(AppStringTable, placeholder)
{
    char text[64];
    EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 146, text, sizeof(text)), 26);
}

} // namespace
