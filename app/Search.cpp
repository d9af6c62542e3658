/*
 * Offers places to search in a combo box and runs the walk for the chosen one. One button starts
 * or stops the search, depending on whether m_Walk is running. The worker posts its finds straight
 * to the right pane, but its end message to this dialog, which resets its own controls and passes
 * the message on. Row n of the box and m_Locations[n] are the same entry, so rows are added
 * through AddLocation.
 */
#include "app/Search.h"

#include "app/DlgLeft.h"
#include "app/DlgRight.h"
#include "app/ResourceText.h"
#include "app/resource.h"

#include <shellapi.h>
#include <shlobj.h>

BEGIN_MESSAGE_MAP(CSearch, CDialog)
ON_BN_CLICKED(IDOK, OnSearch)
ON_CBN_SELENDOK(IDC_SEARCH_LOCATION, OnSelectLocation)
ON_MESSAGE(WM_SEARCH_DONE, OnSearchDone)
END_MESSAGE_MAP()

static const UINT SmallIconFlags = SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON;

CSearch::CSearch(CDlgRight &right, CDlgLeft *left, CWnd *pParent)
    : CDialog(IDD_SEARCH, pParent), m_Right(right), m_Left(left)
{
}

// Closing with a walk still running waits for it; it never outlives the dialog.
CSearch::~CSearch()
{
    m_Walk.Stop();
}

void CSearch::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH_ANIMATION, m_Animation);
}

BOOL CSearch::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_LocationBox.SubclassDlgItem(IDC_SEARCH_LOCATION, this);
    // FillLocations adds icons to this list and stores their indexes in the rows, so the list has
    // to exist first.
    m_LocationImages.Create(16, 16, ILC_COLOR32, 25, 0);
    m_LocationBox.SetImageList(&m_LocationImages);
    FillLocations();
    m_Animation.Open(MAKEINTRESOURCE(IDR_SEARCH_ANIMATION));
    return TRUE;
}

void CSearch::AddLocation(const CString &text, std::vector<CString> roots, LPCSTR iconPath, int indent, BOOL browse)
{
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
    // The count before push_back is the new row's number: with three entries it is 3, the row
    // after 0 to 2.
    item.iItem = static_cast<INT_PTR>(m_Locations.size());
    item.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(text));
    item.iIndent = indent;
    item.iImage = item.iSelectedImage = -1;
    SHFILEINFOA info{};
    if (iconPath && SHGetFileInfoA(iconPath, 0, &info, sizeof info, SmallIconFlags) && info.hIcon) {
        item.iImage = item.iSelectedImage = m_LocationImages.Add(info.hIcon);
        // The image list keeps its own copy, so the icon handle obtained from the shell is freed
        // here.
        DestroyIcon(info.hIcon);
    }
    m_LocationBox.InsertItem(&item);
    m_Locations.push_back({text, std::move(roots), browse});
}

// The user's folders first, then the whole computer, the local disks together, each drive,
// and the folder browser last.
void CSearch::FillLocations()
{
    const std::pair<UINT, int> folders[] = {{IDS_LOOK_IN_DOCUMENTS, CSIDL_PERSONAL},
                                            {IDS_LOOK_IN_PICTURES, CSIDL_MYPICTURES},
                                            {IDS_LOOK_IN_MUSIC, CSIDL_MYMUSIC},
                                            {IDS_LOOK_IN_DESKTOP, CSIDL_DESKTOPDIRECTORY}};
    for (const auto &[text, csidl] : folders) {
        char path[MAX_PATH] = "";
        if (SHGetSpecialFolderPathA(NULL, path, csidl, FALSE) && path[0])
            AddLocation(ResourceText(text), {CString(path)}, path, 0);
    }
    std::vector<CString> everyDrive, fixedDrives, driveRoots;
    std::vector<CString> driveTexts;
    // Room for 26 roots of four bytes, such as "C:\" with its null, and the final null: 105 bytes.
    char roots[26 * 4 + 1] = "";
    GetLogicalDriveStringsA(sizeof roots, roots);
    // The roots lie end to end, each closed by a null; an empty string ends the list.
    for (const char *root = roots; *root; root += strlen(root) + 1) {
        UINT type = GetDriveTypeA(root);
        if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED && type != DRIVE_CDROM)
            break;
        // A CD drive gets its own row but is left out of the whole computer's roots. A: and B: do
        // not count as local disks, even when reported as fixed.
        if (type != DRIVE_CDROM)
            everyDrive.push_back(root);
        if (type == DRIVE_FIXED && root[0] != 'A' && root[0] != 'B')
            fixedDrives.push_back(root);
        char label[MAX_PATH] = "";
        GetVolumeInformationA(root, label, sizeof label, NULL, NULL, NULL, NULL, 0);
        driveRoots.push_back(root);
        // Label DATA on D: gives "DATA(D:\)"; a drive that yields no label shows just "(D:\)".
        driveTexts.push_back(CString(label) + "(" + root + ")");
    }
    AddLocation(ResourceText(IDS_LOOK_IN_COMPUTER), everyDrive, NULL, 0);
    CString localText = ResourceText(IDS_LOOK_IN_LOCAL_DRIVES);
    for (const CString &root : fixedDrives)
        localText += root;
    // How many rows come before this one depends on which user folders were found, so its number
    // is taken here for the selection at the end.
    int localIndex = LocationCount();
    AddLocation(localText + ")", fixedDrives, fixedDrives.empty() ? NULL : static_cast<LPCSTR>(fixedDrives[0]), 2);
    for (size_t i = 0; i < driveRoots.size(); ++i)
        AddLocation(driveTexts[i], {driveRoots[i]}, driveRoots[i], 2);
    AddLocation(ResourceText(IDS_LOOK_IN_BROWSE), {}, NULL, 0, TRUE);
    m_LocationBox.SetCurSel(localIndex);
}

// Handling IDOK here replaces the dialog's default, so the button does not close it.
void CSearch::OnSearch()
{
    if (m_Walk.IsRunning())
        StopSearch();
    else
        StartSearch();
}

void CSearch::StartSearch()
{
    // A walk that ended by itself leaves a thread still to be joined, and Start refuses while
    // there is one.
    m_Walk.Stop();
    if (m_Left)
        m_Left->SelectSearch();
    m_Right.BeginSearchResults();
    int chosen = m_LocationBox.GetCurSel();
    if (chosen < 0 || chosen >= LocationCount() || m_Locations[chosen].browse) {
        // No walk will report an end here, so the pane, whose results were begun above, is told
        // directly.
        m_Right.SendMessage(WM_SEARCH_DONE);
        AfxMessageBox(IDS_SELECT_DRIVE);
        return;
    }
    // Even a walk that ends at once only posts its end, which is handled after this method has
    // returned, so the controls cannot be reset too early.
    ShowSearching(TRUE);
    m_Walk.Start(m_Locations[chosen].roots, m_Right.GetSafeHwnd(), m_hWnd);
}

// The walk ends at its next entry; its last finds are already in the queue before its end.
void CSearch::StopSearch()
{
    // This blocks the user-interface thread until the worker is joined. The worker posts its
    // messages and does not send them, so it is not waiting for this thread in turn. The controls
    // change back later, in OnSearchDone.
    m_Walk.Stop();
}

LRESULT CSearch::OnSearchDone(WPARAM wParam, LPARAM lParam)
{
    m_Right.SendMessage(WM_SEARCH_DONE, wParam, lParam);
    ShowSearching(FALSE);
    return 0;
}

void CSearch::ShowSearching(BOOL searching)
{
    SetDlgItemTextA(m_hWnd, IDOK, ResourceText(searching ? IDS_SEARCH_STOP : IDS_SEARCH_START));
    ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), !searching);
    // Plays from frame 0 to the last one (-1) and repeats without limit (-1) until Stop.
    if (searching)
        m_Animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
    else
        m_Animation.Stop();
}

void CSearch::OnCancel()
{
    // The order matters: once the worker is joined no further find can be posted, so the loop
    // below takes out the last of them. Each carries a CString that the pane has to receive in
    // order to free it. The pane is then told of the end directly, without waiting for the message
    // posted to this closing dialog.
    m_Walk.Stop();
    MSG pending;
    while (::PeekMessageA(&pending, m_Right.GetSafeHwnd(), WM_SEARCH_FOUND, WM_SEARCH_FOUND, PM_REMOVE))
        ::DispatchMessageA(&pending);
    m_Right.SendMessage(WM_SEARCH_DONE);
    m_Right.ShowSearchResults();
    CDialog::OnCancel();
}

void CSearch::OnSelectLocation()
{
    int chosen = m_LocationBox.GetCurSel();
    if (chosen < 0 || chosen >= LocationCount() || !m_Locations[chosen].browse)
        return;
    CString title = ResourceText(IDS_SELECT_DIRECTORY);
    BROWSEINFOA browse{};
    browse.hwndOwner = m_hWnd;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_RETURNFSANCESTORS;
    LPITEMIDLIST picked = SHBrowseForFolderA(&browse);
    char folder[MAX_PATH] = "";
    if (picked) {
        SHGetPathFromIDListA(picked, folder);
        ILFree(picked);
    }
    // Cancelling, or picking an item without a file-system path, leaves the folder empty, and the
    // choice falls back to the whole computer's row.
    SelectBrowsedFolder(folder[0] ? CString(folder) : ResourceText(IDS_LOOK_IN_COMPUTER));
}

// An entry that names the folder already is chosen; otherwise the folder joins the list.
void CSearch::SelectBrowsedFolder(const CString &folder)
{
    for (int i = 0; i < LocationCount(); ++i) {
        const Location &location = m_Locations[i];
        if (location.text == folder || (location.roots.size() == 1 && location.roots[0].CompareNoCase(folder) == 0 &&
                                        location.text.Find(ResourceText(IDS_LOOK_IN_LOCAL_DRIVES)) < 0)) {
            m_LocationBox.SetCurSel(i);
            return;
        }
    }
    std::vector<CString> roots{folder};
    AddLocation(folder, roots, NULL, 0);
    // AddLocation was given no icon path, so the new row, now the last, gets the program's own
    // folder icon afterwards.
    HICON folderIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_SEARCH_FOLDER));
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = LocationCount() - 1;
    item.iImage = item.iSelectedImage = folderIcon ? m_LocationImages.Add(folderIcon) : -1;
    m_LocationBox.SetItem(&item);
    m_LocationBox.SetCurSel(LocationCount() - 1);
}
