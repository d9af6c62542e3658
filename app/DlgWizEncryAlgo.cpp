/*
 * Collects the volume's size, cipher and file system and stores them in the wizard sheet.
 * OnSetActive brings the sheet's size into the page and, for a file, works out the largest size
 * allowed; OnWizardNext reads the controls back, and each refusal returns -1, which keeps the page
 * open. Both lists carry a table index as item data, since sorting makes an item's position
 * useless as a key. The size must reach the sheet before TakeFileSystem runs, because the file
 * system depends on it.
 */
#include "app/DlgWizEncryAlgo.h"

#include "app/DlgCryptVolWizard.h"
#include "app/DynType.h"
#include "app/WizardStaticColor.h"
#include "app/resource.h"
#include "engine/DriverClient.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CDlgWizEncryAlgo, CPropertyPage)

BEGIN_MESSAGE_MAP(CDlgWizEncryAlgo, CPropertyPage)
ON_WM_CTLCOLOR()
ON_CBN_SELENDOK(IDC_CIPHER, OnSelendokCipher)
END_MESSAGE_MAP()

#define BYTES_PER_MB 1048576ull
#define NTFS_SMALLEST_MB 30
// Autoformat takes NTFS from 2 GiB on.
#define AUTO_NTFS_FROM_GB 2

enum CipherItem { CIPHER_ITEM_TWOFISH, CIPHER_ITEM_AES, CIPHER_ITEM_BLOWFISH };
enum FileSystemItem { FS_ITEM_AUTO, FS_ITEM_FAT, FS_ITEM_QUICK_FAT, FS_ITEM_NTFS, FS_ITEM_QUICK_NTFS };

// Rows must follow the order of CipherItem: the enumerator is the item data and indexes this
// table.
static const struct {
    UINT Text;
    UINT Description;
} CipherItems[] = {{IDS_CIPHER_TWOFISH, IDS_CIPHER_TWOFISH_INFO},
                   {IDS_CIPHER_AES, IDS_CIPHER_AES_INFO},
                   {IDS_CIPHER_BLOWFISH, IDS_CIPHER_BLOWFISH_INFO}};

// Rows must follow the order of FileSystemItem. In the Auto row only Quick is final;
// TakeFileSystem chooses the file system itself.
static const struct {
    UINT Text;
    UINT FileSystem;
    BOOL Quick;
} FileSystemItems[] = {{IDS_FS_AUTO, WIZARD_FS_FAT, FALSE},
                       {IDS_FS_FAT, WIZARD_FS_FAT, FALSE},
                       {IDS_FS_QUICK_FAT, WIZARD_FS_FAT, TRUE},
                       {IDS_FS_NTFS, WIZARD_FS_NTFS, FALSE},
                       {IDS_FS_QUICK_NTFS, WIZARD_FS_NTFS, TRUE}};

CDlgWizEncryAlgo::CDlgWizEncryAlgo()
    : CPropertyPage(IDD_WIZ_PARAMETERS, 0, IDS_WIZ_PARAMS_TITLE, IDS_WIZ_PARAMS_SUBTITLE), m_nSizeMB(0),
      m_nLargestMB(0)
{
}

void CDlgWizEncryAlgo::DoDataExchange(CDataExchange *pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CIPHER, m_CipherList);
    DDX_Control(pDX, IDC_VOLUME_SIZE, m_SizeEdit);
    DDX_Control(pDX, IDC_FILE_SYSTEM, m_FileSystemList);
    DDX_Text(pDX, IDC_CIPHER_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_AVAILABLE_SPACE, m_strAvailable);
    DDX_Text(pDX, IDC_VOLUME_SIZE, m_strSize);
}

// The lists are sorted by text, so an item is found again by its data.
static void SelectItemWithData(CComboBox &list, DWORD_PTR data)
{
    for (int i = 0; i < list.GetCount(); i++)
        if (list.GetItemData(i) == data)
            list.SetCurSel(i);
}

static void AddItem(CComboBox &list, UINT text, DWORD_PTR data)
{
    CString itemText;
    itemText.LoadString(text);
    // AddString returns the position after sorting, so the data lands on the item just added.
    list.SetItemData(list.AddString(itemText), data);
}

BOOL CDlgWizEncryAlgo::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (int i = 0; i < static_cast<int>(sizeof CipherItems / sizeof CipherItems[0]); i++)
        AddItem(m_CipherList, CipherItems[i].Text, i);
    SelectItemWithData(m_CipherList, CIPHER_ITEM_AES);
    m_strDescription.LoadString(IDS_CIPHER_AES_INFO);
    for (int i = 0; i < static_cast<int>(sizeof FileSystemItems / sizeof FileSystemItems[0]); i++)
        AddItem(m_FileSystemList, FileSystemItems[i].Text, i);
    SelectItemWithData(m_FileSystemList, FS_ITEM_AUTO);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgWizEncryAlgo::ShowAvailableSpace(const CString &target)
{
    // Keeps the text through the first backslash: E:\docs\a.qvd gives E:\.
    CString root = target.Left(target.Find('\\') + 1);
    ULARGE_INTEGER toCaller, total, free;
    // A drive that cannot be queried counts as having no free space.
    if (!GetDiskFreeSpaceExA(root, &toCaller, &total, &free))
        free.QuadPart = 0;
    m_nLargestMB = ContainerSizeLimitMB(root, static_cast<UINT>(free.QuadPart / BYTES_PER_MB));
    CString available;
    available.LoadString(IDS_AVAILABLE_SPACE);
    m_strAvailable = available + " " + FormatSizeText(free.QuadPart);
}

BOOL CDlgWizEncryAlgo::OnSetActive()
{
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    // Once the medium is formatted, the Back button is no longer offered.
    sheet->SetWizardButtons(sheet->m_bMediumFormatted ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT);
    SetDlgItemText(IDC_SIZE_UNIT, "MB");
    if (sheet->m_bIsFile) {
        // A sheet size of 0 keeps the page's own m_nSizeMB. For a target that is not a file, this
        // method changes neither the size nor the limit.
        if (sheet->m_nSizeMB > 0)
            m_nSizeMB = sheet->m_nSizeMB;
        m_SizeEdit.SetReadOnly(sheet->m_bDynamicDetection);
        ShowAvailableSpace(sheet->m_strTarget);
    }
    m_strSize.Format("%ld", static_cast<long>(m_nSizeMB));
    UpdateData(FALSE);
    return CPropertyPage::OnSetActive();
}

BOOL CDlgWizEncryAlgo::TakeFileSystem()
{
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    int current = m_FileSystemList.GetCurSel();
    m_FileSystemList.GetLBText(current, sheet->m_strFileSystem);
    const auto &item = FileSystemItems[m_FileSystemList.GetItemData(current)];
    sheet->m_nFileSystem = item.FileSystem;
    sheet->m_bQuickFormat = item.Quick;
    if (m_FileSystemList.GetItemData(current) == FS_ITEM_AUTO) {
        // The shift turns MB into whole GiB, rounding down: 2047 gives 1 and so FAT, 2048 gives 2
        // and so NTFS. m_bAutoFatOnly forces FAT at any size.
        BOOL fat = sheet->m_bAutoFatOnly || (sheet->m_nSizeMB >> 10) < AUTO_NTFS_FROM_GB;
        sheet->m_nFileSystem = fat ? WIZARD_FS_FAT : WIZARD_FS_NTFS;
        sheet->m_strFileSystem.LoadString(fat ? IDS_FS_FAT : IDS_FS_NTFS);
        return TRUE;
    }
    // Auto has returned by now, so this concerns only NTFS picked by hand: 29 MB is refused, 30 MB
    // passes.
    if (item.FileSystem == WIZARD_FS_NTFS && sheet->m_nSizeMB < NTFS_SMALLEST_MB) {
        AfxMessageBox(IDS_NTFS_TOO_SMALL, MB_OK);
        return FALSE;
    }
    return TRUE;
}

LRESULT CDlgWizEncryAlgo::OnWizardNext()
{
    UpdateData(TRUE);
    // atoi gives 0 for empty text or text without a leading number, and 12 for "12abc". A negative
    // number becomes a huge UINT, which is left to the limit check below.
    UINT size = static_cast<UINT>(atoi(m_strSize));
    if (size == 0) {
        AfxMessageBox(IDS_SIZE_INVALID, MB_OK);
        return -1;
    }
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    sheet->m_nSizeMB = size;
    if (size > m_nLargestMB) {
        AfxMessageBox(IDS_SIZE_TOO_LARGE, MB_OK);
        return -1;
    }
    int cipher = m_CipherList.GetCurSel();
    // The sheet takes the cipher by its displayed text, not by its table index.
    if (cipher >= 0)
        m_CipherList.GetLBText(cipher, sheet->m_strCipher);
    if (!TakeFileSystem())
        return -1;
    return CPropertyPage::OnWizardNext();
}

HBRUSH CDlgWizEncryAlgo::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    return WizardStaticColor(pDC, pWnd, nCtlColor, CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor));
}

void CDlgWizEncryAlgo::OnSelendokCipher()
{
    int current = m_CipherList.GetCurSel();
    if (current < 0)
        return;
    m_strDescription.LoadString(CipherItems[m_CipherList.GetItemData(current)].Description);
    // Only this control is written: UpdateData(FALSE) would also put m_strSize back and lose a
    // size typed since the last exchange.
    SetDlgItemText(IDC_CIPHER_DESCRIPTION, m_strDescription);
}
