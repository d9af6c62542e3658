// The look of the Mount and Unmount Volume dialogs as the model gives it to whatever paints them:
// the colours and brush each control is answered with. (The title's font is not asked for: the
// platform's controls do not keep a font of their own yet.)
#include "VolumeDialogFixture.h"

#include "app/DlgMountVol.h"
#include "app/DlgUnmountVol.h"

namespace app::testing {
namespace {

class VolumeDialogLook : public VolumeDialogs {
protected:
    struct Answer {
        COLORREF text;
        int background_mode;
        bool hollow;
    };
    // What the dialog answers as `control` is painted.
    static Answer answer_for(HWND dialog, int control)
    {
        HWND item = GetDlgItem(dialog, control);
        HDC dc = CreateCompatibleDC(nullptr);
        SetTextColor(dc, RGB(1, 2, 3));
        SetBkMode(dc, OPAQUE);
        UINT message = control == IDOK || control == IDCANCEL || control == IDC_MOUNT_ALL ? WM_CTLCOLORBTN
                                                                                          : WM_CTLCOLORSTATIC;
        LRESULT brush = SendMessageA(dialog, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(item));
        Answer answer{GetTextColor(dc), GetBkMode(dc), brush == reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH))};
        DeleteDC(dc);
        return answer;
    }
    struct Case {
        int control;
        COLORREF text;
    };
    void expect_look(HWND dialog, const std::vector<Case> &coloured, const std::vector<int> &plain)
    {
        for (const Case &c : coloured) {
            SCOPED_TRACE(c.control);
            Answer answer = answer_for(dialog, c.control);
            EXPECT_EQ(answer.text, c.text);
            EXPECT_EQ(answer.background_mode, TRANSPARENT);
            EXPECT_TRUE(answer.hollow);
        }
        for (int control : plain) {
            SCOPED_TRACE(control);
            EXPECT_FALSE(answer_for(dialog, control).hollow);
        }
    }
    static constexpr COLORREF blue = RGB(0, 128, 255);
    static constexpr COLORREF black = RGB(0, 0, 0);
};

TEST_F(VolumeDialogLook, MountColoursItsButtonsBlueAndItsTitleAndLabelsBlack)
{
    person_does({[&](HWND d) {
                     expect_look(d, {{IDOK, blue}, {IDCANCEL, blue}, {IDC_DIALOG_TITLE, black},
                                     {IDC_TARGET_DRIVE_LABEL, black}, {IDC_STATIC, black}},
                                 {IDC_MOUNT_ALL, IDC_SELECTED_VOLUME, IDC_BROWSE_CONTAINER});
                 },
                 click(IDCANCEL)});
    CDlgMountVol dialog(client, store);
    dialog.DoModal();
    EXPECT_FALSE(person_ran_out());
}

TEST_F(VolumeDialogLook, UnmountColoursItsButtonsBlueAndItsTitleBlack)
{
    person_does({[&](HWND d) {
                     expect_look(d, {{IDOK, blue}, {IDCANCEL, blue}, {IDC_DIALOG_TITLE, black}}, {IDC_UNMOUNT_ALL});
                 },
                 click(IDCANCEL)});
    CDlgUnmountVol dialog(client);
    dialog.DoModal();
    EXPECT_FALSE(person_ran_out());
}

} // namespace
} // namespace app::testing
