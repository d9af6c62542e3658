// CFile: the framework's open modes turned into CreateFileA's, and every failure thrown as a
// CFileException naming the file.
#include <afxwin.h>

#include <cstring>
#include <utility>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

constexpr UINT access_mask = 0x0003;
constexpr UINT share_mask = 0x0070;
// Seconds between 1601, where FILETIME counts from, and 1970, where time_t does.
constexpr ULONGLONG filetime_ticks_per_second = 10'000'000;
// Counted in FILETIME's 100 ns ticks: 11,644,473,600 seconds times 10,000,000.
constexpr ULONGLONG filetime_of_1970 = 116'444'736'000'000'000;

DWORD access_of(UINT flags)
{
    // The masked bits are compared as one number, so whatever is neither modeWrite nor
    // modeReadWrite opens for reading.
    switch (flags & access_mask) {
    case CFile::modeWrite:
        return GENERIC_WRITE;
    case CFile::modeReadWrite:
        return GENERIC_READ | GENERIC_WRITE;
    default:
        return GENERIC_READ;
    }
}

// Compatibility sharing is exclusive, as it has been since files were opened through Win32.
DWORD share_of(UINT flags)
{
    // Win32 flags name what other openers may still do, so denying them writing means granting
    // FILE_SHARE_READ.
    switch (flags & share_mask) {
    case CFile::shareDenyWrite:
        return FILE_SHARE_READ;
    case CFile::shareDenyRead:
        return FILE_SHARE_WRITE;
    case CFile::shareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
        return 0;
    }
}

DWORD disposition_of(UINT flags)
{
    // modeNoTruncate counts only together with modeCreate. OPEN_ALWAYS keeps an existing file's
    // contents, CREATE_ALWAYS empties it.
    if (!(flags & CFile::modeCreate))
        return OPEN_EXISTING;
    return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

DWORD file_flags_of(UINT flags)
{
    DWORD file_flags = 0;
    if (flags & CFile::osNoBuffer)
        file_flags |= FILE_FLAG_NO_BUFFERING;
    if (flags & CFile::osWriteThrough)
        file_flags |= FILE_FLAG_WRITE_THROUGH;
    if (flags & CFile::osRandomAccess)
        file_flags |= FILE_FLAG_RANDOM_ACCESS;
    if (flags & CFile::osSequentialScan)
        file_flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    return file_flags;
}

CString full_path_of(LPCTSTR name)
{
    char full[MAX_PATH] = {};
    DWORD length = ::GetFullPathNameA(name, MAX_PATH, full, nullptr);
    // The call returns 0 on failure and the size it needs when the buffer is too short; in both
    // cases the name stays as given.
    return length > 0 && length < MAX_PATH ? CString(full) : CString(name);
}

[[noreturn]] void throw_last_error(const CString &name)
{
    CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), name);
}

} // namespace

CTime::CTime(const FILETIME &fileTime)
{
    ULONGLONG ticks = (static_cast<ULONGLONG>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    // Earlier dates give 0, since the unsigned subtraction would wrap. Ticks of
    // 116,444,736,010,000,000 give 1; fractions of a second are dropped.
    m_time = ticks < filetime_of_1970 ? 0 : static_cast<std::time_t>((ticks - filetime_of_1970) / filetime_ticks_per_second);
}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    // Open reports through this local object, and a heap copy is thrown because handlers catch
    // these exceptions by pointer.
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort ignores a failed CloseHandle, where Close would throw out of a destructor.
    if (m_hFile != hFileNull)
        Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException *pError)
{
    // Resolving the path before CreateFileA keeps GetFullPathNameA from replacing the error code
    // read below.
    m_strFileName = full_path_of(lpszFileName);
    HANDLE file = ::CreateFileA(lpszFileName, access_of(nOpenFlags), share_of(nOpenFlags), nullptr,
                                disposition_of(nOpenFlags), FILE_ATTRIBUTE_NORMAL | file_flags_of(nOpenFlags), nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (pError) {
            pError->m_lOsError = static_cast<LONG>(::GetLastError());
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
            pError->m_strFileName = lpszFileName;
        }
        m_strFileName.Empty();
        return FALSE;
    }
    m_hFile = file;
    return TRUE;
}

UINT CFile::Read(void *lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD read = 0;
    // Reaching the end of the file is no failure: the count returned is then smaller than nCount,
    // down to 0.
    if (!::ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        throw_last_error(m_strFileName);
    return read;
}

void CFile::Write(const void *lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD written = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        throw_last_error(m_strFileName);
    // A short write that the system calls a success is reported as a full disk, with -1 for want
    // of a system error.
    if (written != nCount)
        throw new CFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = lOff;
    LARGE_INTEGER position{};
    // nFrom passes through unchanged, so its values must equal FILE_BEGIN, FILE_CURRENT and
    // FILE_END.
    if (!::SetFilePointerEx(m_hFile, distance, &position, nFrom))
        throw_last_error(m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER none{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(m_hFile, none, &position, FILE_CURRENT))
        throw_last_error(m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(m_hFile, &size))
        throw_last_error(m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile cuts or extends the file at the file pointer, so the seek must come first. The
    // pointer stays there: after SetLength(100) the position is 100.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!::SetEndOfFile(m_hFile))
        throw_last_error(m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !::FlushFileBuffers(m_hFile))
        throw_last_error(m_strFileName);
}

void CFile::Close()
{
    // The member is cleared before the handle is closed, so a throw below still leaves the object
    // closed and the destructor has nothing to close twice.
    HANDLE file = std::exchange(m_hFile, hFileNull);
    BOOL closed = file == hFileNull || ::CloseHandle(file);
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (!closed)
        throw_last_error(name);
}

void CFile::Abort()
{
    HANDLE file = std::exchange(m_hFile, hFileNull);
    if (file != hFileNull)
        ::CloseHandle(file);
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    int slash = m_strFileName.ReverseFind('\\');
    // C:\data\a.txt has its last backslash at 7, so Mid(8) gives a.txt.
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

BOOL CFile::GetStatus(CFileStatus &rStatus) const
{
    // An open file is looked up by its stored name; an empty name, as after Close, gives FALSE.
    return !m_strFileName.IsEmpty() && GetStatus(m_strFileName, rStatus);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus &rStatus)
{
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA(lpszFileName, &found);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    ::FindClose(search);
    rStatus.m_ctime = CTime(found.ftCreationTime);
    rStatus.m_atime = CTime(found.ftLastAccessTime);
    rStatus.m_mtime = CTime(found.ftLastWriteTime);
    rStatus.m_size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    // Attributes above the low eight bits are dropped.
    rStatus.m_attribute = static_cast<BYTE>(found.dwFileAttributes);
    CString full = full_path_of(lpszFileName);
    std::strncpy(rStatus.m_szFullName, full, MAX_PATH - 1);
    // strncpy writes no terminator when the path fills the count.
    rStatus.m_szFullName[MAX_PATH - 1] = '\0';
    return TRUE;
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (!::MoveFileA(lpszOldName, lpszNewName))
        throw_last_error(lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    if (!::DeleteFileA(lpszFileName))
        throw_last_error(lpszFileName);
}
