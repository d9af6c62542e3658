// A program for `machine run`: prints what Windows told it about itself, then the first line of
// the file its first argument names, read through the machine.
#include <windows.h>

#include <cstdio>

int main()
{
    char module[MAX_PATH];
    char directory[MAX_PATH];
    GetModuleFileNameA(nullptr, module, sizeof(module));
    GetCurrentDirectoryA(sizeof(directory), directory);
    std::printf("module=%s\ncommand=%s\ndirectory=%s\n", module, GetCommandLineA(), directory);
    HANDLE file = CreateFileA("greeting.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("greeting=error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    char text[64] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(file);
    std::printf("greeting=%s\n", text);
    return 0;
}
