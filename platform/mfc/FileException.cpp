// CException and CFileException: the cause of a failed file call, as the framework names it,
// and the text the framework shows for it.
#include <afxwin.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

constexpr const char *no_message = "No error message is available.";
// Stands in for %1 when the exception carries no file name.
constexpr const char *unnamed_file = "an unnamed file";

// A row of the table that OsErrorToException searches from the top, so with two rows for one error
// the first would win.
struct ErrorCause {
    LONG error;
    int cause;
};

// Win32 errors and the causes the framework has always given them.
constexpr ErrorCause error_causes[] = {
    {ERROR_SUCCESS, CFileException::none},
    {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
    {ERROR_PATH_NOT_FOUND, CFileException::badPath},
    {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
    {ERROR_ACCESS_DENIED, CFileException::accessDenied},
    {ERROR_INVALID_HANDLE, CFileException::fileNotFound},
    {ERROR_INVALID_DRIVE, CFileException::badPath},
    {ERROR_NOT_SAME_DEVICE, CFileException::badPath},
    {ERROR_NO_MORE_FILES, CFileException::fileNotFound},
    {ERROR_WRITE_PROTECT, CFileException::accessDenied},
    {ERROR_NOT_READY, CFileException::hardIO},
    {ERROR_CRC, CFileException::hardIO},
    {ERROR_BAD_LENGTH, CFileException::badSeek},
    {ERROR_SECTOR_NOT_FOUND, CFileException::badSeek},
    {ERROR_WRITE_FAULT, CFileException::accessDenied},
    {ERROR_READ_FAULT, CFileException::badSeek},
    {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
    {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
    {ERROR_WRONG_DISK, CFileException::badPath},
    {ERROR_HANDLE_EOF, CFileException::endOfFile},
    {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
    {ERROR_DEV_NOT_EXIST, CFileException::badPath},
    {ERROR_FILE_EXISTS, CFileException::accessDenied},
    {ERROR_CANNOT_MAKE, CFileException::accessDenied},
    {ERROR_BUFFER_OVERFLOW, CFileException::badPath},
    {ERROR_DISK_FULL, CFileException::diskFull},
    {ERROR_INVALID_NAME, CFileException::badPath},
    {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
    {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
    {ERROR_LABEL_TOO_LONG, CFileException::badPath},
    {ERROR_BAD_PATHNAME, CFileException::badPath},
    {ERROR_BUSY, CFileException::accessDenied},
    {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
    {ERROR_BAD_EXE_FORMAT, CFileException::invalidFile},
    {ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},
    {ERROR_DIRECTORY, CFileException::badPath},
    {ERROR_OPERATION_ABORTED, CFileException::hardIO},
};

// The framework's text for each cause, %1 where the file's name goes.
constexpr const char *cause_texts[] = {
    "No error occurred.",
    "An unknown error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an invalid path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An invalid file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};
// GetErrorMessage uses m_cause as the index into these texts, so a new cause needs its text at the
// matching place. This check catches a wrong count, not a wrong order.
static_assert(std::size(cause_texts) == CFileException::endOfFile + 1);

BOOL copy_text(const std::string &text, LPTSTR lpszError, UINT nMaxError)
{
    // A zero size must stop here, because nMaxError - 1 would wrap round to a huge unsigned value.
    if (!lpszError || nMaxError == 0)
        return FALSE;
    // One place is kept for the terminator: Disk full with nMaxError 5 is cut to Disk.
    size_t copied = std::min<size_t>(text.size(), nMaxError - 1);
    std::memcpy(lpszError, text.data(), copied);
    lpszError[copied] = '\0';
    return TRUE;
}

} // namespace

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT *pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // The base class has no text to give, so the buffer becomes an empty string and FALSE sends
    // ReportError on to its other messages.
    if (lpszError && nMaxError > 0)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char text[512] = {};
    // The exception's own text comes first, cut to 511 characters; then the caller's string
    // resource, then the fixed text.
    if (GetErrorMessage(text, sizeof(text)))
        return AfxMessageBox(text, nType);
    if (nMessageID != 0)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox(no_message, nType);
}

void CException::Delete()
{
    // Deleting itself needs an object made with new, as ThrowOsError's are; the caller must not
    // touch the exception after this call.
    if (m_bAutoDelete)
        delete this;
}

int CFileException::OsErrorToException(LONG lOsError)
{
    for (const ErrorCause &known : error_causes)
        if (known.error == lOsError)
            return known.cause;
    // Errors outside the table end as genericException; ThrowOsError and CFile::Open keep the
    // original code beside the cause.
    return genericException;
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    // Thrown as a pointer to a heap object, which the handler that ends the exception frees with
    // Delete.
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT *pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // A cause outside this range would index past the texts; it gets the base class's empty answer
    // and FALSE.
    if (m_cause < none || m_cause > endOfFile)
        return CException::GetErrorMessage(lpszError, nMaxError, pnHelpContext);
    std::string text = cause_texts[m_cause];
    size_t at = text.find("%1");
    // The text for none has no %1 and stays as it is. For fileNotFound and a.txt the result is:
    // a.txt was not found.
    if (at != std::string::npos)
        text.replace(at, 2, m_strFileName.IsEmpty() ? unnamed_file : m_strFileName.GetString());
    return copy_text(text, lpszError, nMaxError);
}
