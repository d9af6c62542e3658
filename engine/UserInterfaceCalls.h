// The few places where the engine needs the user: the prompt for a password the program knows
// and the activity-log viewer. The user interface installs its implementation at start-up;
// until it has, a password cannot be confirmed and the log cannot be shown.
#pragma once

#include <afx.h>

// Modes of the password prompt.
#define PASSWORD_MODE_APPLICATION 0
#define PASSWORD_MODE_ACTIVITY_LOG 1

class CEngineUserInterface {
public:
    virtual ~CEngineUserInterface() = default;

    // TRUE when the user typed the expected password within the prompt's tries.
    virtual BOOL VerifyPassword(const CString &expected, int mode) = 0;
    // Shows the log text modally.
    virtual void ViewActivityLog(const CString &text) = 0;
};

void SetEngineUserInterface(CEngineUserInterface *userInterface);
CEngineUserInterface *GetEngineUserInterface();
