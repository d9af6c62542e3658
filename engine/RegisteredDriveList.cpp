// The registered-drive list: its entries, its option in the registry and its file QVreg.bin.
#include "engine/RegisteredDrives.h"

#include "engine/RegistryAccess.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

static const char OptionKey[] = "Software\\Korvana\\Option";
static const char OptionValue[] = "RemoveableMedia";
static const char ListFileName[] = "QVreg.bin";
static const char NoName[] = "<No name>";

// Where the serial's bytes, least significant first, sit among the record's filler.
static const int SerialPositions[4] = {7, 23, 41, 52};
// The reader leaves room for a terminator even when the writer filled the whole name field.
static const int ReadNameLength = 56;

// The emptiness test comes first because the last character of an empty path cannot be indexed.
static CString ListFilePath()
{
    char directory[MAX_PATH + 1] = {0};
    GetSystemDirectoryA(directory, MAX_PATH);
    CString path = directory;
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\')
        path += '\\';
    return path + ListFileName;
}

// Must run before entries are added or removed: it sets the path that ReadFile and WriteFile use.
// In this namespace only IsPermitOnlyRegistered calls it on demand; the others work on the arrays
// as they are. Clearing the arrays first keeps a second load from doubling the entries.
void RegisteredDriveList::Load()
{
    Serials.RemoveAll();
    Names.RemoveAll();
    PermitOption = CRegistryAccess::ReadByte(HKEY_CURRENT_USER, OptionKey, OptionValue, REG_DWORD);
    FilePath = ListFilePath();
    ReadFile();
    Loaded = TRUE;
}

int RegisteredDriveList::IsPermitOnlyRegistered()
{
    if (!Loaded)
        Load();
    return PermitOption;
}

void RegisteredDriveList::SetPermitOnlyRegistered(int value)
{
    PermitOption = value;
    // One byte is enough, since WriteValue reads a single byte and widens it. A value of 256 would
    // be stored as 0.
    BYTE flag = (BYTE)value;
    CRegistryAccess::WriteValue(HKEY_CURRENT_USER, OptionKey, OptionValue, REG_DWORD, &flag);
}

int RegisteredDriveList::GetCount()
{
    return (int)Serials.GetSize();
}

// Either output pointer may be NULL; a bad index leaves both outputs untouched.
BOOL RegisteredDriveList::GetAt(int index, DWORD *serial, CString *name)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    if (serial != NULL)
        *serial = Serials[index];
    if (name != NULL)
        *name = Names[index];
    return TRUE;
}

// The serial alone decides, so callers may pass an empty name.
int RegisteredDriveList::Find(const CString & /*name*/, DWORD serial)
{
    for (int index = 0; index < GetCount(); index++) {
        if (Serials[index] == serial)
            return index;
    }
    return -1;
}

// A serial already listed keeps its old name, and the file is not rewritten.
int RegisteredDriveList::Add(const CString &name, DWORD serial)
{
    int found = Find(name, serial);
    if (found >= 0)
        return found;
    // Names and Serials are parallel arrays: an entry has the same index in both, so they must
    // grow and shrink together.
    Names.Add(name.IsEmpty() ? CString(NoName) : name);
    int index = (int)Serials.Add(serial);
    WriteFile();
    return index;
}

void RegisteredDriveList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    Serials.RemoveAt(index);
    Names.RemoveAt(index);
    WriteFile();
}

// Goes from the most significant byte down. With 0x78, 0x56, 0x34 and 0x12 at places 7, 23, 41 and
// 52, the serial is 0x12345678.
static DWORD SerialOfRecord(const RegisteredDriveRecord &record)
{
    DWORD serial = 0;
    for (int part = 3; part >= 0; part--)
        serial = (serial << 8) | record.Filler[SerialPositions[part]];
    return serial;
}

void RegisteredDriveList::ReadFile()
{
    SetFileAttributesA(FilePath, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(FilePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    RegisteredDriveRecord record;
    DWORD done = 0;
    // The leading colons pick the Windows call over this namespace's function of the same name. An
    // incomplete record at the end stops the loop and is dropped.
    while (::ReadFile(file, &record, sizeof record, &done, NULL) && done == sizeof record) {
        char name[ReadNameLength + 1] = {0};
        memcpy(name, record.Name, ReadNameLength);
        Serials.Add(SerialOfRecord(record));
        Names.Add(CString(name));
    }
    CloseHandle(file);
    SetFileAttributesA(FilePath, FILE_ATTRIBUTE_HIDDEN);
}

// The order matters: random bytes cover the whole record first, then the serial and the name go
// over them. A name of 58 characters or more fills its field without a terminator; after a shorter
// one the random bytes remain behind the terminator.
static void FillRecord(RegisteredDriveRecord &record, DWORD serial, const CString &name)
{
    BYTE *bytes = (BYTE *)&record;
    for (size_t at = 0; at < sizeof record; at++)
        bytes[at] = (BYTE)(rand() & 0xFF);
    for (int part = 0; part < 4; part++)
        record.Filler[SerialPositions[part]] = (BYTE)(serial >> (8 * part));
    size_t length = (size_t)name.GetLength();
    if (length >= sizeof record.Name) {
        memcpy(record.Name, (LPCSTR)name, sizeof record.Name);
    } else {
        memcpy(record.Name, (LPCSTR)name, length);
        record.Name[length] = '\0';
    }
}

void RegisteredDriveList::WriteFile()
{
    // Windows refuses to recreate a hidden file when the hidden attribute is not asked for, so it
    // is taken off first.
    SetFileAttributesA(FilePath, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileA(FilePath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    srand((unsigned)time(NULL));
    for (int index = 0; index < GetCount(); index++) {
        RegisteredDriveRecord record;
        FillRecord(record, Serials[index], Names[index]);
        DWORD done = 0;
        ::WriteFile(file, &record, sizeof record, &done, NULL);
    }
    CloseHandle(file);
    SetFileAttributesA(FilePath, FILE_ATTRIBUTE_HIDDEN);
}
