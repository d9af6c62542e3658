/*
 * Takes a chosen delete from refusal to a running engine. The last name is checked first, then an
 * engine is made, the write speed measured and the user asked. After Yes a hidden dialog is joined
 * to the engine and the run starts. The settings object owns the engine, while the dialog frees
 * itself.
 */
#include "DeleteCommand.h"

#include "DeleteMenuExt.h"
#include "DeleteProgressDlg.h"
#include "DeleteSettings.h"
#include "WriteSpeed.h"
#include "resource.h"

namespace {

BOOL IsRefusedItem(HWND hwndOwner, const CString &name)
{
    if (name.GetLength() < 4)
        return TRUE;
    CString startMenu = GetStartMenuPath(hwndOwner);
    return !startMenu.IsEmpty() && startMenu.CompareNoCase(name) == 0;
}

BOOL UserConfirmsDelete()
{
    CString question;
    question.LoadString(IDS_CONFIRM_DELETE);
    CString caption;
    caption.LoadString(IDS_CAPTION);
    return MessageBoxA(nullptr, question, caption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// The progress window first, hidden; the engine shows it once it has checked and counted the
// selection, and the window frees itself when the run is over or was never started.
void StartDeleteWithProgress(CSecureDeleteEngine *pEngine, const CStringArray &selection)
{
    CString title;
    title.LoadString(IDS_ZERO_NAME);
    auto *dialog = new CDeleteProgressDlg(nullptr, pEngine, title);
    if (!dialog->CreateHidden()) {
        delete dialog;
        MessageBoxA(nullptr, "Failed..", nullptr, MB_OK);
        return;
    }
    // On a refused start DestroyWindow leads to PostNcDestroy, which deletes the dialog, so no
    // delete belongs here.
    if (pEngine->StartDelete(selection, dialog))
        g_DeleteSettings.NoteEngineStarted(pEngine);
    else
        dialog->DestroyWindow();
}

} // namespace

HRESULT RunDeleteCommand(HWND hwndOwner, LPCTSTR lpszLastName, const CStringArray &selection)
{
    if (IsRefusedItem(hwndOwner, lpszLastName)) {
        CString refusal;
        refusal.LoadString(IDS_REFUSE_ITEM);
        MessageBoxA(hwndOwner, refusal, nullptr, MB_OK | MB_ICONERROR);
        return S_OK;
    }
    CSecureDeleteEngine *engine = g_DeleteSettings.CreateEngine();
    MeasureWriteSpeed();
    // After No the engine stays listed as not started, and the next CreateEngine frees it.
    if (!UserConfirmsDelete())
        return E_INVALIDARG;
    engine->SetWipeMethod(ZeroWriteRow, 1);
    StartDeleteWithProgress(engine, selection);
    return S_OK;
}
