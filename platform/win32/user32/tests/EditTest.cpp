// Edit controls: typing under a limit, selecting and replacing, the keyboard, the clipboard,
// lines of a multi-line control and what the parent hears.
#include "ControlFixture.h"

#include <cstring>

namespace user32_test {
namespace {

// Drives edit controls with messages and keys, then checks the text, the selection, the style bits
// and the notifications their parent received. Characters go in through type() and input(), while
// press() and hold() stand for keys, so both the character and the key handling are exercised. The
// message log and the reaction hook come from the fixture: a test clears the log before the step
// it measures, and the hook lets it act in the middle of a notification.
class Edit : public ControlTest {
protected:
    // The ends are fetched through the two pointers because the message's own return value packs
    // them into 16 bits apiece. The end is exclusive, and two equal values mean a bare caret with
    // nothing selected.
    static std::pair<DWORD, DWORD> selection(HWND edit)
    {
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // The modifier goes down before the inner key and up after it, so the control finds it held
    // while it handles that key. Without the last line it would stay down for whatever the test
    // presses next.
    static void hold(HWND edit, WPARAM key, WPARAM pressed)
    {
        input(edit, WM_KEYDOWN, key, 1);
        press(edit, pressed);
        input(edit, WM_KEYUP, key, 1);
    }
};

TEST_F(Edit, TypingUnderALimitStopsAtItAndTellsOfMaxText)
{
    HWND edit = control("Edit", ES_AUTOHSCROLL, 5);
    SendMessageA(edit, EM_LIMITTEXT, 3, 0);
    type(edit, "ab");
    // Forgets what "ab" caused. Of the next two characters, "c" still fits and yields the update
    // and change pair, while "d" is refused and yields EN_MAXTEXT alone.
    message_log().clear();
    type(edit, "cd");
    EXPECT_EQ(text_of(edit), "abc");
    EXPECT_EQ(notifications(), (Notifications{{5, EN_UPDATE}, {5, EN_CHANGE}, {5, EN_MAXTEXT}}));
    EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
    // The limit holds back the user, not the program.
    SetWindowTextA(edit, "longer than three");
    EXPECT_EQ(text_of(edit), "longer than three");
    // Setting the text from the program also clears the modified flag, which the typing above had
    // raised.
    EXPECT_FALSE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(Edit, DefaultLimitIsThirtyThousandAndZeroLiftsIt)
{
    HWND edit = control("Edit", 0, 1);
    HWND multi = control("Edit", ES_MULTILINE, 2);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 30000);
    // Zero does not forbid typing: it raises the limit to the largest value, which differs between
    // single-line and multi-line controls.
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
    SendMessageA(multi, EM_SETLIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    EXPECT_EQ(SendMessageA(multi, EM_GETLIMITTEXT, 0, 0), 0xFFFFFFFF);
}

// One EM_SETSEL request, the range it should give once put in order and clamped, and what "abcdef"
// becomes when that range is replaced by "[]".
struct SelectCase {
    INT_PTR start;
    INT_PTR end;
    std::pair<DWORD, DWORD> selected;
    const char *after_replacing;
};

TEST_F(Edit, SetSelAndReplaceSelWorkOnTheRangeAsGiven)
{
    // An end of -1 means the end of the text, 4 to 2 is turned round to 2 to 4, and 100 is cut to
    // the length, 6. An empty range at 6 replaces nothing, so the brackets are appended.
    const SelectCase cases[] = {
        {0, -1, {0, 6}, "[]"},        {2, 4, {2, 4}, "ab[]ef"}, {4, 2, {2, 4}, "ab[]ef"},
        {3, 100, {3, 6}, "abc[]"},    {6, 6, {6, 6}, "abcdef[]"},
    };
    HWND edit = control("Edit", 0, 1);
    for (const SelectCase &c : cases) {
        SCOPED_TRACE(c.after_replacing);
        SetWindowTextA(edit, "abcdef");
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(selection(edit), c.selected);
        SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("[]"));
        EXPECT_EQ(text_of(edit), c.after_replacing);
        // The inserted text is two characters long and the caret ends up behind it: a range
        // starting at 2 leaves it at 4.
        DWORD caret = c.selected.first + 2;
        EXPECT_EQ(selection(edit), std::pair(caret, caret));
    }
}

TEST_F(Edit, ArrowsWithShiftSelectAndBackspaceTakesTheSelection)
{
    HWND edit = control("Edit", 0, 1);
    SetFocus(edit);
    type(edit, "hello");
    press(edit, VK_HOME);
    // The caret stands at 1, and two shifted steps stretch the selection to 3, over "el".
    press(edit, VK_RIGHT);
    hold(edit, VK_SHIFT, VK_RIGHT);
    hold(edit, VK_SHIFT, VK_RIGHT);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>(1, 3)));
    input(edit, WM_CHAR, '\b');
    EXPECT_EQ(text_of(edit), "hlo");
    // End and Backspace take the "o" and leave "hl"; Home and Delete then take the "h".
    press(edit, VK_END);
    input(edit, WM_CHAR, '\b');
    press(edit, VK_HOME);
    press(edit, VK_DELETE);
    EXPECT_EQ(text_of(edit), "l");
}

TEST_F(Edit, StylesShapeWhatIsTyped)
{
    struct Case {
        DWORD style;
        const char *typed;
        const char *kept;
    };
    // ES_NUMBER drops the characters that are no digits and keeps the rest. The last row shows
    // that a plain single-line edit takes neither a return nor a tab.
    const Case cases[] = {{ES_UPPERCASE, "aBc1", "ABC1"},
                          {ES_LOWERCASE, "aBc1", "abc1"},
                          {ES_NUMBER, "1a2-3", "123"},
                          {ES_READONLY, "abc", ""},
                          {0, "a\rb\tc", "abc"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        HWND edit = control("Edit", c.style, 1);
        type(edit, c.typed);
        EXPECT_EQ(text_of(edit), c.kept);
        DestroyWindow(edit);
    }
}

TEST_F(Edit, CutAndPasteGoThroughTheClipboardButNeverForAPassword)
{
    HWND source = control("Edit", 0, 1, "secret words");
    HWND target = control("Edit", 0, 2);
    HWND password = control("Edit", ES_PASSWORD, 3, "hunter2");
    SendMessageA(source, EM_SETSEL, 0, 6);
    SendMessageA(source, WM_CUT, 0, 0);
    EXPECT_EQ(text_of(source), " words");
    SendMessageA(target, WM_PASTE, 0, 0);
    EXPECT_EQ(text_of(target), "secret");

    SendMessageA(password, EM_SETSEL, 0, -1);
    // Neither message may touch the clipboard or the text, so "secret" from the first cut must
    // still be there for the paste below.
    SendMessageA(password, WM_COPY, 0, 0);
    SendMessageA(password, WM_CUT, 0, 0);
    EXPECT_EQ(text_of(password), "hunter2");
    SendMessageA(target, EM_SETSEL, 0, -1);
    // This is the character Ctrl+V produces. It replaces the selected text with the clipboard's,
    // so a leaked password would show up in the target.
    type(target, "\x16");
    EXPECT_EQ(text_of(target), "secret");
}

TEST_F(Edit, ControlKeysCopyAndPasteAsTheyAreTranslated)
{
    HWND source = control("Edit", 0, 1, "copied");
    HWND target = control("Edit", 0, 2);
    SendMessageA(source, EM_SETSEL, 0, -1);
    hold(source, VK_CONTROL, 'C');
    // The first paste leaves the caret behind the pasted text, so the second one appends to it.
    hold(target, VK_CONTROL, 'V');
    hold(target, VK_CONTROL, 'V');
    EXPECT_EQ(text_of(target), "copiedcopied");
}

TEST_F(Edit, PasswordCharacterIsAnAsteriskUntilChanged)
{
    HWND password = control("Edit", ES_PASSWORD, 1);
    HWND plain = control("Edit", 0, 2);
    EXPECT_EQ(SendMessageA(password, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(SendMessageA(plain, EM_GETPASSWORDCHAR, 0, 0), 0);
    // The character and the style go together: setting one adds ES_PASSWORD to a plain edit, and
    // setting zero takes it away again.
    SendMessageA(plain, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(SendMessageA(plain, EM_GETPASSWORDCHAR, 0, 0), '#');
    EXPECT_TRUE(GetWindowLongPtrA(plain, GWL_STYLE) & ES_PASSWORD);
    SendMessageA(password, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongPtrA(password, GWL_STYLE) & ES_PASSWORD);
}

TEST_F(Edit, MultiLineTextHasLinesByItsBreaks)
{
    HWND edit = control("Edit", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 1);
    SetFocus(edit);
    // A typed return is stored as two characters. "one" and its break fill 0 to 4, so the second
    // line starts at 5; "two2" and its break take six more, so the empty third line starts at 11.
    type(edit, "one\rtwo2\r");
    EXPECT_EQ(text_of(edit), "one\r\ntwo2\r\n");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 1, 0), 5);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 2, 0), 11);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 3, 0), -1);
    // The argument is a character index and not a line number: 6 lies inside "two2".
    EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, 6, 0), 4);
    EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, 6, 0), 1);
    char line[16] = {};
    // EM_GETLINE reads the buffer's size from its first word, and the copied line gets no
    // terminating null, so the returned count has to give the length.
    WORD room = sizeof line;
    std::memcpy(line, &room, sizeof room);
    EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 4);
    EXPECT_EQ(std::string(line, 4), "two2");
    // Up keeps the column as far as the line allows; a line break is one step.
    press(edit, VK_UP);
    // Up went from 11 to 5 and End goes on to 9, column 4. The line above has three characters, so
    // the next Up stops at 3, and Right then crosses both break characters to 5.
    press(edit, VK_END);
    press(edit, VK_UP);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>(3, 3)));
    press(edit, VK_RIGHT);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>(5, 5)));
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
}

TEST_F(Edit, DialogCodeWantsAllKeysOnlyForAMultiLineThatWantsReturn)
{
    // A dialog asks for these flags before it uses a key itself. With DLGC_WANTALLKEYS added,
    // Enter reaches the edit instead of the default button.
    const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    EXPECT_EQ(SendMessageA(control("Edit", 0, 1), WM_GETDLGCODE, 0, 0), base);
    EXPECT_EQ(SendMessageA(control("Edit", ES_MULTILINE, 2), WM_GETDLGCODE, 0, 0), base);
    EXPECT_EQ(SendMessageA(control("Edit", ES_MULTILINE | ES_WANTRETURN, 3), WM_GETDLGCODE, 0, 0),
              base | DLGC_WANTALLKEYS);
}

TEST_F(Edit, FocusAndProgramTextAreTold)
{
    HWND edit = control("Edit", 0, 4);
    HWND multi = control("Edit", ES_MULTILINE, 5);
    SetFocus(edit);
    SetWindowTextA(edit, "x");
    // Program text in the multi-line control sends no update or change, so nothing from id 5 is
    // expected before its focus.
    SetWindowTextA(multi, "y");
    SetFocus(multi);
    EXPECT_EQ(notifications(), (Notifications{{4, EN_SETFOCUS}, {4, EN_UPDATE}, {4, EN_CHANGE}, {4, EN_KILLFOCUS},
                                              {5, EN_SETFOCUS}}));
}

TEST_F(Edit, ReadOnlyCanBeSwitchedAndStillCopies)
{
    HWND edit = control("Edit", 0, 1, "fixed");
    EXPECT_TRUE(SendMessageA(edit, EM_SETREADONLY, TRUE, 0));
    SendMessageA(edit, EM_SETSEL, 0, -1);
    input(edit, WM_CHAR, '\b');
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(text_of(edit), "fixed");
    HWND target = control("Edit", 0, 2);
    SendMessageA(target, WM_PASTE, 0, 0);
    EXPECT_EQ(text_of(target), "fixed");
    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    // The selection made while the control was read-only still stands, so one Backspace empties
    // it.
    input(edit, WM_CHAR, '\b');
    EXPECT_EQ(text_of(edit), "");
}

TEST_F(Edit, EditDestroyedInsideItsChangeNotificationIsGone)
{
    HWND edit = control("Edit", 0, 6);
    // The hook runs while the edit is still handling the typed character, so the control must cope
    // with its own destruction before that handling returns.
    reaction() = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (window == parent() && message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE)
            DestroyWindow(edit);
        return std::nullopt;
    };
    type(edit, "a");
    EXPECT_FALSE(IsWindow(edit));
    // The handle is dead by now: input is not delivered, and a message sent to it yields 0.
    EXPECT_FALSE(win32::ui::deliver_input(edit, WM_CHAR, 'b', 1));
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 0);
}

} // namespace
} // namespace user32_test
