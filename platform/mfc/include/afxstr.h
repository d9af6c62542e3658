// CString: the framework's narrow text class. Text is in the ANSI code page (UTF-8 here); lengths
// and indexes count bytes, as they do for a narrow CString.
#pragma once

#include <windows.h>

#include <string>

// Wraps one std::string, text_, in an interface with int lengths and a conversion to LPCTSTR, so
// the object can be passed where a Windows function takes a C string. Copies are independent of
// each other. Code that writes through GetBuffer must call ReleaseBuffer before it relies on the
// length again, because raw writes do not change text_'s size.
class CString {
public:
    CString() = default;
    CString(LPCSTR text);
    CString(LPCSTR text, int length);
    CString(char ch, int repeat = 1);
    CString(const CString &) = default;
    CString(CString &&) noexcept = default;
    CString &operator=(const CString &) = default;
    CString &operator=(CString &&) noexcept = default;
    CString &operator=(LPCSTR text);
    CString &operator=(char ch);

    // Counts embedded NULs: for the five bytes a, b, NUL, c, d it gives 5, while a reader of the
    // LPCTSTR stops after 2.
    int GetLength() const { return static_cast<int>(text_.size()); }
    BOOL IsEmpty() const { return text_.empty(); }
    void Empty();
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    // Returns the byte by value, so s[0] = 'x' does not compile; use SetAt to change one.
    char operator[](int index) const { return GetAt(index); }
    // The pointer belongs to text_ and may dangle once the string is changed or destroyed, so do
    // not keep one taken from a temporary.
    operator LPCTSTR() const { return text_.c_str(); }
    LPCTSTR GetString() const { return text_.c_str(); }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    int Find(char ch, int start = 0) const;
    int Find(LPCSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR chars) const;

    CString &MakeUpper();
    CString &MakeLower();
    int Compare(LPCSTR other) const;
    int CompareNoCase(LPCSTR other) const;
    int Collate(LPCSTR other) const;
    int CollateNoCase(LPCSTR other) const;

    // The text of a string-table entry of the resource module; FALSE when it has none.
    BOOL LoadString(UINT id);

    // The implicit this counts as argument 1, so format is 2 and the checked values begin at 3.
    // Pass a CString among them as GetString(), since varargs do not convert it to LPCTSTR.
    void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));

    CString &operator+=(const CString &other);
    CString &operator+=(LPCSTR text);
    CString &operator+=(char ch);

    // The buffer holds at least minLength characters and a terminator; ReleaseBuffer(-1) takes
    // the text up to the first NUL, ReleaseBuffer(n) the first n characters.
    LPTSTR GetBuffer(int minLength = 0);
    LPTSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    int Replace(char oldCh, char newCh);
    int Replace(LPCSTR oldText, LPCSTR newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, LPCSTR text);
    int Delete(int index, int count = 1);

    CString &Trim();
    CString &Trim(char target);
    CString &Trim(LPCSTR targets);
    CString &TrimLeft();
    CString &TrimLeft(char target);
    CString &TrimLeft(LPCSTR targets);
    CString &TrimRight();
    CString &TrimRight(char target);
    CString &TrimRight(LPCSTR targets);

private:
    // Private, so only members and the friend operators below can turn a std::string into a
    // CString directly.
    explicit CString(std::string text) : text_(std::move(text)) {}
    friend CString operator+(const CString &, const CString &);
    friend CString operator+(const CString &, LPCSTR);
    friend CString operator+(LPCSTR, const CString &);
    friend CString operator+(const CString &, char);
    friend CString operator+(char, const CString &);

    std::string text_;
};

CString operator+(const CString &left, const CString &right);
CString operator+(const CString &left, LPCSTR right);
CString operator+(LPCSTR left, const CString &right);
CString operator+(const CString &left, char right);
CString operator+(char left, const CString &right);

bool operator==(const CString &left, const CString &right);
// Without this overload s == "x" would be ambiguous between converting "x" to a CString and
// comparing addresses through operator LPCTSTR.
bool operator==(const CString &left, LPCSTR right);
bool operator==(LPCSTR left, const CString &right);
bool operator!=(const CString &left, const CString &right);
bool operator!=(const CString &left, LPCSTR right);
bool operator!=(LPCSTR left, const CString &right);
// Enough for std::less, so a CString can be the key of a std::map.
bool operator<(const CString &left, const CString &right);
