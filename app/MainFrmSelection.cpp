// Mount and Unmount on the right pane's selected row, falling back to their dialogs, and the view
// commands that choose what the panes show.
#include "app/MainFrm.h"

#include "app/DlgMountVol.h"
#include "app/DlgPasswd.h"
#include "app/DlgUnmountVol.h"
#include "app/MountFailure.h"
#include "app/PaneCalls.h"
#include "app/ProgramStrings.h"
#include "app/Velmorer.h"
#include "app/resource.h"
#include "engine/Globals.h"
#include "engine/WipeText.h"

#define MOUNT_TRIES 3

// Column 1 of a saved volume's row names its kind.
static BOOL IsKiveledRow(CListCtrl &list, int row)
{
    return list.GetItemText(row, 1).CompareNoCase(LoadProgramString(IDS_TYPE_KIVELED)) == 0;
}

// Mounts the selected volume directly, with up to three password prompts. Without a suitable row,
// or when that volume is already mounted, the dialog opens instead. The dialog object is needed
// either way, because MountWithPassword runs on it without showing it.
void CMainFrame::OnMount()
{
    CVelmorerApp *app = GetVelmorerApp();
    CDriverClient &client = app->GetDriverClient();
    CDlgMountVol dialog(client, app->GetVolumeStore());
    dialog.SetViewCalls(&MainWindowViewCalls());
    int row = m_DlgRight.SelectedRow();
    // The row's record keeps the full stored path; its display text may be shortened.
    CString path = row >= 0 && IsKiveledRow(m_DlgRight.List(), row) ? m_DlgRight.SelectedVolumePath() : CString();
    if (path.IsEmpty() || client.FindVolumeDrive(path) >= 0) {
        dialog.DoModal();
        return;
    }
    int drive = FindHighestFreeDrive();
    // Index 0 would be A:, so it counts as no free drive, just like a negative result.
    if (drive <= 0) {
        AfxMessageBox(IDS_NO_DRIVE_LETTER);
        return;
    }
    CString root;
    root.Format("%c:\\", 'A' + drive);
    for (int attempt = 0; attempt < MOUNT_TRIES; ++attempt) {
        // The prompt receives the row's display text and returns the password in the same string;
        // the mount itself uses the full path.
        CString password = m_DlgRight.List().GetItemText(row, 0);
        if (PromptVolumePassword(password, TRUE, FALSE, client) != VOLUME_PROMPT_OK)
            return;
        DriverQuietFlag = 1;
        BOOL mounted = dialog.MountWithPassword(path, root, password);
        DriverQuietFlag = 0;
        WipeText(password);
        if (mounted) {
            ShowMountedTo(root);
            break;
        }
        ShowMountFailure(client);
    }
    RefreshPanes();
}

// The drive a row names at the end of its first column: "Removable Disk (F:)" gives F:.
static CString DriveOfRow(CListCtrl &list, int row)
{
    // "Removable Disk (F:)" is cut to "(F:)" and then "(F:"; the colon is at 2, so the letter is
    // at 1 and the result is "F:\". A volume row ending in " (F)" becomes " (F", where the letter
    // follows the bracket at 1. A row with neither pattern gives an empty string.
    CString tail = list.GetItemText(row, 0).Right(4);
    tail.Replace(")", "");
    int at = -1;
    if (IsKiveledRow(list, row)) {
        int open = tail.Find('(');
        if (open > 0 && open < tail.GetLength() - 1)
            at = open + 1;
    } else {
        int colon = tail.Find(':');
        if (colon > 0)
            at = colon - 1;
    }
    if (at < 0)
        return CString();
    return tail.Mid(at, 1) + ":\\";
}

// Unmounts the selected row's drive directly when the row names one that the client reports as
// mounted; otherwise the dialog lets the user choose. A drive letter in the text is not enough,
// since ordinary disks have one too.
void CMainFrame::OnUnmount()
{
    CDriverClient &client = GetVelmorerApp()->GetDriverClient();
    CDlgUnmountVol dialog(client);
    dialog.SetViewCalls(&MainWindowViewCalls());
    int row = m_DlgRight.SelectedRow();
    if (m_DlgRight.RightPaneView > VIEW_VOLUMES || row < 0) {
        dialog.DoModal();
        return;
    }
    CString root = DriveOfRow(m_DlgRight.List(), row);
    if (root.IsEmpty() || !client.IsDriveMounted(root)) {
        dialog.DoModal();
        return;
    }
    if (dialog.UnmountEntry(-1, root))
        SetStatusText(LoadProgramString(IDS_UNMOUNTED));
    // Refreshed even after a failed unmount, so the panes are redrawn whatever the outcome.
    RefreshPanes();
}

// Like the three view commands below, this sets both panes, so that the selection on the left
// matches what the right one shows.
void CMainFrame::OnViewDriveList()
{
    m_DlgLeft.SelectDriveList();
    m_DlgRight.ShowOverview();
}

void CMainFrame::OnViewMounted()
{
    m_DlgLeft.SelectMountedList();
    m_DlgRight.ShowMountedDrives();
}

void CMainFrame::OnViewVolumeList()
{
    m_DlgLeft.SelectVolumeList();
    m_DlgRight.ShowVolumeList();
}

void CMainFrame::OnViewSearch()
{
    m_DlgLeft.SelectSearch();
    m_DlgRight.ShowSearchResults();
}

void CMainFrame::OnSaveVolumeInfo() { m_DlgRight.OnSaveVolumeInfo(); }

void CMainFrame::OnDeleteVolumeInfo() { m_DlgRight.OnDeleteVolumeInfo(); }
