/*
 * Loads the prompt from the string resources, then shows it through the text overload.
 */
#include "afxwin.h"

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}
