// One "automatic operation running" state for the whole program. Timers, posted start-up actions,
// tray commands and media events can arrive while a password prompt or a message box of an
// earlier one waits in its own loop; each such entry point asks first and stays out while another
// runs, so no second Mount All, idle unmount or removal question starts underneath the first.
#pragma once

#include <afx.h>

class CAutomaticOperation {
public:
    // Takes the state when it is free; Entered() says whether it did.
    CAutomaticOperation() : m_Entered(!s_Running) { s_Running = s_Running || m_Entered; }
    ~CAutomaticOperation()
    {
        if (m_Entered)
            s_Running = FALSE;
    }
    CAutomaticOperation(const CAutomaticOperation &) = delete;
    CAutomaticOperation &operator=(const CAutomaticOperation &) = delete;

    BOOL Entered() const { return m_Entered; }
    static BOOL IsRunning() { return s_Running; }

private:
    BOOL m_Entered;
    // Only the user-interface thread runs automatic operations.
    static inline BOOL s_Running = FALSE;
};
