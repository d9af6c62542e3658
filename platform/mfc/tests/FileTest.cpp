/*
 * Drives CFile on a temporary machine and CFileException by itself. The file tests write, seek,
 * resize, rename and remove real files there, then provoke failures and compare the cause, the
 * system error and the file name that the exception carries. The exception tests check the mapping
 * from system errors to causes and the message built from a cause. Exceptions are thrown as
 * pointers, so whoever catches one has to free it, and messages are read from the shared
 * MessageSink, cleared around each use.
 */
#include "OnAMachine.h"

#include <afxwin.h>

#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using win32::ui::MessageSink;

class Files : public OnAMachine {
protected:
    void SetUp() override { MessageSink::instance().clear(); }
    void TearDown() override { MessageSink::instance().clear(); }

    // The exception a call threw, or none.
    template <typename Call> static std::unique_ptr<CFileException> thrown_by(Call &&call)
    {
        try {
            call();
        } catch (CFileException *e) {
            // The caught pointer belongs to the catcher, and the unique_ptr takes it over so that
            // a failing check cannot leak it.
            return std::unique_ptr<CFileException>(e);
        }
        return nullptr;
    }
};

TEST_F(Files, WhatIsWrittenIsReadBackWhereverTheFileIsSought)
{
    CFile file;
    ASSERT_TRUE(file.Open("C:\\volume.kv", CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    EXPECT_STREQ(file.GetFileName(), "volume.kv");
    const char header[] = "KORV header";
    // Twelve bytes go out: the eleven characters and the terminating zero, which sizeof counts.
    file.Write(header, sizeof(header));
    EXPECT_EQ(file.GetPosition(), sizeof(header));
    EXPECT_EQ(file.Seek(5, CFile::begin), 5u);
    char part[7] = {};
    // Reading 6 bytes from offset 5 gives "header" and leaves the position at 11; the array's
    // seventh byte stays zero and ends the string.
    EXPECT_EQ(file.Read(part, 6), 6u);
    EXPECT_STREQ(part, "header");
    // Relative to the current position: 11 - 2 = 9.
    EXPECT_EQ(file.Seek(-2, CFile::current), 9u);
    EXPECT_EQ(file.SeekToEnd(), sizeof(header));
    EXPECT_EQ(file.Read(part, sizeof(part)), 0u) << "reading at the end is no error";

    // SetLength also moves the position to the new end, both when the file grows and when it is
    // cut.
    file.SetLength(4096);
    EXPECT_EQ(file.GetLength(), 4096u);
    EXPECT_EQ(file.GetPosition(), 4096u);
    file.SetLength(4);
    EXPECT_EQ(file.GetLength(), 4u);
    file.Flush();
    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 4u);
    EXPECT_STREQ(status.m_szFullName, "C:\\volume.kv");
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);
    EXPECT_GT(status.m_mtime.GetTime(), 0);
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);

    // Opening without modeNoTruncate starts the file again; with it the bytes stay.
    CFile kept("C:\\volume.kv", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead);
    EXPECT_EQ(kept.GetLength(), 4u);
    kept.Close();
    CFile::Rename("C:\\volume.kv", "C:\\renamed.kv");
    // The static GetStatus reports a missing file by returning FALSE and does not throw, so it can
    // serve to show that the old name is gone.
    EXPECT_FALSE(CFile::GetStatus("C:\\volume.kv", status));
    ASSERT_TRUE(CFile::GetStatus("C:\\renamed.kv", status));
    CFile::Remove("C:\\renamed.kv");
    EXPECT_FALSE(CFile::GetStatus("C:\\renamed.kv", status));
}

TEST_F(Files, AFailedCallGivesTheCauseTheFrameworkMakesOfTheError)
{
    // Stays open, shared with nobody, to the end of the test; the sharing violation below depends
    // on it. The file gone.kv is closed at once by its block, so it can be the source of the
    // rename.
    CFile existing("C:\\held.kv", CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    { CFile gone("C:\\gone.kv", CFile::modeCreate | CFile::modeWrite); }
    struct Case {
        const char *name;
        std::function<void()> call;
        int cause;
        LONG error;
        const char *file;
    };
    // Returns a call that is not run yet and holds copies of its path and flags; the constructor
    // throws only when thrown_by invokes it.
    auto open = [](const char *path, UINT flags) { return [=] { CFile file(path, flags); }; };
    // The file expected in the exception is the one the call was about; for the rename that is the
    // old name, even though the new name is the one already taken.
    const Case cases[] = {
        {"a file that is not there", open("C:\\missing.kv", CFile::modeRead), CFileException::fileNotFound,
         ERROR_FILE_NOT_FOUND, "C:\\missing.kv"},
        {"a folder that is not there", open("C:\\no such folder\\a.kv", CFile::modeRead), CFileException::badPath,
         ERROR_PATH_NOT_FOUND, "C:\\no such folder\\a.kv"},
        {"a file another open shares with nobody", open("C:\\held.kv", CFile::modeRead | CFile::shareDenyNone),
         CFileException::sharingViolation, ERROR_SHARING_VIOLATION, "C:\\held.kv"},
        {"removing what is not there", [] { CFile::Remove("C:\\missing.kv"); }, CFileException::fileNotFound,
         ERROR_FILE_NOT_FOUND, "C:\\missing.kv"},
        {"renaming onto a file", [] { CFile::Rename("C:\\gone.kv", "C:\\held.kv"); }, CFileException::accessDenied,
         ERROR_ALREADY_EXISTS, "C:\\gone.kv"},
    };
    for (const Case &one : cases) {
        auto e = thrown_by(one.call);
        ASSERT_NE(e, nullptr) << one.name;
        EXPECT_EQ(e->m_cause, one.cause) << one.name;
        EXPECT_EQ(e->m_lOsError, one.error) << one.name;
        EXPECT_STREQ(e->m_strFileName, one.file) << one.name;
    }

    // Open with an exception object fills it in and returns FALSE, where the constructor would
    // throw; the file object is left without a handle.
    CFileException reason;
    CFile file;
    EXPECT_FALSE(file.Open("C:\\missing.kv", CFile::modeReadWrite, &reason));
    EXPECT_EQ(reason.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
}

TEST_F(Files, ReadingFromAFileOpenOnlyForWritingIsRefused)
{
    CFile file("C:\\log.txt", CFile::modeCreate | CFile::modeWrite);
    file.Write("entry", 5);
    char back[5];
    // The write before it succeeded on the same handle, so the refusal comes from the missing read
    // access and not from a bad file.
    auto e = thrown_by([&] { file.Read(back, sizeof(back)); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    EXPECT_STREQ(e->m_strFileName, "C:\\log.txt");
}

TEST(FileException, ErrorsMapToTheFrameworksCauses)
{
    // Several errors share a cause, such as the two disk full codes, so the cause alone does not
    // give the system error back.
    const std::pair<LONG, int> mapping[] = {
        {ERROR_SUCCESS, CFileException::none},
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_INVALID_HANDLE, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_FILE_EXISTS, CFileException::accessDenied},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_NOT_READY, CFileException::hardIO},
        {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_BAD_EXE_FORMAT, CFileException::invalidFile},
        {ERROR_NOT_SUPPORTED, CFileException::genericException},
    };
    for (auto [error, cause] : mapping)
        EXPECT_EQ(CFileException::OsErrorToException(error), cause) << error;
}

TEST(FileException, ReportErrorShowsTheFrameworksTextWithTheFilesName)
{
    MessageSink &sink = MessageSink::instance();
    sink.clear();
    struct Case {
        int cause;
        const char *file;
        const char *text;
    };
    // The text depends on the cause and the file name alone; the system error is -1 in each row. A
    // null name is shown as an unnamed file.
    const Case cases[] = {
        {CFileException::fileNotFound, "C:\\secret.kv", "C:\\secret.kv was not found."},
        {CFileException::accessDenied, "A:\\key.bin", "Access to A:\\key.bin was denied."},
        {CFileException::diskFull, nullptr, "Disk full while accessing an unnamed file."},
        {CFileException::sharingViolation, "C:\\held.kv", "A sharing violation occurred while accessing C:\\held.kv."},
        {CFileException::genericException, "C:\\x", "An unknown error occurred while accessing C:\\x."},
    };
    for (const Case &one : cases) {
        sink.clear();
        // Scripted again for each row because clear comes first; ReportError returns this answer
        // as the button pressed.
        sink.script_answers({IDRETRY});
        CFileException e(one.cause, -1, one.file);
        EXPECT_EQ(e.ReportError(MB_RETRYCANCEL | MB_ICONHAND), IDRETRY) << one.text;
        auto shown = sink.shown();
        ASSERT_EQ(shown.size(), 1u) << one.text;
        EXPECT_EQ(shown[0].text, one.text);
        EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONHAND));
        // Eight bytes leave room for 7 characters and the terminating zero, so the first row gives
        // "C:\\secr".
        char text[8] = {};
        EXPECT_TRUE(e.GetErrorMessage(text, sizeof(text)));
        EXPECT_EQ(std::string(text), std::string(one.text).substr(0, 7)) << "cut to the buffer";
    }

    // A cause the framework has no text for shows its general prompt.
    sink.clear();
    CFileException odd(99);
    odd.ReportError();
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].text, "No error message is available.");
    sink.clear();
}

TEST(FileException, AThrownExceptionIsFreedByDelete)
{
    bool caught = false;
    try {
        CFileException::ThrowOsError(ERROR_ACCESS_DENIED, "C:\\a");
    } catch (CFileException *e) {
        caught = e->IsKindOf(RUNTIME_CLASS(CException)) && e->m_cause == CFileException::accessDenied;
        // Called after the last use of e, since the object is gone afterwards; Delete is how a
        // caught framework exception is released.
        e->Delete();
    }
    EXPECT_TRUE(caught);
}

} // namespace
