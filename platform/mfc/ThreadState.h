// What the framework keeps per thread: the handle maps, the window being created, the message
// being handled and the thread's CWinThread.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <memory>
#include <unordered_map>

namespace mfc {

// Handles and their objects: the permanent ones the program made or attached, and temporary
// ones the framework made for foreign handles, freed at idle time.
template <typename Handle, typename Object> class HandleMap {
public:
    explicit HandleMap(Handle Object::*member) : member_(member) {}

    Object *find_permanent(Handle handle) const
    {
        auto at = permanent_.find(handle);
        return at == permanent_.end() ? nullptr : at->second;
    }
    Object *from_handle(Handle handle)
    {
        if (!handle)
            return nullptr;
        if (Object *object = find_permanent(handle))
            return object;
        auto &temporary = temporary_[handle];
        if (!temporary) {
            temporary = std::make_unique<Object>();
            (*temporary).*member_ = handle;
        }
        return temporary.get();
    }
    void add(Handle handle, Object *object) { permanent_[handle] = object; }
    void remove(Handle handle) { permanent_.erase(handle); }
    // A temporary object lets go of its handle before it goes: the handle is not its to free.
    void delete_temporaries()
    {
        for (auto &[handle, object] : temporary_)
            (*object).*member_ = nullptr;
        temporary_.clear();
    }

private:
    Handle Object::*member_;
    std::unordered_map<Handle, Object *> permanent_;
    std::unordered_map<Handle, std::unique_ptr<Object>> temporary_;
};

struct ThreadState {
    HandleMap<HWND, CWnd> windows{&CWnd::m_hWnd};
    HandleMap<HDC, CDC> dcs{&CDC::m_hDC};
    HandleMap<HMENU, CMenu> menus{&CMenu::m_hMenu};
    HandleMap<HGDIOBJ, CPen> pens{&CPen::m_hObject};
    HandleMap<HGDIOBJ, CBrush> brushes{&CBrush::m_hObject};
    HandleMap<HGDIOBJ, CFont> fonts{&CFont::m_hObject};
    HandleMap<HGDIOBJ, CBitmap> bitmaps{&CBitmap::m_hObject};
    HandleMap<HIMAGELIST, CImageList> image_lists{&CImageList::m_hImageList};
    // The object whose window CreateEx is making, until its first message arrives.
    CWnd *creating = nullptr;
    // The message the innermost handler works on, for Default.
    MSG current{};
    CWinThread *thread = nullptr;
};

ThreadState &thread_state();

} // namespace mfc
