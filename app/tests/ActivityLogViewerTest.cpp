// The activity-log viewer as the engine's hook opens it: the records in file order with a blank
// line after each, Clear Log asked first and then emptying the log and its file, and the empty
// log's message instead of the viewer afterwards.
#include "DialogsFixture.h"

namespace app::testing {
namespace {

class ViewingTheLog : public DialogsOnAMachine {
protected:
    // A protected log of three records, saved to its file as the program's exit saves it.
    void write_three_records()
    {
        ASSERT_TRUE(passwords.SetLogPassword("LogPass1"));
        ASSERT_TRUE(log.Load());
        log.SetMode(1);
        ASSERT_TRUE(log.AddRecord(""));
        ASSERT_TRUE(log.AddRecord("C:\\Data\\first.qvd"));
        ASSERT_TRUE(log.AddRecord("C:\\Data\\second.qvd"));
        ASSERT_TRUE(log.Save(FALSE));
        ASSERT_TRUE(std::filesystem::exists(log_file()));
    }
    std::filesystem::path log_file() const { return machine.c_drive("WINDOWS/system32/QVDrv.Log"); }
    std::string expected_text() const
    {
        std::string text;
        for (INT_PTR i = 0; i < log.GetLines().GetSize(); ++i)
            text += std::string(log.GetLines()[i].GetString()) + "\r\n\r\n";
        return text;
    }
};

TEST_F(ViewingTheLog, ShowsEveryRecordThenClearsOnlyWhenTheUserAgrees)
{
    write_three_records();
    ASSERT_EQ(log.GetLines().GetSize(), 3);
    const std::string all = expected_text();
    std::string seen_text, after_cancel, after_clear;
    bool still_open_after_clear = false;
    answer_with({IDCANCEL, IDOK});
    person_does({
        [&](HWND d) { seen_text = item_text(d, IDC_LOG_TEXT); },
        click(IDOK),
        [&](HWND d) { after_cancel = item_text(d, IDC_LOG_TEXT); },
        click(IDOK),
        [&](HWND d) {
            after_clear = item_text(d, IDC_LOG_TEXT);
            still_open_after_clear = IsWindowVisible(d);
        },
        click(IDCANCEL),
    });
    log.View();
    EXPECT_FALSE(person_ran_out());
    EXPECT_EQ(seen_text, all);
    EXPECT_EQ(all.substr(all.size() - 4), "\r\n\r\n") << "the text ends in a blank line";
    EXPECT_EQ(after_cancel, all) << "Cancel keeps the records";
    EXPECT_EQ(after_clear, "");
    EXPECT_TRUE(still_open_after_clear);
    EXPECT_EQ(shown_texts(), strings({IDS_CONFIRM_DELETE_LOG, IDS_CONFIRM_DELETE_LOG}));
    EXPECT_EQ(shown()[0].style & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(log_file())) << "the log's file goes with its records";

    win32::ui::MessageSink::instance().clear();
    log.View();
    EXPECT_EQ(shown_texts(), strings({IDS_LOG_EMPTY})) << "an empty log opens no viewer";
}

TEST_F(ViewingTheLog, CancellingTheQuestionLeavesTheFileAsItWas)
{
    write_three_records();
    std::string before = [&] {
        std::ifstream in(log_file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    answer_with({IDCANCEL});
    person_does({click(IDOK), click(IDCANCEL)});
    log.View();
    EXPECT_EQ(log.GetLines().GetSize(), 3);
    std::ifstream in(log_file(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

} // namespace
} // namespace app::testing
