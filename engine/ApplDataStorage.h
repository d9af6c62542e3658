// One small data file of the program in the Windows system directory, read and written whole,
// optionally enciphered with an RC2 key derived from an MD5 hash of a pass phrase. The file is
// hidden between accesses. All transfers share one 1 MiB buffer: they are not reentrant.
#pragma once

#include <afx.h>

// The transfer buffer, and so the largest cipher text a file may hold.
#define APPLDATA_BUFFER_SIZE 1048576
// The cipher pads to its block, always adding at least one byte.
#define APPLDATA_CIPHER_BLOCK 8
#define APPLDATA_MAX_PLAIN_DATA (APPLDATA_BUFFER_SIZE - 1)
// The key derivation takes no longer pass phrase.
#define APPLDATA_MAX_PASSPHRASE 63

class CApplDataStorage {
public:
    CApplDataStorage();
    virtual ~CApplDataStorage();

    void Init(CString fileName, CString passPhrase);
    BOOL PutData(const void *data, const DWORD *length);
    BOOL GetData(void *buffer, DWORD *length);

private:
    CApplDataStorage(const CApplDataStorage &) = delete;
    CApplDataStorage &operator=(const CApplDataStorage &) = delete;

    BOOL EncipherIntoBuffer(const void *data, DWORD length, DWORD *cipherLength);
    BOOL DecipherBuffer(DWORD *length);
    BOOL WriteReplacingFile(const BYTE *bytes, DWORD length);

    CString m_Path;
    BOOL m_Enciphered;
    CString m_PassPhrase;
};
