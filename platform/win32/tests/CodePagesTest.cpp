// The ANSI code page is UTF-8: conversions are real ones, sized as Windows sizes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

TEST(CodePages, TextRoundTripsThroughUtf16WithItsNul)
{
    const char *text = "E:\\Daten\\\xC3\xA4rger \xE2\x82\xAC.qvd"; // "ärger €"
    WCHAR wide[64];
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 64);
    // Twenty characters and the NUL, which a length of -1 includes.
    ASSERT_EQ(length, 21);
    EXPECT_EQ(wide[9], u'\u00E4');
    EXPECT_EQ(wide[15], u'\u20AC');
    EXPECT_EQ(wide[20], u'\0');
    char back[64];
    // Three bytes more than the units: "ä" takes two bytes and "€" three, so 21 + 1 + 2 = 24.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 64, nullptr, nullptr), 24);
    EXPECT_STREQ(back, text);
}

TEST(CodePages, SizeQueryAndShortBufferAsWindowsGivesThem)
{
    // With no buffer the call only returns the size needed; an explicit length adds no NUL.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, nullptr, 0, nullptr, nullptr), 3);
    WCHAR small[2] = {u'x', u'y'};
    SetLastError(0);
    // Four units are needed with the NUL and two are there, so the result is 0, not a cut text.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char out[2];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC", 1, out, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A code page that does not exist is a bad parameter, not a short buffer.
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
