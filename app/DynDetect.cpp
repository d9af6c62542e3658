/*
 * Offers the drives on removable disks and passes the chosen one to the wizard sheet as its
 * target. OnInitDialog creates the columns and fills the rows through the sheet's driver client,
 * and OnSetActive chooses the wizard button by whether a drive was found. OnWizardNext turns the
 * selected row's text into a drive root, lets ConfirmOverwriteTarget ask about its contents, and
 * stores the root in the sheet if the user agrees.
 */
#include "app/DynDetect.h"

#include "app/DlgCryptVolWizard.h"
#include "app/PaneCalls.h"
#include "app/PaneRow.h"
#include "app/Velmorer.h"
#include "app/resource.h"
#include "engine/DriverClient.h"

#include <shellapi.h>

IMPLEMENT_DYNAMIC(CDynDetect, CPropertyPage)

CDynDetect::CDynDetect() : CPropertyPage(IDD_DYN_DETECT, 0, IDS_WIZ_DEVICE_TITLE, IDS_WIZ_DEVICE_SUBTITLE) {}

void CDynDetect::DoDataExchange(CDataExchange *pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DYN_DRIVE_LIST, m_DriveList);
}

static void AddDriveColumns(CListCtrlEx &list)
{
    static const struct {
        UINT heading;
        int format;
        int width;
    } Columns[] = {{IDS_COLUMN_DRIVE, LVCFMT_LEFT, 150},
                   {IDS_COLUMN_TYPE, LVCFMT_LEFT, 120},
                   {IDS_COLUMN_SIZE, LVCFMT_RIGHT, 90},
                   {IDS_COLUMN_FORMAT, LVCFMT_LEFT, 100}};
    for (const auto &column : Columns) {
        CString heading;
        heading.LoadString(column.heading);
        list.AddColumn(heading, column.format, column.width);
    }
}

BOOL CDynDetect::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_DriveList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    AddDriveColumns(m_DriveList);
    FillPartitionList(m_DriveList, *CDlgCryptVolWizard::Of(this)->m_Services.DriverClient);
    return TRUE;
}

// Two closing heading rows are always there; fewer than three rows means no drive was found.
static const int EmptyListRows = 3;

BOOL CDynDetect::OnSetActive()
{
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    if (m_DriveList.GetItemCount() < EmptyListRows) {
        AfxMessageBox(IDS_NO_REMOVABLE_DRIVE, MB_OK);
        // With nothing to choose, Finish takes the place of Next, so the wizard can be closed but
        // not continued.
        sheet->SetWizardButtons(PSWIZB_FINISH);
    } else {
        sheet->SetWizardButtons(PSWIZB_NEXT);
    }
    return CPropertyPage::OnSetActive();
}

int CDynDetect::SelectedDriveRow() const
{
    // The search starts before row 0 and stops at the first selected row; if that is not a normal
    // row the answer is -1, with no look at later ones.
    int row = m_DriveList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || m_DriveList.GetRowKind(row) != ROW_NORMAL)
        return -1;
    return row;
}

// "MYSTICK(E:\)" names the drive E:\ by its last five characters.
static CString DriveRootOfRow(const CString &row)
{
    // Right(5) of "MYSTICK(E:\)" is "(E:\)", and the two trims leave "E:\". The bracketed root
    // must therefore end the row's text, as anything after it would push part of the root out of
    // the five characters.
    CString root = row.Right(5);
    root.TrimLeft('(');
    root.TrimRight(')');
    return root;
}

// The wizard also runs without the program's application object (in tests, and before the
// main window exists), and then there is no pane to redraw.
void RefreshRightPane()
{
    // A dynamic_cast of a null pointer gives null, so this one test covers a missing application
    // object as well as one of another class.
    if (dynamic_cast<CVelmorerApp *>(AfxGetApp()) != NULL)
        RefreshPanes();
}

LRESULT CDynDetect::OnWizardNext()
{
    UpdateData(TRUE);
    int row = SelectedDriveRow();
    if (row < 0) {
        AfxMessageBox(IDS_SELECT_DRIVE_FROM_LIST, MB_OK);
        return -1;
    }
    m_strSelectedRow = m_DriveList.GetItemText(row, 0);
    CString root = DriveRootOfRow(m_strSelectedRow);
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    CDriverClient &client = *sheet->m_Services.DriverClient;
    CString devicePath = client.DriveRootToDevicePath(root);
    int refresh = 0;
    // Returning -1 keeps the wizard on this page, and the sheet's target is still untouched at
    // this point.
    if (!ConfirmOverwriteTarget(m_strSelectedRow, devicePath, refresh, client, *sheet->m_Services.VolumeStore))
        return -1;
    if (refresh)
        RefreshRightPane();
    sheet->m_strTarget = root;
    sheet->m_bIsFile = TRUE;
    return CPropertyPage::OnWizardNext();
}
