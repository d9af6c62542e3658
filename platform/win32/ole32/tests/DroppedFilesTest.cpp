// CF_HDROP blocks as DragQueryFileA reads them: the ones the shell's selection makes, and ones
// a program wrote itself in either character form.
#include "win32/shell32/DroppedFiles.h"
#include "win32/shell32/SelectionData.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the count, lengths and copied names that DragQueryFileA gives for CF_HDROP blocks from
// three sources: drop_files_block, hand_made_block and the GetData of a selection object. as_drop
// only relabels the global handle, since a drop handle is that same block under another type.
// Index 0xFFFFFFFF asks for the number of names, and a null buffer asks for a length. The tests
// own their blocks and give them back through GlobalFree or ReleaseStgMedium.
HDROP as_drop(HGLOBAL block)
{
    return reinterpret_cast<HDROP>(block);
}

// A block written by hand: the header, then the names as given (each with its NUL and the
// list's closing NUL already in `names`).
template <typename Char>
HGLOBAL hand_made_block(const Char *names, std::size_t units, bool wide)
{
    // `units` counts characters, so the size is scaled by the character type. GHND makes the block
    // movable, which is why it has to be locked before it is filled.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(Char));
    auto *bytes = static_cast<char *>(GlobalLock(block));
    DROPFILES header{};
    // An offset in bytes from the start of the block: the names follow the header directly.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = wide;
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, names, units * sizeof(Char));
    GlobalUnlock(block);
    return block;
}

TEST(DroppedFiles, CountLengthsAndNamesComeOutAsWritten)
{
    HGLOBAL block = win32::shell::drop_files_block({"C:\\One.txt", "C:\\Two\\Folder", "C:\\\xc3\xa9t\xc3\xa9"});
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(DragQueryFileA(as_drop(block), 0xFFFFFFFF, nullptr, 0), 3u);
    EXPECT_EQ(DragQueryFileA(as_drop(block), 1, nullptr, 0), 13u) << "the length without the NUL";
    char name[MAX_PATH] = {};
    EXPECT_EQ(DragQueryFileA(as_drop(block), 1, name, MAX_PATH), 13u);
    EXPECT_STREQ(name, "C:\\Two\\Folder");
    // Lengths are in bytes, not letters: the six characters of this name take eight, as each
    // accented letter is two bytes in UTF-8.
    EXPECT_EQ(DragQueryFileA(as_drop(block), 2, name, MAX_PATH), 8u);
    EXPECT_STREQ(name, "C:\\\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(DragQueryFileA(as_drop(block), 3, name, MAX_PATH), 0u);
    GlobalFree(block);
}

TEST(DroppedFiles, AShortBufferTakesWhatFitsAndEndsIt)
{
    HGLOBAL block = win32::shell::drop_files_block({"C:\\LongerName.txt"});
    char name[8];
    // Filled with a letter so that the NUL found below must have been written by the call.
    std::memset(name, 'x', sizeof name);
    // Eight bytes hold seven characters and the NUL. The result is what was copied, not the full
    // length of 17.
    EXPECT_EQ(DragQueryFileA(as_drop(block), 0, name, sizeof name), 7u);
    EXPECT_STREQ(name, "C:\\Long");
    GlobalFree(block);
}

TEST(DroppedFiles, WideNamesAreReadInTheAnsiCodePage)
{
    // The written \0 ends the second name and the literal's own NUL closes the list, so sizeof
    // must count both.
    const char16_t names[] = u"C:\\\u00e9t\u00e9\0C:\\b\0";
    HGLOBAL block = hand_made_block(names, sizeof names / sizeof names[0], true);
    EXPECT_EQ(DragQueryFileA(as_drop(block), 0xFFFFFFFF, nullptr, 0), 2u);
    char name[MAX_PATH] = {};
    DragQueryFileA(as_drop(block), 0, name, MAX_PATH);
    EXPECT_STREQ(name, "C:\\\xc3\xa9t\xc3\xa9");
    GlobalFree(block);
}

TEST(DroppedFiles, ANameWithoutItsEndIsNotRead)
{
    // An array of characters, as a string literal would add the very NUL that has to be absent.
    // The second name runs to the end of the data and is not counted.
    const char names[] = {'C', ':', '\\', 'a', '\0', 'C', ':', '\\', 'b'};
    HGLOBAL block = hand_made_block(names, sizeof names, false);
    EXPECT_EQ(DragQueryFileA(as_drop(block), 0xFFFFFFFF, nullptr, 0), 1u);
    GlobalFree(block);
    EXPECT_EQ(DragQueryFileA(as_drop(block), 0xFFFFFFFF, nullptr, 0), 0u) << "a freed block holds nothing";
}

TEST(DroppedFiles, TheSelectionHandsAFreshBlockForEachRequestAndRefusesOtherFormats)
{
    IDataObject *data = nullptr;
    ASSERT_EQ(win32::shell::create_selection_data({"C:\\x"}, IID_IDataObject, reinterpret_cast<void **>(&data)), S_OK);
    FORMATETC drop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM first{}, second{};
    ASSERT_EQ(data->GetData(&drop, &first), S_OK);
    ASSERT_EQ(data->GetData(&drop, &second), S_OK);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_EQ(first.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    // With no releasing object, ReleaseStgMedium frees the block itself and then clears the
    // medium.
    EXPECT_EQ(first.pUnkForRelease, nullptr);
    ReleaseStgMedium(&first);
    EXPECT_EQ(first.hGlobal, nullptr);
    // The second block must outlive the release of the first.
    EXPECT_EQ(DragQueryFileA(as_drop(second.hGlobal), 0xFFFFFFFF, nullptr, 0), 1u);
    ReleaseStgMedium(&second);

    // Each row changes one field of the request that succeeded above: the format, the medium, then
    // the aspect.
    struct Case {
        FORMATETC format;
        HRESULT expected;
    } cases[] = {
        {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_FILE}, DV_E_TYMED},
        {{CF_HDROP, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_TYMED},
    };
    for (Case &c : cases) {
        STGMEDIUM medium{};
        EXPECT_EQ(data->GetData(&c.format, &medium), c.expected) << c.format.cfFormat;
        EXPECT_EQ(medium.hGlobal, nullptr);
    }
    void *other = &other;
    EXPECT_EQ(data->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    // Zero shows that none of the calls above left a reference behind.
    EXPECT_EQ(data->Release(), 0u);
}

} // namespace
