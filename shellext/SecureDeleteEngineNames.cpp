// The meaningless names a wiped item wears before it is deleted, so that the name the volume
// keeps in its records says nothing about what the item was.
#include "SecureDeleteEngine.h"

#include "SecureDeleteEngineMessages.h"

namespace {

constexpr int RandomRenames = 30;
constexpr int ShortBaseChars = 8;
constexpr int ShortExtensionChars = 3;
constexpr int CounterDigitCount = 6;
constexpr int CounterDigitBits = 5;

struct SplitPath {
    CString folder; // without the closing '\'
    CString name;
};

SplitPath Split(const CString &path)
{
    int slash = path.ReverseFind('\\');
    if (slash < 0)
        return {CString(), path};
    return {path.Left(slash), path.Mid(slash + 1)};
}

// Found as an item of its folder: the name a wiped file may still be renamed from.
BOOL ItemExists(const CString &path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// A wiped file's length would still tell what it was; each rename is preceded by emptying it.
void TruncateFile(const CString &path)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, TRUNCATE_EXISTING,
                              FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

} // namespace

char CSecureDeleteEngine::RandomLetter()
{
    return static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(m_nameRandom));
}

CString CSecureDeleteEngine::RandomNameLike(const CString &name)
{
    int dot = name.ReverseFind('.');
    CString result;
    for (int i = 0; i < name.GetLength(); ++i)
        result += i == dot ? '.' : RandomLetter();
    return result;
}

CString CSecureDeleteEngine::RandomShortName()
{
    CString result;
    for (int i = 0; i < ShortBaseChars; ++i)
        result += RandomLetter();
    result += '.';
    for (int i = 0; i < ShortExtensionChars; ++i)
        result += RandomLetter();
    return result;
}

CString CSecureDeleteEngine::CounterDigits(DWORD counter)
{
    CString digits;
    for (int k = 0; k < CounterDigitCount; ++k) {
        int digit = static_cast<int>((counter >> (CounterDigitBits * k)) & 31);
        digits += static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    }
    return digits;
}

CString CSecureDeleteEngine::RandomRename(const CString &path, BOOL keepContents)
{
    if (!ItemExists(path))
        return path;
    SplitPath split = Split(path);
    CString current = path;
    for (int i = 0; i < RandomRenames; ++i) {
        if (!m_gate.Proceed())
            return current;
        if (!keepContents)
            TruncateFile(current);
        CString renamed = split.folder + "\\" + (i == 0 ? RandomNameLike(split.name) : RandomShortName());
        if (!MoveFileA(current, renamed)) {
            CString text;
            text.Format(LoadEngineText(IDS_RENAME_FAILED, "Rename failed (error %d):\n%s\n%s"),
                        static_cast<int>(GetLastError()), current.GetString(), renamed.GetString());
            TellUser(text);
            return current;
        }
        current = renamed;
    }
    return current;
}

CString CSecureDeleteEngine::CounterRename(const CString &path)
{
    if (!ItemExists(path) || !m_gate.Proceed())
        return path;
    CString renamed = Split(path).folder + "\\Pe" + CounterDigits(m_renameCounter) + ".lto";
    if (!MoveFileA(path, renamed))
        return path;
    m_renameCounter = (m_renameCounter + 1) % CounterLimit;
    return renamed;
}
