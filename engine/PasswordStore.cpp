/*
 * Stores texts in one fixed block of equal slots, read and written whole through CApplDataStorage.
 * Changing a slot therefore means reading the block, replacing that slot and writing everything
 * back. The getters fill an empty cache from the file, the setters replace the cache and then the
 * file, and the checks start from the getters. The local copies of the block are zeroed once they
 * have been used.
 */
#include "engine/PasswordStore.h"

#include "app/resource.h"
#include "engine/ApplDataStorage.h"
#include "engine/DeploymentSettings.h"
#include "engine/LogRecord.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/WipeText.h"

#include <windows.h>

#include <cstring>

static const char PasswordFileName[] = "QV.bin";

static BOOL IsSlotNumber(int slot)
{
    return slot >= 0 && slot < PASSWORD_SLOT_COUNT;
}

// What was read ends the text as much as the slot does: a short or damaged file gives no more.
static CString SlotText(const BYTE *content, DWORD contentLength, int slot)
{
    // Slot 2 starts at byte 512; when 600 bytes were read, only 88 of them can belong to its text.
    DWORD offset = static_cast<DWORD>(slot) * PASSWORD_SLOT_SIZE;
    if (contentLength <= offset)
        return CString();
    DWORD available = contentLength - offset;
    DWORD bound = available < PASSWORD_SLOT_MAX_TEXT ? available : PASSWORD_SLOT_MAX_TEXT;
    const char *text = reinterpret_cast<const char *>(content + offset);
    return CString(text, static_cast<int>(strnlen(text, bound)));
}

// Taking the array by reference keeps its size known, so sizeof clears the whole block. A failed
// read returns length 0, which makes each slot read as empty.
static DWORD ReadPasswordFile(BYTE (&content)[PASSWORD_FILE_SIZE])
{
    CApplDataStorage storage;
    storage.Init(PasswordFileName, GetDataFilePassPhrase());
    DWORD length = PASSWORD_FILE_SIZE;
    if (!storage.GetData(content, &length)) {
        memset(content, 0, sizeof content);
        return 0;
    }
    return length;
}

CString ReadPasswordSlot(int slot)
{
    if (!IsSlotNumber(slot))
        return CString();
    BYTE content[PASSWORD_FILE_SIZE] = {};
    DWORD length = ReadPasswordFile(content);
    CString text = SlotText(content, length, slot);
    // A plain memset before the return could be optimized away.
    SecureZeroMemory(content, sizeof content);
    return text;
}

BOOL WritePasswordSlot(int slot, const CString &text)
{
    if (!IsSlotNumber(slot) || text.GetLength() > PASSWORD_SLOT_MAX_TEXT)
        return FALSE;
    BYTE content[PASSWORD_FILE_SIZE] = {};
    // The result is not needed: after a failed read the block is all zero, and the write starts
    // from empty slots.
    ReadPasswordFile(content);
    BYTE *field = content + slot * PASSWORD_SLOT_SIZE;
    // Clears the tail that a longer earlier text would leave behind a shorter one.
    memset(field, 0, PASSWORD_SLOT_SIZE);
    memcpy(field, text.GetString(), static_cast<size_t>(text.GetLength()));
    CApplDataStorage storage;
    storage.Init(PasswordFileName, GetDataFilePassPhrase());
    DWORD length = PASSWORD_FILE_SIZE;
    BOOL result = storage.PutData(content, &length);
    SecureZeroMemory(content, sizeof content);
    return result;
}

CPasswordStore::~CPasswordStore()
{
    EmptyPasswordCaches();
}

void CPasswordStore::EmptyPasswordCaches()
{
    WipeText(m_ApplPassword);
    WipeText(m_LogPassword);
}

CString CPasswordStore::GetApplPassword()
{
    // Empty stands both for "not read yet" and for "no password", so without a password each call
    // reads the file again.
    if (m_ApplPassword.IsEmpty())
        m_ApplPassword = ReadPasswordSlot(SLOT_APPL_PASSWORD);
    return m_ApplPassword;
}

// A password that its slot cannot hold is refused, not cut: the user would not know the
// password that was kept.
BOOL CPasswordStore::SetApplPassword(const CString &password)
{
    if (password.GetLength() > PASSWORD_SLOT_MAX_TEXT)
        return FALSE;
    // Reached only after the length test, so a refused password leaves the cache as it was.
    WipeText(m_ApplPassword);
    m_ApplPassword = password;
    return WritePasswordSlot(SLOT_APPL_PASSWORD, password);
}

CString CPasswordStore::GetLogPassword()
{
    if (m_LogPassword.IsEmpty())
        m_LogPassword = ReadPasswordSlot(SLOT_LOG_PASSWORD);
    return m_LogPassword;
}

BOOL CPasswordStore::SetLogPassword(const CString &password)
{
    // This limit is tighter than the slot's own 255 characters.
    if (password.GetLength() > LOG_PASSWORD_MAX_LENGTH)
        return FALSE;
    WipeText(m_LogPassword);
    m_LogPassword = password;
    return WritePasswordSlot(SLOT_LOG_PASSWORD, password);
}

// No stored password counts as verified and asks nothing. With one stored, a missing user
// interface counts as a failed check.
static BOOL VerifyKnownPassword(CString password, int mode)
{
    if (password.IsEmpty())
        return TRUE;
    CEngineUserInterface *userInterface = GetEngineUserInterface();
    BOOL verified = userInterface != NULL && userInterface->VerifyPassword(password, mode);
    WipeText(password);
    return verified;
}

BOOL CPasswordStore::CheckApplPassword()
{
    return VerifyKnownPassword(GetApplPassword(), PASSWORD_MODE_APPLICATION);
}

BOOL CPasswordStore::CheckLogPassword()
{
    return VerifyKnownPassword(GetLogPassword(), PASSWORD_MODE_ACTIVITY_LOG);
}

// An empty password stores an empty record, which clears the slot.
BOOL CPasswordStore::WritePasswordCreatedLine(const CString &password)
{
    CString record;
    if (!password.IsEmpty())
        record = FormatLogRecord(IDS_LOG_PASSWORD_CREATED, NULL);
    return WritePasswordSlot(SLOT_PASSWORD_CREATED, record);
}

CString CPasswordStore::ReadPasswordCreatedLine()
{
    return ReadPasswordSlot(SLOT_PASSWORD_CREATED);
}
