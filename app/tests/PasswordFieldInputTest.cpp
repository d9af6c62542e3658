// Bad input in every text field of the password dialogs, as one table: each entry is refused
// with the dialog's own message and leaves the stored password and hint as they were, or is
// accepted and stored exactly as typed.
#include "PasswordDialogFixture.h"

#include "app/AppPsw.h"
#include "app/ChPsw.h"
#include "engine/ActivityLog.h"

namespace app::testing {
namespace {

// The kinds of bad input every field is tried with.
const std::string blanks = "   ";
const std::string high_bytes = "Gr\xFC\xDF\x65 \x80\xA7\xFF"; // CP-1252: u-umlaut, sharp s, euro, section, y-umlaut
const std::string control = "tab\there\x01\x1B\x7F";
const std::string too_long(256, 'w');
const std::string long_hint(300, 'h');

class PasswordFieldInput : public PasswordDialogs {
protected:
    // What a field's dialog left: its messages, the stored application password and its hint.
    struct Left {
        std::vector<std::string> messages;
        std::string password, hint;
    };

    // The set-up dialog with `password` in both password fields and `hint`; the person cancels
    // a dialog the entry left open (and agrees to the cancel question).
    Left set_up(const std::string &password, const std::string &hint)
    {
        CAppPsw dialog(passwords);
        person_does({type(IDC_NEW_PASSWORD, password), type(IDC_CONFIRM_PASSWORD, password),
                     type(IDC_APPPSW_HINT, hint), click(IDOK), click(IDCANCEL)});
        dialog.DoModal();
        return left();
    }
    // The change dialog over the password "Current1" and the hint "old hint".
    Left change(const std::string &current, const std::string &password, const std::string &hint)
    {
        EXPECT_TRUE(passwords.SetApplPassword("Current1"));
        set_hint_value("PassWordAns", "old hint");
        CActivityLog log(passwords);
        CChPsw dialog(passwords, log);
        person_does({type(IDC_CURRENT_PASSWORD, current), type(IDC_NEW_PASSWORD, password),
                     type(IDC_CONFIRM_PASSWORD, password), type(IDC_CHPSW_HINT, hint), click(IDOK),
                     click(IDCANCEL)});
        dialog.DoModal();
        return left();
    }
    // The prompt for the known password "Open5esame" with one entry, then Cancel.
    Left ask(const std::string &typed)
    {
        EXPECT_TRUE(passwords.SetApplPassword("Open5esame"));
        person_does({type(IDC_TYPED_PASSWORD, typed), click(IDOK), click(IDCANCEL)});
        EXPECT_FALSE(VerifyPassword("Open5esame", PASSWORD_MODE_APPLICATION));
        return left();
    }
    Left left() const
    {
        std::vector<std::string> messages = shown_texts();
        return {messages, stored_slot(SLOT_APPL_PASSWORD), hint_value("PassWordAns")};
    }
    // Each case starts from no password, no hint and no boxes.
    void start_case()
    {
        win32::ui::MessageSink::instance().clear();
        ASSERT_TRUE(passwords.SetApplPassword(""));
        CRegistryAccess::DeleteValue(HKEY_CURRENT_USER, "Software\\Korvana", "PassWordAns");
    }
};

TEST_F(PasswordFieldInput, EachFieldRefusesItsBadInputWithItsMessageOrKeepsItAsTyped)
{
    enum Field { SET_PASSWORD, SET_HINT, CHANGE_CURRENT, CHANGE_NEW, ASK_TYPED };
    struct Case {
        const char *what;
        Field field;
        std::string text;
        UINT refusal; // 0: accepted
    };
    const Case cases[] = {
        {"set-up password empty", SET_PASSWORD, "", IDS_ENTER_PASSWORD},
        {"set-up password blanks", SET_PASSWORD, blanks, 0},
        {"set-up password too long", SET_PASSWORD, too_long, IDS_PASSWORD_NOT_STORED},
        {"set-up password high bytes", SET_PASSWORD, high_bytes, 0},
        {"set-up password control characters", SET_PASSWORD, control, 0},
        {"set-up hint empty", SET_HINT, "", IDS_ENTER_HINT},
        {"set-up hint blanks", SET_HINT, blanks, 0},
        {"set-up hint long", SET_HINT, long_hint, 0},
        {"set-up hint high bytes", SET_HINT, high_bytes, 0},
        {"set-up hint control characters", SET_HINT, control, 0},
        {"current password empty", CHANGE_CURRENT, "", IDS_PASSWORD_INVALID},
        {"current password blanks", CHANGE_CURRENT, blanks, IDS_PASSWORD_INVALID},
        {"current password too long", CHANGE_CURRENT, too_long, IDS_PASSWORD_INVALID},
        {"current password high bytes", CHANGE_CURRENT, high_bytes, IDS_PASSWORD_INVALID},
        {"current password control characters", CHANGE_CURRENT, control, IDS_PASSWORD_INVALID},
        {"new password blanks", CHANGE_NEW, blanks, 0},
        {"new password too long", CHANGE_NEW, too_long, IDS_PASSWORD_NOT_STORED},
        {"new password high bytes", CHANGE_NEW, high_bytes, 0},
        {"new password control characters", CHANGE_NEW, control, 0},
        {"typed password empty", ASK_TYPED, "", IDS_PASSWORD_INVALID},
        {"typed password blanks", ASK_TYPED, blanks, IDS_PASSWORD_INVALID},
        {"typed password too long", ASK_TYPED, too_long, IDS_PASSWORD_INVALID},
        {"typed password high bytes", ASK_TYPED, high_bytes, IDS_PASSWORD_INVALID},
        {"typed password control characters", ASK_TYPED, control, IDS_PASSWORD_INVALID},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start_case();
        Left before = left();
        Left after;
        switch (c.field) {
        case SET_PASSWORD:
            after = set_up(c.text, "a hint");
            break;
        case SET_HINT:
            after = set_up("Right1", c.text);
            break;
        case CHANGE_CURRENT:
            before = {{}, "Current1", "old hint"};
            after = change(c.text, "New1", "new hint");
            break;
        case CHANGE_NEW:
            before = {{}, "Current1", "old hint"};
            after = change("Current1", c.text, "new hint");
            break;
        case ASK_TYPED:
            before = {{}, "Open5esame", before.hint};
            after = ask(c.text);
            break;
        }
        if (c.refusal != 0) {
            ASSERT_FALSE(after.messages.empty());
            EXPECT_EQ(after.messages[0], program_string(c.refusal));
            EXPECT_EQ(after.password, before.password) << "nothing changed";
            EXPECT_EQ(after.hint, before.hint) << "nothing changed";
            continue;
        }
        // The change says it was made; the set-up closes without a word.
        std::vector<std::string> said;
        if (c.field == CHANGE_NEW)
            said.push_back(program_string(IDS_PASSWORD_CHANGED));
        EXPECT_EQ(after.messages, said);
        switch (c.field) {
        case SET_PASSWORD:
            EXPECT_EQ(after.password, c.text);
            break;
        case SET_HINT:
            EXPECT_EQ(after.hint, c.text) << "the hint reads back whole";
            break;
        default:
            EXPECT_EQ(after.password, c.text);
            EXPECT_EQ(after.hint, "new hint");
        }
    }
    EXPECT_FALSE(person_ran_out());
}

} // namespace
} // namespace app::testing
