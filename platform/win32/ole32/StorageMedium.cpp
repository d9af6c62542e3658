// Releasing what a data object handed over: the object that keeps the medium releases it when it
// says so, else the medium's own memory is freed.
#include <objbase.h>
#include <windows.h>

void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium)
{
    if (pmedium == nullptr)
        return;
    if (pmedium->pUnkForRelease) {
        pmedium->pUnkForRelease->Release();
    } else if (pmedium->tymed == TYMED_HGLOBAL && pmedium->hGlobal) {
        GlobalFree(pmedium->hGlobal);
    } else if (pmedium->tymed == TYMED_FILE && pmedium->lpszFileName) {
        CoTaskMemFree(pmedium->lpszFileName);
    } else if ((pmedium->tymed == TYMED_ISTREAM || pmedium->tymed == TYMED_ISTORAGE) && pmedium->pstm) {
        pmedium->pstm->Release();
    }
    *pmedium = STGMEDIUM{};
}
