// The program's own two passwords and the pending password-created record, in the four slots
// of QV.bin, with the application object's cached copies.
#pragma once

#include <afx.h>

#define PASSWORD_SLOT_SIZE 256
#define PASSWORD_SLOT_COUNT 4
#define PASSWORD_FILE_SIZE (PASSWORD_SLOT_SIZE * PASSWORD_SLOT_COUNT)
// A slot's text leaves room for its terminator.
#define PASSWORD_SLOT_MAX_TEXT (PASSWORD_SLOT_SIZE - 1)
// The log password also keys the log file.
#define LOG_PASSWORD_MAX_LENGTH 63

#define SLOT_APPL_PASSWORD 0
#define SLOT_LOG_PASSWORD 1
#define SLOT_PASSWORD_CREATED 2

CString ReadPasswordSlot(int slot);
BOOL WritePasswordSlot(int slot, const CString &text);

// Kept by the application object for the run.
class CPasswordStore {
public:
    CPasswordStore() = default;
    virtual ~CPasswordStore();

    void EmptyPasswordCaches();

    CString GetApplPassword();
    BOOL SetApplPassword(const CString &password);
    CString GetLogPassword();
    BOOL SetLogPassword(const CString &password);
    BOOL CheckApplPassword();
    BOOL CheckLogPassword();
    BOOL WritePasswordCreatedLine(const CString &password);
    CString ReadPasswordCreatedLine();

private:
    CPasswordStore(const CPasswordStore &) = delete;
    CPasswordStore &operator=(const CPasswordStore &) = delete;

    CString m_ApplPassword;
    CString m_LogPassword;
};
