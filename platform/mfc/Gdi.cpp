// GDI objects and device contexts that own their handles.
#include <afxwin.h>

#include <cstring>

// Pens, brushes, fonts, bitmaps and regions share the handle logic of CGdiObject, while CDC keeps
// its own, because a device context is freed by a different call and is entered in the thread's
// handle map.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

namespace {

constexpr int points_per_inch = 72;
constexpr int tenths = 10;

// Turns the handle that ::SelectObject gave back into an object of the same kind, keeping a failed
// selection's null as null.
template <typename Object, typename Handle> Object *previous_as(HGDIOBJ previous)
{
    return previous ? Object::FromHandle(static_cast<Handle>(previous)) : nullptr;
}

// Selecting no object fails as ::SelectObject does for a null handle.
HGDIOBJ handle_of(const CGdiObject *object)
{
    return object ? object->m_hObject : nullptr;
}

} // namespace

// An object takes one handle at most: a null handle or a second one is refused and the first is
// kept. Unlike CDC::Attach, this enters nothing in a handle map.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ hObject = m_hObject;
    m_hObject = nullptr;
    return hObject;
}

// The handle is given up before it is deleted, so the object is empty afterwards even if the
// deletion fails. An empty object gives FALSE.
BOOL CGdiObject::DeleteObject()
{
    HGDIOBJ hObject = Detach();
    return hObject ? ::DeleteObject(hObject) : FALSE;
}

// nPointSize is in tenths of a point, as the framework has always taken it.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC *pDC)
{
    LOGFONTA font{};
    // Without a device context the screen's resolution is used, through a memory context that is
    // deleted below; the caller's own context is left alone.
    HDC screen = pDC ? pDC->m_hDC : ::CreateCompatibleDC(nullptr);
    int pixels_per_inch = ::GetDeviceCaps(screen, LOGPIXELSY);
    if (!pDC)
        ::DeleteDC(screen);
    // Adding half the divisor rounds to the nearest pixel. At 96 pixels per inch, 110 tenths give
    // (10560 + 360) / 720 = 15, where the exact value is 14.67. The minus sign asks for a
    // character height instead of a cell height.
    font.lfHeight = -(nPointSize * pixels_per_inch + points_per_inch * tenths / 2) / (points_per_inch * tenths);
    font.lfWeight = FW_NORMAL;
    // At most LF_FACESIZE - 1 characters are copied into the zeroed structure, so a longer name is
    // cut and still ends in a null.
    std::strncpy(font.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&font);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC *pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

// A derived class whose context must not be deleted has to detach it in its own destructor, which
// runs before this one.
CDC::~CDC()
{
    DeleteDC();
}

BOOL CDC::DeleteDC()
{
    HDC hDC = Detach();
    return hDC ? ::DeleteDC(hDC) : FALSE;
}

// The result is the object selected before, which callers keep so that they can select it again
// when they finish.
CPen *CDC::SelectObject(CPen *pPen)
{
    return previous_as<CPen, HPEN>(::SelectObject(m_hDC, handle_of(pPen)));
}

CBrush *CDC::SelectObject(CBrush *pBrush)
{
    return previous_as<CBrush, HBRUSH>(::SelectObject(m_hDC, handle_of(pBrush)));
}

CFont *CDC::SelectObject(CFont *pFont)
{
    return previous_as<CFont, HFONT>(::SelectObject(m_hDC, handle_of(pFont)));
}

CBitmap *CDC::SelectObject(CBitmap *pBitmap)
{
    return previous_as<CBitmap, HBITMAP>(::SelectObject(m_hDC, handle_of(pBitmap)));
}

CPoint CDC::MoveTo(int x, int y)
{
    // Stays at (0, 0) if the call fails.
    POINT before{};
    ::MoveToEx(m_hDC, x, y, &before);
    return before;
}

// Draws an empty string with an opaque background, which fills the rectangle without needing a
// brush. The context's background colour is still clr afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

CSize CDC::GetTextExtent(const CString &str) const
{
    SIZE size{};
    ::GetTextExtentPoint32A(m_hDC, str, str.GetLength(), &size);
    return size;
}

CPaintDC::CPaintDC(CWnd *pWnd) : m_hWnd(pWnd->m_hWnd)
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // BeginPaint's context must be released by EndPaint, not deleted. Detaching leaves ~CDC
    // nothing to delete, and EndPaint still finds the handle in m_ps.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}
