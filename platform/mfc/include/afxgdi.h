// The drawing classes: GDI objects that delete their handle when they go, and device contexts
// with the drawing calls as members.
#pragma once

// Ties the lifetime of a GDI handle to a C++ object. The inline creators of pens, brushes, fonts,
// bitmaps and regions pass the handle GDI returns straight to Attach, and the shared destructor
// deletes it, so the derived classes need no cleanup of their own. CDC wraps a device context
// apart from these, since GDI frees one with a different call, and its members forward to the
// Win32 functions on m_hDC. To draw, select an object into a CDC, draw, then select the former
// object back before the new one is destroyed, because GDI must not delete an object still
// selected.
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    ~CGdiObject() override { DeleteObject(); }
    // Copying is barred because two objects holding one handle would both delete it.
    CGdiObject(const CGdiObject &) = delete;
    CGdiObject &operator=(const CGdiObject &) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    // Deletes the object now; a stock object is only let go.
    BOOL DeleteObject();
    // The answer is the number of bytes stored, 0 on failure. The struct must match the kind of
    // object, as GetLogFont and GetBitmap ensure.
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
    BOOL CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // A constructor can't return CreatePen's result, so test GetSafeHandle for null to learn of a
    // failure.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen *FromHandle(HPEN hPen);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    // The system owns this brush, so no new one is made for the colour.
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush *FromHandle(HBRUSH hBrush);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    BOOL CreateFontIndirect(const LOGFONTA *lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }
    // The size is in tenths of a point: 120 asks for a 12-point font.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC *pDC = nullptr);
    int GetLogFont(LOGFONTA *pLogFont) const { return GetObject(sizeof(LOGFONTA), pLogFont); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont *FromHandle(HFONT hFont);
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void *lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    // Pass a window's or the screen's context for a colour bitmap: a fresh memory context holds a
    // monochrome one, and the result would match that.
    BOOL CreateCompatibleBitmap(CDC *pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP *pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap *FromHandle(HBITMAP hBitmap);
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    HDC m_hDC = nullptr;

    CDC() = default;
    ~CDC() override;
    CDC(const CDC &) = delete;
    CDC &operator=(const CDC &) = delete;

    // The object of a handle the program did not make here: temporary, until idle time.
    static CDC *FromHandle(HDC hDC);
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC hDC);
    HDC Detach();
    // A null pDC gives a context compatible with the screen. It starts with a 1 by 1 monochrome
    // bitmap, so select a bitmap of the needed size before drawing.
    BOOL CreateCompatibleDC(CDC *pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
    BOOL DeleteDC();

    // Each selection answers with what was selected before, to be put back the same way.
    CPen *SelectObject(CPen *pPen);
    CBrush *SelectObject(CBrush *pBrush);
    CFont *SelectObject(CFont *pFont);
    // GDI accepts a bitmap in memory contexts alone, and in one of them at a time.
    CBitmap *SelectObject(CBitmap *pBitmap);
    // Unlike the other selections this returns the kind of region, not the former one. GDI clips
    // with a copy, so pRgn may be destroyed straight afterwards; it must not be null.
    int SelectObject(CRgn *pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject)); }
    HGDIOBJ SelectStockObject(int nIndex) { return ::SelectObject(m_hDC, ::GetStockObject(nIndex)); }

    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes SaveDC's result, or a negative number counted back from the latest save: -1 is the
    // last one. States saved after the restored one are dropped too.
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    // Clipping can only shrink here; bracket the call with SaveDC and RestoreDC to get the wider
    // area back.
    int IntersectClipRect(LPCRECT lpRect)
    {
        return ::IntersectClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }

    CPoint MoveTo(int x, int y);
    // The end point itself is not drawn: a thin line from (0, 0) to (10, 0) colours x 0 to 9, and
    // the position moves to (10, 0).
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL Rectangle(LPCRECT lpRect) { return ::Rectangle(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL Ellipse(LPCRECT lpRect) { return ::Ellipse(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // Uses pBrush whatever brush is selected, and leaves out the right and bottom edges.
    void FillRect(LPCRECT lpRect, CBrush *pBrush) { ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->m_hObject)); }
    void FrameRect(LPCRECT lpRect, CBrush *pBrush) { ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->m_hObject)); }
    // Fills with the colour without a brush; the background colour is the colour afterwards.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, DWORD dwRop)
    {
        // A null source suits raster operations that read no source, such as PATCOPY.
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
    }
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop)
    {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->m_hDC, xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
    }
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }
    BOOL TextOut(int x, int y, const CString &str) { return ::TextOutA(m_hDC, x, y, str, str.GetLength()); }
    int DrawText(const CString &str, LPRECT lpRect, UINT nFormat)
    {
        // With DT_CALCRECT nothing is drawn and lpRect is resized to fit the text, which is why it
        // is not const.
        return ::DrawTextA(m_hDC, str, str.GetLength(), lpRect, nFormat);
    }
    CSize GetTextExtent(const CString &str) const;
    BOOL GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hDC, lpMetrics); }
};

// The device context of a WM_PAINT handler: BeginPaint when made, EndPaint when it goes.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    PAINTSTRUCT m_ps{};

    // For WM_PAINT handlers alone: BeginPaint clears the window's update region, without which
    // Windows would keep sending WM_PAINT.
    explicit CPaintDC(CWnd *pWnd);
    ~CPaintDC() override;

protected:
    // Kept because EndPaint needs the same window, along with the m_ps that BeginPaint filled.
    HWND m_hWnd;
};
