// The Options dialog on a machine with the program's application object and main window: what
// it shows for the stored values, each option written under its value on OK and nothing on
// Cancel, the effects OK has at once (the idle timer, the tray icon, the container icon key),
// the activity-log box setting up and asking for the log password, the idle minutes refused
// outside 1 to 49, and Help handing the page to the system's opener.
#include "DialogsFixture.h"

#include "app/BrowserLauncher.h"
#include "app/Dlgoption.h"
#include "app/MainFrm.h"
#include "app/Options.h"
#include "app/Velmorer.h"

#include <chrono>
#include <thread>

namespace app::testing {
namespace {

constexpr const char *option_key = "Software\\Korvana\\Option";

// Each test starts with the first-run values in the registry, then an application object with its
// driver open and its volumes loaded, then a main frame the dialog can act on. Tests change the
// registry through the helpers, open the dialog with run() and read the outcome back from the
// registry, the frame or the log.
class SettingOptions : public DialogsOnAMachine {
protected:
    void SetUp() override
    {
        DialogsOnAMachine::SetUp();
        write_first_run_defaults();
        // The container file type as start-up registers it.
        create_key(HKEY_CLASSES_ROOT, "KvrDt\\DefaultIcon");
        program = std::make_unique<CVelmorerApp>();
        ASSERT_TRUE(program->GetDriverClient().Open());
        program->GetVolumeStore().Load();
        // An MFC frame window deletes itself once its window is destroyed, so the fixture keeps a
        // plain pointer and TearDown calls DestroyWindow, not delete.
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        program->m_pMainWnd = frame;
    }
    // Undoes SetUp in reverse: the window goes while the application object that points to it
    // still exists, and the base fixture goes last.
    void TearDown() override
    {
        if (frame != nullptr && IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        program.reset();
        DialogsOnAMachine::TearDown();
    }

    // The values start-up writes on a first run.
    static void write_first_run_defaults()
    {
        // UnmountTime is left out, which is why the tests that never store it expect "<missing>"
        // there and 5 minutes in the dialog. The names have to match the stored ones letter for
        // letter, AutoUnount1 included.
        for (auto [name, value] : std::initializer_list<std::pair<const char *, DWORD>>{
                 {"AutoMount", 1}, {"CustomDriveLabel", 1}, {"KVFileIcon", 1}, {"AutoUnount1", 1},
                 {"AutoUnount2", 0}, {"AutoTimer", 0}, {"AutoSave", 1}, {"ShowTrayIcon", 1},
                 {"RemoveableMedia", 0}})
            set_flag(name, value);
    }
    // Creates the key when it is not there yet and overwrites an existing value. A failed ASSERT
    // here returns only from this helper, so the calling test still runs on.
    static void set_flag(const char *name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, option_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
        RegCloseKey(key);
    }
    // Stores the text unchecked, so a test can plant minutes that the dialog itself would refuse.
    static void set_minutes(const char *text)
    {
        ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, option_key, "UnmountTime", REG_SZ, text));
    }
    // A value as it is stored: its number, its text, or "<missing>".
    static std::string stored(const char *name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, option_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<missing>";
        BYTE data[300] = {};
        // One byte less than the zeroed buffer is offered, so a text stored without its end mark
        // still ends inside it. A value over 299 bytes makes the query fail and reads as
        // "<missing>".
        DWORD size = sizeof data - 1, type = 0;
        LONG found = RegQueryValueExA(key, name, nullptr, &type, data, &size);
        RegCloseKey(key);
        if (found != ERROR_SUCCESS)
            return "<missing>";
        // A number comes back in decimal, so a DWORD 1 and the text "1" both give "1"; the
        // comparisons do not tell the two types apart.
        if (type == REG_DWORD)
            return std::to_string(*reinterpret_cast<DWORD *>(data));
        return std::string(reinterpret_cast<char *>(data));
    }
    // A failed read and an empty text both count as no icon set.
    static bool container_icon_set()
    {
        char text[REGISTRY_STRING_BUFFER] = {};
        return CRegistryAccess::ReadString(HKEY_CLASSES_ROOT, "KvrDt\\DefaultIcon", text, "") && text[0] != '\0';
    }
    static bool checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

    // Opens a fresh dialog and plays the steps on it, giving back how it was closed. The log and
    // password objects belong to the fixture, so a second run in the same test sees what the first
    // one left.
    INT_PTR run(std::deque<Step> steps)
    {
        // The steps are queued first because DoModal returns only when the dialog has closed; a
        // list must therefore contain the click that closes it.
        person_does(std::move(steps));
        CDlgoption dialog(log, passwords, frame);
        INT_PTR result = dialog.DoModal();
        EXPECT_FALSE(person_ran_out());
        return result;
    }

    std::unique_ptr<CVelmorerApp> program;
    CMainFrame *frame = nullptr;
};

TEST_F(SettingOptions, TheFirstRunsValuesShowAsTheirChoices)
{
    std::map<int, bool> seen;
    std::string minutes;
    const int ids[] = {IDC_OPT_AUTOMOUNT_ENABLE, IDC_OPT_AUTOMOUNT_DISABLE, IDC_OPT_KORVANA_LABEL,
                       IDC_OPT_SYSTEM_LABEL,     IDC_OPT_KORVANA_ICON,      IDC_OPT_SYSTEM_ICON,
                       IDC_OPT_UNMOUNT_AT_LOGOFF, IDC_OPT_UNMOUNT_AT_CLOSE, IDC_OPT_UNMOUNT_WHEN_IDLE,
                       IDC_OPT_AUTOSAVE_ENABLE,  IDC_OPT_AUTOSAVE_DISABLE,  IDC_OPT_TRAY_ENABLE,
                       IDC_OPT_TRAY_DISABLE,     IDC_OPT_PERMIT_REGISTERED, IDC_OPT_ACTIVITY_LOG};
    DWORD range = 0;
    // The boxes, the minutes and the range are copied out by a step, since the controls are gone
    // once run() returns.
    EXPECT_EQ(run({[&](HWND d) {
                       for (int id : ids)
                           seen[id] = checked(d, id);
                       minutes = item_text(d, IDC_OPT_IDLE_MINUTES);
                       range = static_cast<DWORD>(SendDlgItemMessageA(d, IDC_OPT_IDLE_SPIN, UDM_GETRANGE, 0, 0));
                   },
                   click(IDCANCEL)}),
              IDCANCEL);
    // AutoMount works the other way round from AutoSave and ShowTrayIcon: its stored 1 ticks the
    // Disable button, while their 1 ticks Enable.
    const std::map<int, bool> expected = {
        {IDC_OPT_AUTOMOUNT_ENABLE, false},  {IDC_OPT_AUTOMOUNT_DISABLE, true}, {IDC_OPT_KORVANA_LABEL, true},
        {IDC_OPT_SYSTEM_LABEL, false},      {IDC_OPT_KORVANA_ICON, true},      {IDC_OPT_SYSTEM_ICON, false},
        {IDC_OPT_UNMOUNT_AT_LOGOFF, true},  {IDC_OPT_UNMOUNT_AT_CLOSE, false}, {IDC_OPT_UNMOUNT_WHEN_IDLE, false},
        {IDC_OPT_AUTOSAVE_ENABLE, true},    {IDC_OPT_AUTOSAVE_DISABLE, false}, {IDC_OPT_TRAY_ENABLE, true},
        {IDC_OPT_TRAY_DISABLE, false},      {IDC_OPT_PERMIT_REGISTERED, false}, {IDC_OPT_ACTIVITY_LOG, false}};
    EXPECT_EQ(seen, expected);
    // No UnmountTime is stored yet, so the field falls back to 5.
    EXPECT_EQ(minutes, "5");
    // UDM_GETRANGE gives the upper limit in the low word and the lower limit in the high word, so
    // 1 to 49 reads as 1 * 65536 + 49 = 65585.
    EXPECT_EQ(range, static_cast<DWORD>(MAKELONG(49, 1))) << "the spin offers what OK accepts";
}

TEST_F(SettingOptions, OkWritesEveryOptionAndAppliesItsEffectsAtOnce)
{
    // The icon is there and the timer stopped beforehand, so the opposite state after OK has to
    // come from the dialog.
    ASSERT_NE(frame->m_pTrayIcon, nullptr);
    ASSERT_EQ(frame->m_IdleTimer, 0u);
    answer_with({IDOK});
    // Radio buttons are clicked on the side not yet chosen, while a click on a check box flips it:
    // the logoff box goes from 1 to 0 and the close box from 0 to 1.
    EXPECT_EQ(run({click(IDC_OPT_AUTOMOUNT_ENABLE), click(IDC_OPT_SYSTEM_LABEL), click(IDC_OPT_SYSTEM_ICON),
                   click(IDC_OPT_UNMOUNT_AT_LOGOFF), click(IDC_OPT_UNMOUNT_AT_CLOSE), click(IDC_OPT_AUTOSAVE_DISABLE),
                   click(IDC_OPT_TRAY_DISABLE), click(IDC_OPT_PERMIT_REGISTERED), click(IDC_OPT_UNMOUNT_WHEN_IDLE),
                   type(IDC_OPT_IDLE_MINUTES, "12"), click(IDOK)}),
              IDOK);
    // Exactly one message is expected, the one for changing the icon choice, and the single IDOK
    // above answers it.
    EXPECT_EQ(shown_texts(), strings({IDS_SYSTEM_ICON_LATER}));
    // LogPasswd was not among the first-run values, yet OK stores it as 0 because the log box is
    // clear.
    const std::map<std::string, std::string> first = {
        {"AutoMount", "0"}, {"CustomDriveLabel", "0"}, {"KVFileIcon", "0"}, {"AutoUnount1", "0"},
        {"AutoUnount2", "1"}, {"AutoSave", "0"}, {"ShowTrayIcon", "0"}, {"RemoveableMedia", "1"},
        {"AutoTimer", "1"}, {"UnmountTime", "12"}, {"LogPasswd", "0"}};
    for (const auto &[name, value] : first)
        EXPECT_EQ(stored(name.c_str()), value) << name;
    EXPECT_EQ(frame->m_pTrayIcon, nullptr) << "the tray icon is gone";
    EXPECT_NE(frame->m_IdleTimer, 0u) << "the idle timer runs";
    EXPECT_FALSE(container_icon_set());

    // And back again.
    win32::ui::MessageSink::instance().clear();
    answer_with({IDOK});
    // The four check boxes get the same clicks as before, because a second click flips them back;
    // the radio buttons need their opposite partners.
    EXPECT_EQ(run({click(IDC_OPT_AUTOMOUNT_DISABLE), click(IDC_OPT_KORVANA_LABEL), click(IDC_OPT_KORVANA_ICON),
                   click(IDC_OPT_UNMOUNT_AT_LOGOFF), click(IDC_OPT_UNMOUNT_AT_CLOSE), click(IDC_OPT_AUTOSAVE_ENABLE),
                   click(IDC_OPT_TRAY_ENABLE), click(IDC_OPT_PERMIT_REGISTERED), click(IDC_OPT_UNMOUNT_WHEN_IDLE),
                   click(IDOK)}),
              IDOK);
    EXPECT_EQ(shown_texts(), strings({IDS_KORVANA_ICON_LATER}));
    // With the idle box cleared, OK overwrites the earlier 12 with an empty text. The value still
    // exists, so stored() gives "" and not "<missing>".
    const std::map<std::string, std::string> second = {
        {"AutoMount", "1"}, {"CustomDriveLabel", "1"}, {"KVFileIcon", "1"}, {"AutoUnount1", "1"},
        {"AutoUnount2", "0"}, {"AutoSave", "1"}, {"ShowTrayIcon", "1"}, {"RemoveableMedia", "0"},
        {"AutoTimer", "0"}, {"UnmountTime", ""}};
    for (const auto &[name, value] : second)
        EXPECT_EQ(stored(name.c_str()), value) << name;
    EXPECT_NE(frame->m_pTrayIcon, nullptr) << "the tray icon is back";
    EXPECT_EQ(frame->m_IdleTimer, 0u) << "the idle timer stopped";
    EXPECT_TRUE(container_icon_set());
}

TEST_F(SettingOptions, CancelWritesNothing)
{
    answer_with({IDOK});
    EXPECT_EQ(run({click(IDC_OPT_AUTOMOUNT_ENABLE), click(IDC_OPT_TRAY_DISABLE), click(IDC_OPT_UNMOUNT_WHEN_IDLE),
                   type(IDC_OPT_IDLE_MINUTES, "9"), click(IDCANCEL)}),
              IDCANCEL);
    EXPECT_EQ(stored("AutoMount"), "1");
    EXPECT_EQ(stored("ShowTrayIcon"), "1");
    EXPECT_EQ(stored("AutoTimer"), "0");
    // Still missing, where an OK with the box clear would have left an empty text: Cancel did not
    // touch the value at all.
    EXPECT_EQ(stored("UnmountTime"), "<missing>");
    EXPECT_NE(frame->m_pTrayIcon, nullptr);
    EXPECT_EQ(frame->m_IdleTimer, 0u);
}

TEST_F(SettingOptions, ValuesOtherThanTheirFlagsShowAsTheOtherChoiceAndAreStoredAsFlags)
{
    // 2 is neither of the flags the dialog stores. AutoMount 2 ticks Disable and goes back as 1,
    // while CustomDriveLabel 2 ticks the system label and goes back as 0, so OK writes what the
    // buttons show and does not keep the odd number.
    set_flag("AutoMount", 2);
    set_flag("CustomDriveLabel", 2);
    bool disable = false, system_label = false;
    run({[&](HWND d) {
             disable = checked(d, IDC_OPT_AUTOMOUNT_DISABLE);
             system_label = checked(d, IDC_OPT_SYSTEM_LABEL);
         },
         click(IDOK)});
    EXPECT_TRUE(disable);
    EXPECT_TRUE(system_label);
    EXPECT_EQ(stored("AutoMount"), "1");
    EXPECT_EQ(stored("CustomDriveLabel"), "0");
}

TEST_F(SettingOptions, StoredMinutesShowOnlyWhenTheIdleUnmountTakesThem)
{
    // 1 and 49 are the ends of the range and are shown as stored; 0 and 50 lie just outside and
    // give 5, as do a negative number, a word and the empty text.
    const std::pair<const char *, const char *> cases[] = {
        {"0", "5"}, {"50", "5"}, {"abc", "5"}, {"", "5"}, {"49", "49"}, {"1", "1"}, {"-3", "5"}};
    for (auto [stored_text, shown] : cases) {
        SCOPED_TRACE(stored_text);
        set_minutes(stored_text);
        std::string minutes;
        // Closing with Cancel leaves the planted text alone, so the shown minutes are the only
        // result of each pass.
        run({[&](HWND d) { minutes = item_text(d, IDC_OPT_IDLE_MINUTES); }, click(IDCANCEL)});
        EXPECT_EQ(minutes, shown);
    }
}

TEST_F(SettingOptions, IdleMinutesOutsideOneToFortyNineAreRefusedAndNothingIsWritten)
{
    const std::string too_long(300, '9');
    // Besides the two neighbours of the range, the list holds texts that a lax reader would take:
    // "1e1" is 10 to a floating-point parser, and 300 nines overflow the integer types.
    for (const char *typed : {"0", "50", "abc", "", "1e1", "-5", "\xe9", too_long.c_str()}) {
        SCOPED_TRACE(typed);
        win32::ui::MessageSink::instance().clear();
        // Set by the step after the refused OK. It can find the minutes field only if the Options
        // dialog is still up, and the Cancel that follows is then what closes it.
        bool still_open = false;
        answer_with({IDOK});
        EXPECT_EQ(run({click(IDC_OPT_UNMOUNT_WHEN_IDLE), type(IDC_OPT_IDLE_MINUTES, typed), click(IDOK),
                       [&](HWND d) { still_open = GetDlgItem(d, IDC_OPT_IDLE_MINUTES) != nullptr; }, click(IDCANCEL)}),
                  IDCANCEL);
        EXPECT_EQ(shown_texts(), strings({IDS_IDLE_MINUTES_RANGE}));
        EXPECT_TRUE(still_open);
        EXPECT_EQ(stored("AutoTimer"), "0");
        EXPECT_EQ(stored("UnmountTime"), "<missing>");
        // A refused OK must not start the timer either, though the idle box was ticked at that
        // moment.
        EXPECT_EQ(frame->m_IdleTimer, 0u);
    }
}

// The field's other bad input: blanks, control characters and CP-1252 digits are refused like
// the numbers out of range; minutes in range are stored as typed, padding included, and the
// idle timer reads them back as their number.
TEST_F(SettingOptions, IdleMinutesAreRefusedOrStoredAsTypedWhateverTheirPadding)
{
    struct Case {
        const char *typed;
        DWORD minutes; // 0: refused
    };
    // Blanks around a number are accepted but not inside it: " 7 " counts as 7 and "4 9" is
    // refused. A leading zero is accepted too, so "07" counts as 7.
    const Case cases[] = {
        {"   ", 0}, {"5\x01", 0}, {"\xB9", 0}, {"4 9", 0}, {"1", 1}, {"49", 49}, {" 7 ", 7}, {"\t5", 5}, {"07", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        win32::ui::MessageSink::instance().clear();
        // An accepted case leaves AutoTimer at 1, and the dialog would then open with the idle box
        // ticked, so the click below would clear it. Both values are put back before each case.
        set_flag("AutoTimer", 0);
        CRegistryAccess::DeleteValue(HKEY_CURRENT_USER, option_key, "UnmountTime");
        answer_with({IDOK});
        // One list serves both outcomes: an accepted OK closes the dialog and the last Cancel is
        // not needed, while after a refusal that Cancel closes it.
        run({click(IDC_OPT_UNMOUNT_WHEN_IDLE), type(IDC_OPT_IDLE_MINUTES, c.typed), click(IDOK), click(IDCANCEL)});
        if (c.minutes == 0) {
            EXPECT_EQ(shown_texts(), strings({IDS_IDLE_MINUTES_RANGE}));
            EXPECT_EQ(stored("AutoTimer"), "0");
            EXPECT_EQ(stored("UnmountTime"), "<missing>");
            continue;
        }
        EXPECT_TRUE(shown_texts().empty());
        EXPECT_EQ(stored("AutoTimer"), "1");
        // The text is compared with its padding, so " 7 " must be stored with both blanks.
        EXPECT_EQ(stored("UnmountTime"), c.typed);
        // The limit is in milliseconds: 7 minutes are 7 * 60 * 1000 = 420000.
        EXPECT_EQ(IdleUnmountLimit(), c.minutes * 60 * 1000);
    }
}

// Ticking the box sets up a new log password, once per opening; the mode changes only with OK.
TEST_F(SettingOptions, TickingTheActivityLogSetsUpItsPasswordAndOkSwitchesTheModeOn)
{
    // Starts as true, the wrong answer, so the check below also fails if the step that reads the
    // box never runs.
    bool ticked_after_cancel = true;
    // Ticking the box opens the password set-up on top, so the first Cancel closes that and not
    // Options. After the second tick, the first OK ends the set-up and the second one ends
    // Options.
    EXPECT_EQ(run({click(IDC_OPT_ACTIVITY_LOG), click(IDCANCEL),
                   [&](HWND d) { ticked_after_cancel = checked(d, IDC_OPT_ACTIVITY_LOG); },
                   click(IDC_OPT_ACTIVITY_LOG), type(IDC_NEW_PASSWORD, "LogPass1"), type(IDC_CONFIRM_PASSWORD, "LogPass1"),
                   click(IDOK), click(IDOK)}),
              IDOK);
    EXPECT_FALSE(ticked_after_cancel) << "a cancelled set-up clears the box again";
    EXPECT_EQ(stored_slot(SLOT_LOG_PASSWORD), "LogPass1");
    EXPECT_EQ(stored("LogPasswd"), "1");
    EXPECT_EQ(log.GetMode(), 1u);
}

TEST_F(SettingOptions, APasswordThatCannotBeStoredKeepsTheSetUpOpenAndTheModeOff)
{
    const std::string too_long(400, 'x');
    bool box_after = true;
    answer_with({IDOK});
    // The first OK goes to the set-up, which shows its message and stays open, so Cancel is needed
    // to get back to Options. The last OK then saves the options with the box clear.
    EXPECT_EQ(run({click(IDC_OPT_ACTIVITY_LOG), type(IDC_NEW_PASSWORD, too_long), type(IDC_CONFIRM_PASSWORD, too_long),
                   click(IDOK), click(IDCANCEL), [&](HWND d) { box_after = checked(d, IDC_OPT_ACTIVITY_LOG); },
                   click(IDOK)}),
              IDOK);
    EXPECT_EQ(shown_texts(), strings({IDS_PASSWORD_NOT_STORED}));
    EXPECT_FALSE(box_after);
    EXPECT_EQ(stored_slot(SLOT_LOG_PASSWORD), "");
    EXPECT_EQ(stored("LogPasswd"), "0");
}

TEST_F(SettingOptions, ClearingTheBoxAsksForTheLogPasswordThenOffersToClearTheLog)
{
    // The password, the mode and one record have to be in place first: the mode opens the dialog
    // with the box ticked, and the record gives the question about clearing something to act on.
    ASSERT_TRUE(passwords.SetLogPassword("LogPass1"));
    log.SetMode(1);
    ASSERT_TRUE(log.AddRecord(""));
    ASSERT_FALSE(log.IsEmpty());
    struct Case {
        const char *what;
        const char *typed;
        int answer;
        bool ticked_after, empty_after;
    };
    // The order matters, as the cases share one log: the record has to survive the first two for
    // the third to clear it.
    const Case cases[] = {
        {"a wrong password leaves the box ticked", "wrong", IDOK, true, false},
        {"No keeps the records", "LogPass1", IDNO, false, false},
        {"Yes clears them at once", "LogPass1", IDYES, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        win32::ui::MessageSink::instance().clear();
        // Begins as the opposite of what is expected, so a reading step that is never reached
        // shows up as a failure.
        bool ticked = !c.ticked_after;
        std::deque<Step> steps{click(IDC_OPT_ACTIVITY_LOG)};
        // Three wrong entries are needed before the box can be read in Options again; a right one
        // is accepted at once.
        int tries = std::string(c.typed) == "wrong" ? 3 : 1;
        for (int i = 0; i < tries; ++i) {
            steps.push_back(type(IDC_TYPED_PASSWORD, c.typed));
            steps.push_back(click(IDOK));
        }
        steps.push_back([&](HWND d) { ticked = checked(d, IDC_OPT_ACTIVITY_LOG); });
        steps.push_back(click(IDCANCEL));
        // The same answer is queued three times, enough for one message after each of three wrong
        // entries; a right password uses it for the question about the records.
        answer_with({c.answer, c.answer, c.answer});
        EXPECT_EQ(run(steps), IDCANCEL);
        EXPECT_EQ(ticked, c.ticked_after);
        EXPECT_EQ(static_cast<bool>(log.IsEmpty()), c.empty_after);
        // The 1 was stored by SetMode(1) above. Every run here ends in Cancel, so it stays, even
        // when the records were cleared.
        EXPECT_EQ(stored("LogPasswd"), "1") << "the mode changes only with OK";
    }
}

// Without a browser registered for http, the page goes to the desktop's opener as a path in the
// program's folder (here a script that records what it was given).
TEST_F(SettingOptions, HelpHandsTheUsersGuideToTheSystemsOpener)
{
    std::filesystem::path opener = machine.layout().root / "record-opener";
    // The script writes its arguments one to a line into a .part file and renames that when done,
    // so the wait below cannot find a half-written record. $0 is the script's own path, which puts
    // the record beside it.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.record\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    host::MachineConfig config = machine.config();
    config.document_opener = opener.string();
    // The changed configuration has to be written before Help is clicked, or the click would not
    // reach the recording script.
    std::ofstream(machine.layout().config()) << host::format_machine_config(config);
    std::filesystem::path page = machine.c_drive("Korvana/Help/English/usersguide.htm");
    std::filesystem::create_directories(page.parent_path());
    std::ofstream(page) << "<html>the guide</html>";

    run({click(IDC_OPT_HELP), click(IDCANCEL)});
    std::filesystem::path record = opener;
    record += ".record";
    // The opener may still be running when the dialog has closed, so the record is awaited for up
    // to 400 * 5 ms, about 2 seconds. If it never comes, given stays empty and the comparison
    // fails.
    for (int i = 0; i < 400 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(record);
    std::string given;
    // Only the first line is read, which is the first argument the opener got.
    std::getline(in, given);
    EXPECT_EQ(std::filesystem::path(given), page);
}

TEST_F(SettingOptions, TheBrowsersProgramIsTakenWholeFromItsCommandLine)
{
    std::filesystem::path browser = machine.c_drive("Program Files/Web Browser/browser.exe");
    std::filesystem::create_directories(browser.parent_path());
    std::ofstream(browser) << "program";
    // This folder is what an unquoted command line gives when cut at its second blank. It exists
    // but is not a program, so finding something under a shortened name must not end the search.
    std::filesystem::create_directories(machine.c_drive("Program Files/Web"));
    // Quotes settle where the program ends, even after leading blanks. Without them the path is
    // extended across blanks until it names the file that exists; when nothing exists, as with
    // C:\Missing, it ends at the first blank.
    const std::pair<const char *, const char *> cases[] = {
        {"\"C:\\Program Files\\Web Browser\\browser.exe\" -osint -url \"%1\"",
         "C:\\Program Files\\Web Browser\\browser.exe"},
        {"C:\\Program Files\\Web Browser\\browser.exe -url %1", "C:\\Program Files\\Web Browser\\browser.exe"},
        {"C:\\Program Files\\Web Browser\\browser.exe", "C:\\Program Files\\Web Browser\\browser.exe"},
        {"  \"C:\\Program Files\\Web Browser\\browser.exe\"", "C:\\Program Files\\Web Browser\\browser.exe"},
        {"C:\\Missing\\viewer.exe %1", "C:\\Missing\\viewer.exe"},
    };
    // Inside the loop, program is the expected path and hides the fixture's application object of
    // the same name.
    for (auto [command, program] : cases) {
        SCOPED_TRACE(command);
        EXPECT_STREQ(ProgramOfCommandLine(command), program);
    }

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const char command[] = "\"C:\\Program Files\\Web Browser\\browser.exe\" -url \"%1\"";
    // The null name writes the key's default value, and sizeof counts the closing zero, which a
    // REG_SZ value should include.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(command), sizeof command);
    RegCloseKey(key);
    // Made only after the command is registered, so that the launcher can find it.
    BrowserLauncher launcher;
    EXPECT_STREQ(launcher.GetBrowserPath(), "C:\\Program Files\\Web Browser\\browser.exe");
}

} // namespace
} // namespace app::testing
