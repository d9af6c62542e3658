#include "engine/ActivityLog.h"

#include "app/resource.h"
#include "engine/ApplDataStorage.h"
#include "engine/DeploymentSettings.h"
#include "engine/LogRecord.h"
#include "engine/RegistryAccess.h"
#include "engine/SystemFile.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/WipeText.h"

#include <afxwin.h>
#include <windows.h>

#include <cstring>
#include <vector>

static const char OptionKey[] = "Software\\Korvana\\Option";
static const char RecordSeparator[] = "\r\n\r\n";

// The log holds texts and their terminators. The cipher's padding check lets about one wrong
// key in 256 through; what such a key gives is noise, which this tells from the log's texts.
static BOOL IsLogText(const std::vector<BYTE> &content, DWORD length)
{
    for (DWORD i = 0; i < length; ++i) {
        BYTE c = content[i];
        if (c != 0 && c < ' ' && c != '\t' && c != '\r' && c != '\n')
            return FALSE;
    }
    return TRUE;
}

static BOOL ReadLogFile(CString passPhrase, std::vector<BYTE> &content, DWORD *length)
{
    content.assign(ACTIVITY_LOG_MAX_BYTES, 0);
    *length = ACTIVITY_LOG_MAX_BYTES;
    CApplDataStorage storage;
    storage.Init(ACTIVITY_LOG_FILE_NAME, passPhrase);
    WipeText(passPhrase);
    return storage.GetData(content.data(), length) && IsLogText(content, *length);
}

static BOOL WriteLogFile(CString passPhrase, const BYTE *content, DWORD length)
{
    CApplDataStorage storage;
    storage.Init(ACTIVITY_LOG_FILE_NAME, passPhrase);
    WipeText(passPhrase);
    return storage.PutData(content, &length);
}

// NUL-terminated texts up to the first empty one; a last text that lost its terminator ends
// where the content does.
static void AddLogTexts(const std::vector<BYTE> &content, DWORD length, CStringArray &texts)
{
    DWORD offset = 0;
    while (offset < length) {
        const char *text = reinterpret_cast<const char *>(content.data() + offset);
        size_t textLength = strnlen(text, length - offset);
        if (textLength == 0)
            break;
        texts.Add(CString(text, static_cast<int>(textLength)));
        offset += static_cast<DWORD>(textLength) + 1;
    }
}

static BOOL FileExists(const CString &path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

static BOOL HasLogPassword(CPasswordStore &passwords)
{
    CString password = passwords.GetLogPassword();
    BOOL set = !password.IsEmpty();
    WipeText(password);
    return set;
}

// A log password that is the default pass phrase makes the file under it the log itself.
static BOOL ReadDefaultKeyFile(const CString &logPassword, std::vector<BYTE> &content, DWORD *length)
{
    CString defaultPassPhrase = GetLogDefaultPassPhrase();
    BOOL distinct = defaultPassPhrase != logPassword;
    BOOL read = distinct && ReadLogFile(defaultPassPhrase, content, length);
    WipeText(defaultPassPhrase);
    return read;
}

// Each line with its terminator, while the whole stays below the bound; the lines after the
// first that does not fit are not written.
static DWORD JoinLines(const CStringArray &lines, std::vector<BYTE> &joined)
{
    DWORD size = 0;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        DWORD needed = static_cast<DWORD>(lines[i].GetLength()) + 1;
        if (size + needed >= ACTIVITY_LOG_MAX_BYTES) {
            AfxMessageBox("Truncating Log file: Too big", MB_OK);
            break;
        }
        memcpy(joined.data() + size, lines[i].GetString(), needed);
        size += needed;
    }
    return size;
}

CActivityLog::CActivityLog(CPasswordStore &passwords) : m_Loaded(FALSE), m_Mode(0), m_Passwords(passwords) {}

CActivityLog::~CActivityLog()
{
    if (m_Loaded)
        Save(TRUE);
}

void CActivityLog::SetPath()
{
    m_Path = GetSystemFilePath(ACTIVITY_LOG_FILE_NAME);
}

BOOL CActivityLog::Load()
{
    if (m_Loaded)
        return TRUE;
    SetPath();
    m_Mode = CRegistryAccess::ReadByte(HKEY_CURRENT_USER, OptionKey, "LogPasswd", REG_DWORD);
    CString password = m_Passwords.GetLogPassword();
    if (FileExists(m_Path) && !password.IsEmpty()) {
        std::vector<BYTE> content;
        DWORD length = 0;
        if (ReadLogFile(password, content, &length))
            AddLogTexts(content, length, m_Lines);
    }
    WipeText(password);
    m_Loaded = TRUE;
    TakeOverDefaultKeyRecords(CString());
    return TRUE;
}

// With a log password the file is kept under that password, and a save replaces it with the
// lines: records still waiting under the default key are taken in by the save, which moves the
// file under the log password, so that none is lost and none is taken in twice. Without a log
// password nothing could keep them, and they stay where they are.
void CActivityLog::TakeOverDefaultKeyRecords(const CString &pendingRecord)
{
    CString password = m_Passwords.GetLogPassword();
    std::vector<BYTE> content;
    DWORD length = 0;
    BOOL waiting = m_Loaded && !password.IsEmpty() && ReadDefaultKeyFile(password, content, &length);
    BOOL keepable = m_Loaded && !password.IsEmpty();
    WipeText(password);
    if (!keepable || (!waiting && pendingRecord.IsEmpty()))
        return;
    INT_PTR before = m_Lines.GetSize();
    if (!pendingRecord.IsEmpty())
        m_Lines.Add(pendingRecord);
    if (!Save(FALSE)) {
        m_Lines.SetSize(before);
        return;
    }
    if (!pendingRecord.IsEmpty())
        m_Passwords.WritePasswordCreatedLine(CString());
}

void CActivityLog::TakeInDefaultKeyFile(const CString &logPassword)
{
    std::vector<BYTE> content;
    DWORD length = 0;
    if (ReadDefaultKeyFile(logPassword, content, &length))
        AddLogTexts(content, length, m_Lines);
}

BOOL CActivityLog::Save(BOOL clear)
{
    if (!m_Loaded)
        return FALSE;
    CString password = m_Passwords.GetLogPassword();
    if (password.IsEmpty())
        return FALSE;
    INT_PTR own = m_Lines.GetSize();
    TakeInDefaultKeyFile(password);
    std::vector<BYTE> joined(ACTIVITY_LOG_MAX_BYTES, 0);
    DWORD size = JoinLines(m_Lines, joined);
    BOOL written = WriteLogFile(password, joined.data(), size);
    WipeText(password);
    // Records taken from a file that could not be replaced are still in it.
    if (!written)
        m_Lines.SetSize(own);
    if (clear) {
        m_Lines.RemoveAll();
        m_Loaded = FALSE;
    }
    return written;
}

void CActivityLog::SetMode(DWORD mode)
{
    m_Mode = mode;
    BYTE flag = mode != 0 ? 1 : 0;
    CRegistryAccess::WriteDword(HKEY_CURRENT_USER, OptionKey, "LogPasswd", REG_DWORD, &flag);
    if (mode == 0)
        return;
    TakeOverDefaultKeyRecords(m_Passwords.ReadPasswordCreatedLine());
}

DWORD CActivityLog::GetMode() const
{
    return m_Mode;
}

BOOL CActivityLog::AddRecord(const CString &volumePath)
{
    if (m_Mode != 0) {
        if (!HasLogPassword(m_Passwords))
            return FALSE;
        m_Lines.Add(volumePath.IsEmpty() ? FormatLogRecord(IDS_LOG_PASSWORD_CHANGED, NULL)
                                         : FormatLogRecord(IDS_LOG_VOLUME_CREATED, volumePath));
        return TRUE;
    }
    if (!volumePath.IsEmpty())
        return TRUE;
    CString record = FormatLogRecord(IDS_LOG_PASSWORD_CHANGED, NULL);
    // The file is under the log password while one exists, and the save at exit would replace
    // a record written under the default key: it becomes a line and is written at once.
    if (m_Loaded && HasLogPassword(m_Passwords)) {
        m_Lines.Add(record);
        Save(FALSE);
        return TRUE;
    }
    AppendDefaultKeyRecord(record);
    return TRUE;
}

BOOL CActivityLog::IsEmpty() const
{
    return m_Lines.GetSize() == 0;
}

BOOL CActivityLog::Clear()
{
    m_Lines.RemoveAll();
    if (m_Path.IsEmpty())
        SetPath();
    if (FileExists(m_Path)) {
        SetFileAttributesA(m_Path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(m_Path);
    }
    return TRUE;
}

void CActivityLog::View()
{
    if (IsEmpty()) {
        AfxMessageBox(IDS_LOG_EMPTY, MB_OK);
        return;
    }
    CString text;
    for (INT_PTR i = 0; i < m_Lines.GetSize(); ++i)
        text += m_Lines[i] + RecordSeparator;
    CEngineUserInterface *userInterface = GetEngineUserInterface();
    if (userInterface != NULL)
        userInterface->ViewActivityLog(text);
}

void CActivityLog::AppendDefaultKeyRecord(const CString &record)
{
    std::vector<BYTE> content;
    DWORD length = 0;
    CString text;
    if (ReadLogFile(GetLogDefaultPassPhrase(), content, &length)) {
        CStringArray texts;
        AddLogTexts(content, length, texts);
        for (INT_PTR i = 0; i < texts.GetSize(); ++i)
            text += texts[i];
        text += RecordSeparator;
    }
    text += record;
    WriteLogFile(GetLogDefaultPassPhrase(), reinterpret_cast<const BYTE *>(text.GetString()),
                 static_cast<DWORD>(text.GetLength()) + 1);
}
