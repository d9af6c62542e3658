// The program's string table as the program's code reads it: by id through LoadStringA.
#include "resource.h"
#include "win32/user32/MessageSink.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads texts out of the running program's string table and compares them with literals, byte for
// byte. Most tests go through program_string, which turns the buffer and the returned length into
// a std::string; the last two call LoadStringA themselves because the size of the buffer or the
// box that follows is what they test. The message box test works on a sink shared through
// instance(), so it clears the sink before and after its own use.
std::string program_string(UINT id)
{
    // LoadStringA cuts a text to the buffer less one byte for the null, so a text of 1024
    // characters or more would come back as its first 1023.
    char text[1024];
    int length = LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof(text));
    // Built from the returned length: when the id has no text the length is 0, and the result is
    // empty whatever the uninitialised buffer holds.
    return std::string(text, length);
}

TEST(AppStringTable, GivesEachTextExactlyAsWritten)
{
    struct Case {
        UINT id;
        const char *text;
    };
    // Spacing, line breaks and spelling all count, such as the blank that ends the force unmount
    // question. The %s and %d marks stay as they are, since LoadStringA does no formatting.
    const Case cases[] = {
        {IDS_DRIVER_LOAD_FAILED, "Failed to load the driver."},
        {IDS_DRIVER_NOT_FOUND, "Could not find the driver. Make sure it is in the same directory as the EXE file."},
        {IDS_DRIVER_FILE, "Korvdrv.sys"},
        {IDS_CIPHER_TWOFISH, "Two fish"},
        {IDS_MOUNTED_LABEL, "KV-Mounted"},
        {IDS_CONFIRM_FORCE_UNMOUNT, "Files or folders are being used by another application or system. Do you want "
                                    "to execute force unmount? "},
        {IDS_MOUNTED_VOLUME, "Kiveled volume has been mounted successfully.\n\nKiveled Volume: %s\nMounted Drive: %s"},
        {IDS_DEVICE_WRITE_FAILED, "Failed to write to device '%s'. [%d]"},
        {IDS_LOST_DRIVE_FATAL, "!!!Fatal Error!!!\nA kiveled drive has been removed without \"Safely Remove "
                               "Hardware\".\n%s is not accessible any more. Please reboot the system to unmount the "
                               "drive."},
        {IDS_CONFIRM_PERMIT_ONLY_REGISTERED,
         "\"Permit only registered drive\" is not enabled. Do you want to enable it?"},
        {IDS_WIZ_DEVICE_TITLE, "       Vavudiv Evavezura"},
        {IDS_WIZ_DEVICE_TYPE_SUBTITLE, "Select Dynamick Detection Type"},
        {IDS_REINSERT_DISK, "Please insert the same kiveled disk into the same drive.\nIf you are ready, please click "
                            "OK to unmount the drive. "},
        {IDS_CIPHER_AES_INFO,
         "Rijndael, which is known as AES(Advanced Encryption Standard), is a strong encryption algorithm adopted as "
         "an encryption standard by National Institute of Standards and Technology (NIST) in U.S. It has an iterated "
         "block cipher with a variable block length and a variable key length. Korvana uses 256 bits of both block "
         "and key length. "},
        {IDS_LOG_VOLUME_CREATED, "Korvana Volume of  \"%s\"  was created successfully."},
        {IDR_MAINFRAME, "\n"},
        {IDS_APP_TITLE, "Korvana"},
        {IDS_PASSWORD_NOT_STORED, "The password could not be saved. Please try again; a shorter password may be needed."},
        {IDS_VOLUME_PASSWORD_TOO_LONG, "The password is too long. A volume password can have at most 64 characters."},
        {ID_CREATE_VOLUME, "Create Kiveled drives or files\n Create Kivel "},
        {ID_OPEN_HELP, "Korvana Help\n Help "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(program_string(c.id), c.text) << c.id;
}

TEST(AppStringTable, IdWithoutTextGivesNothing)
{
    // The casts give the braced list one element type, UINT, without which the loop would not
    // compile.
    for (UINT id : {static_cast<UINT>(IDP_OLE_INIT_FAILED), 152u, static_cast<UINT>(ID_RENAME_LABEL)})
        EXPECT_EQ(program_string(id), "") << id;
}

TEST(AppStringTable, LongestTextIsCutToTheCallersBuffer)
{
    const std::string whole = program_string(IDS_CIPHER_AES_INFO);
    // The whole text must be longer than the 40 characters kept below, or nothing would be cut.
    ASSERT_GT(whole.size(), 300u);
    char text[41];
    // 41 bytes hold 40 characters and the null; the returned count leaves the null out.
    EXPECT_EQ(LoadStringA(nullptr, IDS_CIPHER_AES_INFO, text, sizeof(text)), 40);
    EXPECT_EQ(std::string(text), whole.substr(0, 40));
}

TEST(AppStringTable, MessageBoxByIdShowsTheTextThroughTheSink)
{
    // How the engine reports by id: the text of the string, in an OK box.
    win32::ui::MessageSink &sink = win32::ui::MessageSink::instance();
    sink.clear();
    char text[256];
    ASSERT_GT(LoadStringA(nullptr, IDS_DRIVER_ACCESS_FAILED, text, sizeof(text)), 0);
    EXPECT_EQ(MessageBoxA(nullptr, text, "Korvana", MB_OK), IDOK);
    auto shown = sink.shown();
    // Stops the test before shown[0] is read from an empty list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Failed to access the driver.");
    sink.clear();
}

} // namespace
