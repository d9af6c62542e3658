#include "engine/ApplDataStorage.h"

#include "engine/SystemFile.h"
#include "engine/WipeText.h"

#include <afxwin.h>
#include <wincrypt.h>
#include <windows.h>

#include <cstring>

static BYTE TransferBuffer[APPLDATA_BUFFER_SIZE];

// The buffer holds plain text between the copy and the cipher call, and after a read; nothing of
// it outlives a transfer.
static void WipeTransferBuffer()
{
    SecureZeroMemory(TransferBuffer, sizeof TransferBuffer);
}

// The buffer carries the password slots in clear: it stays out of swap where the system lets it.
static void LockTransferBuffer()
{
    static BOOL locked = VirtualLock(TransferBuffer, sizeof TransferBuffer);
    (void)locked;
}

// The provider objects of one transfer, released in reverse order of their making.
struct CSessionKey {
    HCRYPTPROV Provider = 0;
    HCRYPTHASH Hash = 0;
    HCRYPTKEY Key = 0;

    ~CSessionKey()
    {
        if (Key)
            CryptDestroyKey(Key);
        if (Hash)
            CryptDestroyHash(Hash);
        if (Provider)
            CryptReleaseContext(Provider, 0);
    }
};

// A writer makes the user's key set when it is missing; a reader needs none, since the key
// comes from the pass phrase alone, and a file must not read as empty for want of one.
enum KeySetUse { KEYSET_CREATE_WHEN_MISSING, KEYSET_NOT_NEEDED };

// Fills message with the text of the failing step when one fails.
static BOOL DeriveSessionKey(CSessionKey &session, const CString &passPhrase, KeySetUse keySetUse, CString *message)
{
    if (!CryptAcquireContextA(&session.Provider, NULL, NULL, PROV_RSA_FULL, 0)) {
        DWORD error = GetLastError();
        if (error != static_cast<DWORD>(NTE_BAD_KEYSET)) {
            message->Format("Error %x during CryptAcquireContext!\n", static_cast<unsigned>(error));
            return FALSE;
        }
        DWORD flags = keySetUse == KEYSET_CREATE_WHEN_MISSING ? CRYPT_NEWKEYSET : CRYPT_VERIFYCONTEXT;
        if (!CryptAcquireContextA(&session.Provider, NULL, NULL, PROV_RSA_FULL, flags)) {
            session.Provider = 0;
            message->Format("Error %x during New CryptAcquireContext!\n", static_cast<unsigned>(GetLastError()));
            return FALSE;
        }
    }
    if (!CryptCreateHash(session.Provider, CALG_MD5, 0, 0, &session.Hash)) {
        session.Hash = 0;
        message->Format("Error %x during CryptCreateHash!\n", static_cast<unsigned>(GetLastError()));
        return FALSE;
    }
    if (!CryptHashData(session.Hash, reinterpret_cast<const BYTE *>(passPhrase.GetString()),
                       static_cast<DWORD>(passPhrase.GetLength()), 0)) {
        message->Format("Error %x during CryptHashData!\n", static_cast<unsigned>(GetLastError()));
        return FALSE;
    }
    if (!CryptDeriveKey(session.Provider, CALG_RC2, session.Hash, 0, &session.Key)) {
        session.Key = 0;
        message->Format("Error %x during CryptDeriveKey!\n", static_cast<unsigned>(GetLastError()));
        return FALSE;
    }
    return TRUE;
}

static CString TemporaryPathOf(const CString &path)
{
    return path + ".new";
}

static BOOL WriteWhole(HANDLE file, const BYTE *bytes, DWORD length)
{
    DWORD written = 0;
    return WriteFile(file, bytes, length, &written, NULL) && written == length;
}

static DWORD ReadUpTo(HANDLE file, BYTE *buffer, DWORD capacity)
{
    DWORD total = 0;
    while (total < capacity) {
        DWORD read = 0;
        if (!ReadFile(file, buffer + total, capacity - total, &read, NULL) || read == 0)
            break;
        total += read;
    }
    return total;
}

CApplDataStorage::CApplDataStorage() : m_Enciphered(FALSE) {}

CApplDataStorage::~CApplDataStorage()
{
    WipeText(m_PassPhrase);
}

void CApplDataStorage::Init(CString fileName, CString passPhrase)
{
    m_Path = GetSystemFilePath(fileName);
    WipeText(m_PassPhrase);
    m_PassPhrase = passPhrase;
    m_Enciphered = !passPhrase.IsEmpty();
    WipeText(passPhrase);
}

// The cipher text is ready before the file is touched, so that a failure keeps the old file.
BOOL CApplDataStorage::PutData(const void *data, const DWORD *length)
{
    if (m_Path.IsEmpty() || length == NULL || (data == NULL && *length != 0))
        return FALSE;
    if (!m_Enciphered)
        return WriteReplacingFile(static_cast<const BYTE *>(data), *length);
    DWORD cipherLength = 0;
    BOOL result = EncipherIntoBuffer(data, *length, &cipherLength) && WriteReplacingFile(TransferBuffer, cipherLength);
    WipeTransferBuffer();
    return result;
}

// Data that its padding would take past the buffer is refused before it is copied.
static BOOL EncipherWithSessionKey(const CString &passPhrase, const void *data, DWORD length, DWORD *cipherLength,
                                   CString *message)
{
    CSessionKey session;
    if (!DeriveSessionKey(session, passPhrase, KEYSET_CREATE_WHEN_MISSING, message))
        return FALSE;
    if (length > APPLDATA_MAX_PLAIN_DATA) {
        DWORD required = (length / APPLDATA_CIPHER_BLOCK + 1) * APPLDATA_CIPHER_BLOCK;
        message->Format("bytes required:%d.\n Err\n", static_cast<int>(required));
        return FALSE;
    }
    LockTransferBuffer();
    WipeTransferBuffer();
    memcpy(TransferBuffer, data, length);
    *cipherLength = length;
    if (CryptEncrypt(session.Key, 0, TRUE, 0, TransferBuffer, cipherLength, APPLDATA_BUFFER_SIZE))
        return TRUE;
    message->Format("bytes required:%d.\n Err\n", static_cast<int>(*cipherLength));
    return FALSE;
}

BOOL CApplDataStorage::EncipherIntoBuffer(const void *data, DWORD length, DWORD *cipherLength)
{
    if (m_PassPhrase.GetLength() > APPLDATA_MAX_PASSPHRASE)
        return FALSE;
    CString message;
    BOOL result = EncipherWithSessionKey(m_PassPhrase, data, length, cipherLength, &message);
    if (!message.IsEmpty())
        AfxMessageBox(message, MB_OK);
    return result;
}

// The content goes to a file beside the old one and takes its place only when it is there whole.
BOOL CApplDataStorage::WriteReplacingFile(const BYTE *bytes, DWORD length)
{
    CString temporary = TemporaryPathOf(m_Path);
    SetFileAttributesA(temporary, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        SetFileAttributesA(m_Path, FILE_ATTRIBUTE_HIDDEN);
        return FALSE;
    }
    BOOL written = WriteWhole(file, bytes, length);
    BOOL closed = CloseHandle(file);
    BOOL result = FALSE;
    if (written && closed) {
        SetFileAttributesA(m_Path, FILE_ATTRIBUTE_NORMAL);
        result = MoveFileExA(temporary, m_Path, MOVEFILE_REPLACE_EXISTING);
    } else {
        AfxMessageBox("Failed PutData Write", MB_OK);
    }
    if (!result)
        DeleteFileA(temporary);
    SetFileAttributesA(m_Path, FILE_ATTRIBUTE_HIDDEN);
    return result;
}

BOOL CApplDataStorage::GetData(void *buffer, DWORD *length)
{
    if (m_Path.IsEmpty() || buffer == NULL || length == NULL)
        return FALSE;
    SetFileAttributesA(m_Path, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(m_Path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        SetFileAttributesA(m_Path, FILE_ATTRIBUTE_HIDDEN);
        return FALSE;
    }
    BOOL result = TRUE;
    if (!m_Enciphered) {
        *length = ReadUpTo(file, static_cast<BYTE *>(buffer), *length);
    } else {
        LockTransferBuffer();
        DWORD plainLength = ReadUpTo(file, TransferBuffer, APPLDATA_BUFFER_SIZE);
        result = DecipherBuffer(&plainLength);
        if (result) {
            DWORD delivered = plainLength < *length ? plainLength : *length;
            memcpy(buffer, TransferBuffer, delivered);
            *length = delivered;
        }
        WipeTransferBuffer();
    }
    CloseHandle(file);
    SetFileAttributesA(m_Path, FILE_ATTRIBUTE_HIDDEN);
    return result;
}

BOOL CApplDataStorage::DecipherBuffer(DWORD *length)
{
    if (m_PassPhrase.GetLength() > APPLDATA_MAX_PASSPHRASE)
        return FALSE;
    CString ignored;
    CSessionKey session;
    return DeriveSessionKey(session, m_PassPhrase, KEYSET_NOT_NEEDED, &ignored) &&
           CryptDecrypt(session.Key, 0, TRUE, 0, TransferBuffer, length);
}
