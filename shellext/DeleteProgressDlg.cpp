/*
 * Shows one deletion's progress and carries the worker's reports over to the window's thread.
 * Numbers travel inside posted messages, while texts and message boxes wait under m_textLock until
 * the posted message has them fetched. Message boxes run their own message loop, so handlers can
 * be entered again while one is open; m_bAsking and m_bFinishedWhileAsking put off further boxes
 * and the closing until then. Every way of closing passes through CloseAfterRun, whose
 * DestroyWindow ends in the object deleting itself.
 */
#include "DeleteProgressDlg.h"

#include "LiveObjects.h"
#include "resource.h"

#include <ctime>

namespace {

// What the worker posts to the window.
enum : UINT {
    WM_PROGRESS_STEP = WM_APP + 1,
    WM_PROGRESS_TEXTS,
    WM_PROGRESS_CANCEL_OFF,
    WM_PROGRESS_MESSAGE,
    WM_PROGRESS_FINISHED,
};

} // namespace

BEGIN_MESSAGE_MAP(CDeleteProgressDlg, CDialog)
ON_MESSAGE(WM_PROGRESS_STEP, OnProgressStep)
ON_MESSAGE(WM_PROGRESS_TEXTS, OnProgressTexts)
ON_MESSAGE(WM_PROGRESS_CANCEL_OFF, OnProgressCancelOff)
ON_MESSAGE(WM_PROGRESS_MESSAGE, OnProgressMessage)
ON_MESSAGE(WM_PROGRESS_FINISHED, OnProgressFinished)
END_MESSAGE_MAP()

CDeleteProgressDlg::CDeleteProgressDlg(CWnd *pParent, CSecureDeleteEngine *pEngine, const CString &strTitle)
    : CDialog(IDD_DELETE_PROGRESS, pParent), m_pEngine(pEngine), m_strTitle(strTitle)
{
    // Messages still queued for the window would run the library's code after an unload.
    AddOpenWindow();
}

CDeleteProgressDlg::~CDeleteProgressDlg()
{
    ReleaseOpenWindow();
}

BOOL CDeleteProgressDlg::CreateHidden()
{
    if (!Create(IDD_DELETE_PROGRESS, m_pParentWnd))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CDeleteProgressDlg::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    // Ties m_progress to the bar in the template. Until this has run the bar has no window, so
    // CreateHidden must come before SetRange.
    DDX_Control(pDX, IDC_DELETE_PROGRESS, m_progress);
}

BOOL CDeleteProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    return TRUE;
}

void CDeleteProgressDlg::SetRange(ULONGLONG totalBytes)
{
    // The bar's range is an int, so it counts units of 1024 bytes, which reaches just under 2 TB.
    // A total of 10,240 bytes gives 10 units; anything below 1024 gives none and takes the
    // full-bar branch.
    ULONGLONG units = totalBytes / m_dwUnit;
    if (units != 0) {
        m_progress.SetRange32(0, static_cast<int>(units));
    } else {
        // Nothing to write: the bar shows full from the start.
        m_progress.SetRange32(0, 2);
        m_progress.SetPos(1);
        m_progress.SetPos(2);
    }
    ShowWindow(SW_SHOW);
}

// Bytes short of a whole unit are carried to the next step, or many small writes would never move
// the bar. At position 3 with 1000 left over, 100 more bytes make 3072 + 100 + 1000 = 4172, so the
// bar goes to 4 and 76 are carried.
void CDeleteProgressDlg::AdvanceBy(DWORD bytes)
{
    ULONGLONG counted = static_cast<ULONGLONG>(m_progress.GetPos()) * m_dwUnit + bytes + m_dwRemainder;
    ULONGLONG position = counted / m_dwUnit;
    m_progress.SetPos(static_cast<int>(position));
    m_dwRemainder = static_cast<DWORD>(counted - position * m_dwUnit);
    if (m_pEngine != nullptr)
        SetDlgItemText(IDC_ELAPSED_TIME, FormatElapsed(std::time(nullptr) - m_pEngine->GetStartTime()));
}

CString CDeleteProgressDlg::FormatElapsed(LONGLONG seconds)
{
    CString format;
    format.LoadString(IDS_ELAPSED_TIME);
    CString text;
    // For example, 3,725 seconds give 1, 2 and 5. Hours are the remainder of 24.
    text.Format(format, static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
    return text;
}

// Posting returns at once, so the worker does not wait for the window's thread, even while a box
// is open there.
void CDeleteProgressDlg::PostToWindow(UINT message, WPARAM wParam)
{
    ::PostMessageA(m_hWnd, message, wParam, 0);
}

void CDeleteProgressDlg::Step(DWORD bytes)
{
    PostToWindow(WM_PROGRESS_STEP, bytes);
}

void CDeleteProgressDlg::SetStatus(const CString &text)
{
    {
        // The lock ends before the post, so the window can take it at once. A newer text replaces
        // one not yet shown.
        std::lock_guard<std::mutex> hold(m_textLock);
        m_strStatus = text;
    }
    PostToWindow(WM_PROGRESS_TEXTS);
}

void CDeleteProgressDlg::SetCountText(const CString &text)
{
    {
        std::lock_guard<std::mutex> hold(m_textLock);
        m_strCount = text;
    }
    PostToWindow(WM_PROGRESS_TEXTS);
}

void CDeleteProgressDlg::DisableCancel()
{
    PostToWindow(WM_PROGRESS_CANCEL_OFF);
}

void CDeleteProgressDlg::ShowMessage(const CString &text, const CString &caption, UINT icon)
{
    {
        std::lock_guard<std::mutex> hold(m_textLock);
        // Boxes are queued, not overwritten like the status, so each one reaches the user.
        m_messages.push_back({text, caption, icon});
    }
    PostToWindow(WM_PROGRESS_MESSAGE);
}

void CDeleteProgressDlg::Finish()
{
    PostToWindow(WM_PROGRESS_FINISHED);
}

LRESULT CDeleteProgressDlg::OnProgressStep(WPARAM wParam, LPARAM)
{
    AdvanceBy(static_cast<DWORD>(wParam));
    return 0;
}

LRESULT CDeleteProgressDlg::OnProgressTexts(WPARAM, LPARAM)
{
    CString status;
    CString count;
    {
        std::lock_guard<std::mutex> hold(m_textLock);
        status = m_strStatus;
        count = m_strCount;
    }
    SetDlgItemText(IDC_DELETE_STATUS, status);
    SetDlgItemText(IDC_DELETE_COUNT, count);
    return 0;
}

LRESULT CDeleteProgressDlg::OnProgressCancelOff(WPARAM, LPARAM)
{
    if (CWnd *cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
    return 0;
}

LRESULT CDeleteProgressDlg::OnProgressMessage(WPARAM, LPARAM)
{
    // While a box is open the one that came is shown after it, by the loop that showed it.
    if (m_bAsking)
        return 0;
    ShowQueuedMessages();
    if (m_bFinishedWhileAsking)
        CloseAfterRun();
    return 0;
}

// Shows each box the worker queued, oldest first, one at a time; boxes and the run's end that come
// meanwhile wait for this loop.
void CDeleteProgressDlg::ShowQueuedMessages()
{
    for (;;) {
        QueuedMessage message;
        {
            // The lock covers only the taking of one message. The box below dispatches other
            // messages on this same thread, and OnProgressTexts would lock the mutex a second time
            // if it were still held.
            std::lock_guard<std::mutex> hold(m_textLock);
            if (m_messages.empty())
                return;
            message = m_messages.front();
            m_messages.pop_front();
        }
        m_bAsking = TRUE;
        MessageBox(message.text, message.caption, MB_OK | message.icon);
        m_bAsking = FALSE;
    }
}

LRESULT CDeleteProgressDlg::OnProgressFinished(WPARAM, LPARAM)
{
    // A run that ends while Cancel's question is open closes once the question is answered.
    if (m_bAsking) {
        m_bFinishedWhileAsking = TRUE;
        return 0;
    }
    CloseAfterRun();
    return 0;
}

void CDeleteProgressDlg::OnCancel()
{
    // Cancel pressed while a box is open is ignored, so questions do not stack.
    if (m_bAsking)
        return;
    // The worker is held while the user decides; each path below must either stop or resume it.
    if (m_pEngine != nullptr)
        m_pEngine->PauseDelete();
    CString question;
    question.LoadString(IDS_CANCEL_QUESTION);
    CString caption;
    caption.LoadString(IDS_CAPTION);
    m_bAsking = TRUE;
    int answer = MessageBox(question, caption, MB_YESNO | MB_ICONQUESTION);
    m_bAsking = FALSE;
    // If the run ended while the question was open, Yes has nothing left to stop and takes the
    // same path as No, which closes the window at its end.
    if (answer == IDYES && !m_bFinishedWhileAsking) {
        if (CWnd *cancel = GetDlgItem(IDCANCEL))
            cancel->EnableWindow(FALSE);
        // The engine must be stopped before CloseAfterRun, which clears m_pEngine.
        if (m_pEngine != nullptr)
            m_pEngine->StopDelete();
        CloseAfterRun();
        return;
    }
    if (m_pEngine != nullptr)
        m_pEngine->ResumeDelete();
    ShowQueuedMessages();
    if (m_bFinishedWhileAsking)
        CloseAfterRun();
}

void CDeleteProgressDlg::CloseAfterRun()
{
    // What the worker told before it stopped is still the user's to read.
    ShowQueuedMessages();
    m_pEngine = nullptr;
    EndDialog(0);
    // This runs PostNcDestroy, which deletes the object, so neither this method nor its callers
    // may touch a member afterwards.
    DestroyWindow();
}

void CDeleteProgressDlg::PostNcDestroy()
{
    // The dialog must therefore have been made with new, and nobody else may delete it once its
    // window is destroyed.
    delete this;
}
