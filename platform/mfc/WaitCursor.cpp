// The wait cursor of a thread's command targets: one count for all of them, as the program has
// one pointer.
#include <afxwin.h>

namespace {

struct WaitCursor {
    int count = 0;
    HCURSOR before = nullptr;
};

thread_local WaitCursor wait_cursor;

// 1 begins a wait, -1 ends one, 0 shows the wait cursor again while one lasts.
void show_wait_cursor(int change)
{
    wait_cursor.count += change;
    if (wait_cursor.count <= 0) {
        wait_cursor.count = 0;
        if (change < 0)
            ::SetCursor(wait_cursor.before);
        return;
    }
    HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    if (change > 0 && wait_cursor.count == 1)
        wait_cursor.before = previous;
}

} // namespace

void CCmdTarget::BeginWaitCursor()
{
    show_wait_cursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    show_wait_cursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    show_wait_cursor(0);
}
