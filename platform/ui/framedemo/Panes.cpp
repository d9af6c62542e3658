// The tree and list panes of the frame demonstration.
#include "Panes.h"

#include "FrameDemoIds.h"

#include <cstdio>

namespace framedemo {
namespace {

constexpr const char *list_state_section = "Files";
constexpr const char *list_state_entry = "Columns";

// Each drive's folders; the one marked locked has folders of its own that stay out of sight.
struct Folder {
    const char *name;
    bool locked;
};
constexpr const char *drives[] = {"Local Disk (C:)", "Removable Disk (F:)"};
constexpr Folder folders[] = {{"Documents", false}, {"Pictures", false}, {"Private", true}};
constexpr const char *inner_folders[] = {"2025", "2026"};

void fill_child(CWnd &child, int cx, int cy)
{
    if (child.GetSafeHwnd())
        child.MoveWindow(0, 0, cx, cy);
}

} // namespace

BEGIN_MESSAGE_MAP(CTreePane, CDialog)
ON_WM_SIZE()
ON_NOTIFY(TVN_ITEMEXPANDING, IDC_TREE, OnItemExpanding)
END_MESSAGE_MAP()

BOOL CTreePane::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_TREE, this);
    FillFolders();
    return TRUE;
}

void CTreePane::FillFolders()
{
    for (const char *drive : drives) {
        HTREEITEM root = m_tree.InsertItem(drive);
        for (const Folder &folder : folders) {
            HTREEITEM item = m_tree.InsertItem(folder.name, root);
            for (const char *inner : inner_folders)
                m_tree.InsertItem(inner, item);
            if (folder.locked && !m_hLocked)
                m_hLocked = item;
        }
    }
    m_tree.Expand(m_tree.GetRootItem(), TVE_EXPAND);
}

void CTreePane::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    fill_child(m_tree, cx, cy);
}

// The locked folder stays shut, whether a click, a key or the program asked.
void CTreePane::OnItemExpanding(NMHDR *pNMHDR, LRESULT *pResult)
{
    auto *note = reinterpret_cast<NMTREEVIEWA *>(pNMHDR);
    bool refused = note->itemNew.hItem == m_hLocked && note->action == TVE_EXPAND;
    if (refused)
        ++m_nRefusals;
    *pResult = refused;
}

BEGIN_MESSAGE_MAP(CListPane, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CListPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.AddColumn("Name", LVCFMT_LEFT, 160);
    m_list.AddColumn("Size", LVCFMT_RIGHT, 80);
    m_list.AddColumn("Type", LVCFMT_LEFT, 90);
    m_list.AddColumn("Drive", LVCFMT_LEFT, 60);
    FillFiles();
    m_list.LoadState(list_state_section, list_state_entry);
    return TRUE;
}

// A thousand files of four kinds over two drives, with sizes that do not follow their names.
void CListPane::FillFiles()
{
    static constexpr const char *kinds[] = {"Volume", "Text", "Picture", "Archive"};
    m_list.SetRedraw(FALSE);
    for (int row = 0; row < file_rows; ++row) {
        char name[32], size[16];
        std::snprintf(name, sizeof name, "file%04d.%s", row + 1, row % 4 == 0 ? "kv" : "dat");
        std::snprintf(size, sizeof size, "%d", (row * 7919) % 100000);
        int item = m_list.AddRow(row, name, static_cast<DWORD_PTR>(row + 1), row % 4);
        m_list.SetItemText(item, 1, size);
        m_list.SetItemText(item, 2, kinds[row % 4]);
        m_list.SetItemText(item, 3, row % 3 == 0 ? "F:" : "C:");
    }
    m_list.SetRedraw(TRUE);
}

void CListPane::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    fill_child(m_list, cx, cy);
}

// The columns as the person left them come back next time.
void CListPane::OnDestroy()
{
    m_list.SaveState(list_state_section, list_state_entry);
    CDialog::OnDestroy();
}

} // namespace framedemo
