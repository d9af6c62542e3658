// CFile over kernel32's file handles, CFileException for what goes wrong with one, and the
// CTime its status reports times in.
//
// As in the framework everywhere, a failing call throws a CFileException made with new; its
// catcher reports it if it likes and frees it with Delete:
//
//     try { file.Write(header, sizeof(header)); }
//     catch (CFileException *e) { e->ReportError(); e->Delete(); }
#pragma once

#include <ctime>

// A point in time to the second, as time_t counts it.
class CTime {
public:
    CTime() = default;
    explicit CTime(std::time_t time) : m_time(time) {}
    explicit CTime(const FILETIME &fileTime);
    std::time_t GetTime() const { return m_time; }
    bool operator==(const CTime &other) const { return m_time == other.m_time; }

private:
    std::time_t m_time = 0;
};

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // The text of what went wrong; FALSE when there is none to give.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT *pnHelpContext = nullptr) const;
    // Shows the text in AfxMessageBox, or the prompt nMessageID (the framework's "no message"
    // text when 0) when there is none; the button chosen.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);
    // Frees an exception the framework threw; one of the program's own it leaves alone.
    void Delete();

protected:
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
    BOOL m_bAutoDelete;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
    {
    }

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;

    // The cause a Win32 error stands for; genericException for one without its own.
    static int OsErrorToException(LONG lOsError);
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
    // The framework's text for the cause, with the file's name in it.
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT *pnHelpContext = nullptr) const override;
};

struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;
    TCHAR m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum Attribute : BYTE { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
    enum SeekPosition : UINT { begin = FILE_BEGIN, current = FILE_CURRENT, end = FILE_END };

    static const HANDLE hFileNull;
    HANDLE m_hFile = hFileNull;

    CFile() = default;
    explicit CFile(HANDLE hFile) : m_hFile(hFile) {}
    // Opens or throws.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;
    CFile(const CFile &) = delete;
    CFile &operator=(const CFile &) = delete;

    operator HANDLE() const { return m_hFile; }

    // FALSE with the reason in *pError (when given) rather than a throw.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException *pError = nullptr);
    // The bytes read: fewer than nCount only at the end of the file.
    virtual UINT Read(void *lpBuf, UINT nCount);
    // All of them or a throw (diskFull when the file took fewer).
    virtual void Write(const void *lpBuf, UINT nCount);
    // The new position from the start.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    // Cuts or grows the file; the position is left at the new end.
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual void Flush();
    virtual void Close();
    // Closes without a throw, whatever happens.
    virtual void Abort();

    CString GetFilePath() const { return m_strFileName; }
    // The file's name without its folder.
    CString GetFileName() const;
    BOOL GetStatus(CFileStatus &rStatus) const;
    static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus &rStatus);

    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void Remove(LPCTSTR lpszFileName);

protected:
    CString m_strFileName;
};
