/*
 * Loads the engine's texts and shows its boxes, choosing the way by whether a progress window is
 * set.
 */
#include "SecureDeleteEngineMessages.h"

#include "SecureDeleteEngine.h"

CString LoadEngineText(UINT id, LPCSTR fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    return text;
}

void ShowEngineMessage(const CString &text, UINT icon)
{
    CString caption = LoadEngineText(IDS_CAPTION, "Secure Delete");
    ::MessageBoxA(nullptr, text, caption, MB_OK | icon);
}

void CSecureDeleteEngine::TellUser(const CString &text, UINT icon)
{
    if (m_progress)
        m_progress->ShowMessage(text, LoadEngineText(IDS_CAPTION, "Secure Delete"), icon);
    else
        ShowEngineMessage(text, icon);
}

void CSecureDeleteEngine::TellUserFor(void *pEngine, const CString &text, UINT icon)
{
    // The pointer must be the CSecureDeleteEngine itself, since the cast from void is unchecked; a
    // static member can serve as a plain callback.
    static_cast<CSecureDeleteEngine *>(pEngine)->TellUser(text, icon);
}
