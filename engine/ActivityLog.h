// The user's record of password changes and volume creations: lines in memory, kept in
// QVDrv.Log. With the protection mode on, the log is written under the activity-log password;
// with it off, password changes reach the file at once.
#pragma once

#include "engine/PasswordStore.h"

#include <afx.h>
#include <afxcoll.h>

#define ACTIVITY_LOG_FILE_NAME "QVDrv.Log"
#define ACTIVITY_LOG_MAX_BYTES 1048576

class CActivityLog {
public:
    // The passwords are the application object's, which embeds the log.
    explicit CActivityLog(CPasswordStore &passwords);
    virtual ~CActivityLog();

    BOOL Load();
    BOOL Save(BOOL clear);
    void SetMode(DWORD mode);
    DWORD GetMode() const;
    BOOL AddRecord(const CString &volumePath);
    BOOL IsEmpty() const;
    BOOL Clear();
    void View();
    void AppendDefaultKeyRecord(const CString &record);

    // The lines as the viewer and the tests see them.
    const CStringArray &GetLines() const { return m_Lines; }

private:
    CActivityLog(const CActivityLog &) = delete;
    CActivityLog &operator=(const CActivityLog &) = delete;

    void SetPath();
    void TakeOverDefaultKeyRecords(const CString &pendingRecord);
    void TakeInDefaultKeyFile(const CString &logPassword);

    CString m_Path;
    CStringArray m_Lines;
    BOOL m_Loaded;
    DWORD m_Mode;
    CPasswordStore &m_Passwords;
};
