#include <ntddk.h>

#include <cstdio>
#include <cstdlib>

// A driver broke a rule the kernel cannot recover from: stop the machine where it happened.
void KeBugCheckEx(ULONG BugCheckCode, ULONG_PTR P1, ULONG_PTR P2, ULONG_PTR P3, ULONG_PTR P4)
{
    std::fprintf(stderr, "*** STOP: 0x%08X (0x%zX, 0x%zX, 0x%zX, 0x%zX)\n", BugCheckCode, static_cast<size_t>(P1),
                 static_cast<size_t>(P2), static_cast<size_t>(P3), static_cast<size_t>(P4));
    std::abort();
}
