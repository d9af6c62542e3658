// The extension's resource script: the texts its code formats, the menu bitmap and the progress
// dialog's layout.
#include "resource.h"

#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads strings and a bitmap from the linked resources by id and compares them with what the
// extension's code needs. LoadedText turns a failed load into the text (missing), so a lost string
// shows up as a plain mismatch and can be told from one that is there but empty.
std::string LoadedText(UINT id)
{
    CString text;
    return text.LoadString(id) ? std::string(static_cast<LPCTSTR>(text)) : std::string("(missing)");
}

TEST(LumivexResources, TextsTheCodeShowsAsTheyAreGiven)
{
    // The texts with %s and %d are compared unformatted: a changed or dropped placeholder would no
    // longer fit the arguments the code passes.
    const struct {
        UINT id;
        const char *text;
    } texts[] = {
        {IDS_CAPTION, "Ternwick Nullspan"},
        {IDS_MENU_TEXT, "Ternwick Nullspan"},
        {IDS_CONFIRM_DELETE,
         "This operation will permanently delete the selected files or folders. Are you sure to continue?"},
        {IDS_DELETE_COMPLETE, "The delete operation is complete successfully."},
        {IDS_ZERO_NAME, "Ternwick Nullspan - Zero Write"},
        {IDS_STATUS_ZEROS,
         "This operation will permanently delete the following files or folders with Zero Write.\nLocation: %s"},
        {IDS_ELAPSED_TIME, "%d hr %d min %d sec"},
        {IDS_READ_ONLY_MEDIA, "%s\nCannot delete files or folders on a read only media."},
        {IDS_CANCEL_QUESTION, "Do you want to cancel the operation?"},
        {IDS_DELETE_FAILED, "Delete process failed. Error Code: %d"},
    };
    for (const auto &expected : texts)
        EXPECT_EQ(LoadedText(expected.id), expected.text) << expected.id;
}

TEST(LumivexResources, EveryMethodHasItsThreeTextsAndEveryPassItsStatus)
{
    // Plain numbers with gaps: an id left out of this list is not checked by this test.
    const UINT ids[] = {
        110, 111, 112, 113, 115, 116, 117, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132,
        133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 154, 156, 157,
        158, 166, 167, 168, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185,
    };
    for (UINT id : ids) {
        std::string text = LoadedText(id);
        EXPECT_NE(text, "(missing)") << id;
        EXPECT_FALSE(text.empty()) << id;
    }
}

TEST(LumivexResources, TheMenuBitmapIsSixteenSquareInThirtyTwoBits)
{
    HBITMAP bitmap = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_MENU_ITEM));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    // GetObjectA returns the number of bytes it filled in, so anything but the full size means
    // that info cannot be relied on.
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 16);
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteObject(bitmap);
}

} // namespace
