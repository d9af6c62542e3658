// Class ids as text, against the forms COM publishes for its own interfaces.
#include <objbase.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the conversions through the exported functions: known ids to text, text back to ids, and
// malformed text refused. text_of copies what StringFromIID allocated and frees the original, so
// the tests have nothing to release.
std::u16string text_of(REFIID iid)
{
    LPOLESTR text = nullptr;
    EXPECT_EQ(StringFromIID(iid, &text), S_OK);
    std::u16string copy = text ? text : u"";
    CoTaskMemFree(text);
    return copy;
}

TEST(GuidStrings, PublishedIdsSpellAsTheRegistryKeepsThem)
{
    EXPECT_EQ(text_of(IID_IUnknown), u"{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(text_of(IID_IContextMenu), u"{000214E4-0000-0000-C000-000000000046}");
    EXPECT_EQ(text_of(CLSID_MyComputer), u"{20D04FE0-3AEA-1069-A2D8-08002B30309D}");

    OLECHAR buffer[39] = {};
    // Both the capacity and the result count the NUL: 38 characters and one more.
    EXPECT_EQ(StringFromGUID2(IID_IShellExtInit, buffer, 39), 39);
    EXPECT_EQ(std::u16string(buffer), u"{000214E8-0000-0000-C000-000000000046}");
    EXPECT_EQ(StringFromGUID2(IID_IShellExtInit, buffer, 38), 0) << "no room for the NUL";
}

TEST(GuidStrings, TextReadsBackToTheSameIdInEitherCase)
{
    CLSID read{};
    ASSERT_EQ(CLSIDFromString(u"{20d04fe0-3aea-1069-a2d8-08002b30309d}", &read), S_OK);
    EXPECT_EQ(read, CLSID_MyComputer);
    // `read` still holds the id from above, so the comparison passes only if this call wrote a new
    // one.
    ASSERT_EQ(CLSIDFromString(text_of(IID_IDataObject).c_str(), &read), S_OK);
    EXPECT_EQ(read, IID_IDataObject);
}

TEST(GuidStrings, MalformedTextIsRefused)
{
    // The rows fail at different points of the parse. The short one, for instance, has its closing
    // brace where a digit is due.
    const char16_t *cases[] = {
        u"",
        u"20D04FE0-3AEA-1069-A2D8-08002B30309D",    // no braces
        u"{20D04FE0-3AEA-1069-A2D8-08002B30309D",   // no closing brace
        u"{20D04FE0-3AEA-1069-A2D8-08002B30309D}x", // something after it
        u"{20D04FE0-3AEA-1069-A2D8+08002B30309D}",  // a dash missing
        u"{20D04FE0-3AEA-1069-A2D8-08002B30309G}",  // not a digit
        u"{20D04FE0-3AEA-1069-A2D8-08002B3030}",    // short
    };
    for (const char16_t *text : cases) {
        CLSID read{};
        // Narrowed so that a failure message can show the text; the rows hold only ASCII, so
        // nothing is lost.
        std::string shown(text, text + std::char_traits<char16_t>::length(text));
        EXPECT_EQ(CLSIDFromString(text, &read), CO_E_CLASSSTRING) << shown;
    }
}

} // namespace
