// Register Drive on a machine with sticks plugged: the sticks offered by their USB device name
// and serial, highest letter first, while fixed disks on an internal bus and the program's own
// mounted volumes are not; registering writes QVreg.bin, offers to switch permit-only on, and
// refuses an empty choice or a stick already on the list; the list survives the next start.
#include "DialogsFixture.h"

#include "app/Regmedia.h"

namespace app::testing {
namespace {

constexpr const char *stick_name = "USB Mass Storage Device";

class RegisteringADrive : public DialogsOnAMachine {
protected:
    struct Seen {
        std::vector<std::string> names;
        std::vector<std::string> serials;
        bool unregister_enabled = true;
    };
    INT_PTR run(std::deque<Step> steps, Seen *seen = nullptr)
    {
        if (seen != nullptr)
            steps.push_front([seen](HWND d) {
                seen->names = list_column(d, IDC_REGISTER_LIST, 0);
                seen->serials = list_column(d, IDC_REGISTER_LIST, 1);
                seen->unregister_enabled = IsWindowEnabled(GetDlgItem(d, IDC_REGISTER_UNREGISTER));
            });
        person_does(std::move(steps));
        CRegmedia dialog(client, store);
        INT_PTR result = dialog.DoModal();
        EXPECT_FALSE(person_ran_out());
        return result;
    }
    // The list as the program finds it at its next start: from QVreg.bin.
    static std::vector<std::pair<DWORD, std::string>> registered_after_restart()
    {
        RegisteredDriveList::Loaded = FALSE;
        RegisteredDriveList::Serials.RemoveAll();
        RegisteredDriveList::Names.RemoveAll();
        RegisteredDriveList::Load();
        std::vector<std::pair<DWORD, std::string>> entries;
        for (int i = 0; i < RegisteredDriveList::GetCount(); ++i) {
            DWORD serial = 0;
            CString name;
            RegisteredDriveList::GetAt(i, &serial, &name);
            entries.push_back({serial, name.GetString()});
        }
        return entries;
    }
    static BYTE permit_value()
    {
        return CRegistryAccess::ReadByte(HKEY_CURRENT_USER, "Software\\Korvana\\Option", "RemoveableMedia", REG_DWORD);
    }
};

TEST_F(RegisteringADrive, OffersTheSticksHighestLetterFirstAndNothingElse)
{
    std::string first = plug(make_stick("first.img", 0x1234ABCD, {}), true);
    std::string second = plug(make_stick("second.img", 0x0BADF00D, {}), true);
    plug(make_stick("fixed.img", 0x55667788, {}), false);
    std::string container = make_container("v.qvd", 1, "volume password", 64);
    ASSERT_TRUE(client.Mount(container.c_str(), "M:\\", "volume password"));
    ASSERT_LT(first, second);

    Seen seen;
    EXPECT_EQ(run({click(IDCANCEL)}, &seen), IDCANCEL);
    EXPECT_EQ(seen.names, (std::vector<std::string>{stick_name, stick_name}));
    EXPECT_EQ(seen.serials, (std::vector<std::string>{std::to_string(0x0BADF00Du), std::to_string(0x1234ABCDu)}))
        << "the later letter comes first; serials in unsigned decimal";
    EXPECT_FALSE(seen.unregister_enabled);
    EXPECT_TRUE(registered_after_restart().empty()) << "Close registers nothing";
}

TEST_F(RegisteringADrive, RegisteringKeepsTheSerialAndNameAndOffersPermitOnly)
{
    plug(make_stick("stick.img", 0x1234ABCD, {}), true);
    answer_with({IDYES});
    EXPECT_EQ(run({choose_row(IDC_REGISTER_LIST, stick_name), click(IDOK)}), IDOK);
    EXPECT_EQ(shown_texts(), strings({IDS_CONFIRM_PERMIT_ONLY_REGISTERED}));
    EXPECT_EQ(shown()[0].style & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(permit_value(), 1);
    EXPECT_EQ(registered_after_restart(), (std::vector<std::pair<DWORD, std::string>>{{0x1234ABCD, stick_name}}));

    // Registered again: refused, the dialog stays, and permit-only is on so nothing is asked.
    win32::ui::MessageSink::instance().clear();
    EXPECT_EQ(run({choose_row(IDC_REGISTER_LIST, stick_name), click(IDOK), click(IDCANCEL)}), IDCANCEL);
    EXPECT_EQ(shown_texts(), strings({IDS_ALREADY_REGISTERED}));
    EXPECT_EQ(registered_after_restart().size(), 1u);

    // Unregistering, as the registered list's command does, takes it off for the next start.
    RegisteredDriveList::RemoveAt(RegisteredDriveList::Find(stick_name, 0x1234ABCD));
    EXPECT_TRUE(registered_after_restart().empty());
}

TEST_F(RegisteringADrive, NoChoiceIsRefusedAndDecliningPermitOnlyLeavesItOff)
{
    plug(make_stick("stick.img", 0x1234ABCD, {}), true);
    answer_with({IDNO, IDOK, IDNO});
    EXPECT_EQ(run({click(IDOK), choose_row(IDC_REGISTER_LIST, stick_name), click(IDOK)}), IDOK);
    EXPECT_EQ(shown_texts(), strings({IDS_CONFIRM_PERMIT_ONLY_REGISTERED, IDS_SELECT_VOLUME,
                                      IDS_CONFIRM_PERMIT_ONLY_REGISTERED}));
    EXPECT_EQ(permit_value(), 0);
    EXPECT_EQ(registered_after_restart(), (std::vector<std::pair<DWORD, std::string>>{{0x1234ABCD, stick_name}}));
}

} // namespace
} // namespace app::testing
