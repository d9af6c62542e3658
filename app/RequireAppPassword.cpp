#include "app/RequireAppPassword.h"

#include "app/AppPsw.h"
#include "app/resource.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/WipeText.h"

static BOOL HasApplPassword(CPasswordStore &passwords)
{
    CString password = passwords.GetApplPassword();
    BOOL present = !password.IsEmpty();
    WipeText(password);
    return present;
}

// A password the user has just set up is not asked for again.
BOOL RequireAppPassword(CPasswordStore &passwords)
{
    if (HasApplPassword(passwords))
        return passwords.CheckApplPassword();
    AfxMessageBox(IDS_APP_PASSWORD_NOT_SET, MB_OK);
    CAppPsw setup(passwords);
    setup.m_Mode = PASSWORD_MODE_APPLICATION;
    setup.DoModal();
    return HasApplPassword(passwords);
}
