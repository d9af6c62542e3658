/*
 * Byte-string operations over a single std::string, text_. Positions and lengths count bytes, and
 * a search that finds nothing gives -1. The slicing and editing methods clamp a position or count
 * that is out of range, while GetAt and SetAt hand theirs to an index check first. The comparison
 * operators rest on Compare, so they share its byte order and its reading of null as empty. A
 * caller that writes through GetBuffer calls ReleaseBuffer afterwards to bring the length back in
 * line with the text.
 */
#include "afxstr.h"

#include "mfc/Fatal.h"

#include <algorithm>
#include <cstring>

namespace {

// A std::string cannot be built from a null pointer, so null becomes empty here.
std::string from_text(LPCSTR text)
{
    return text ? std::string(text) : std::string();
}

// The ANSI code page is UTF-8: only ASCII letters have a case of their own byte for byte, so case
// rules stay with them and never split a multi-byte character.
char ascii_upper(char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

char ascii_lower(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

int sign_of(int value)
{
    // Reduces a difference to -1, 0 or 1: for 5 it is 1 - 0, for -5 it is 0 - 1.
    return (value > 0) - (value < 0);
}

int compare_folded(const std::string &left, LPCSTR right)
{
    const char *a = left.c_str();
    const char *b = right ? right : "";
    for (;; ++a, ++b) {
        // Unsigned bytes put those above 127 after ASCII. Folding to lower case places '_' (95)
        // before the letters, which start at 97.
        unsigned char x = static_cast<unsigned char>(ascii_lower(*a));
        unsigned char y = static_cast<unsigned char>(ascii_lower(*b));
        // Equal bytes end the walk only at a shared terminator; a shorter text ends it by
        // differing there.
        if (x != y || x == 0)
            return sign_of(static_cast<int>(x) - static_cast<int>(y));
    }
}

bool is_space(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

} // namespace

CString::CString(LPCSTR text) : text_(from_text(text)) {}

CString::CString(LPCSTR text, int length)
{
    // The caller vouches for length readable bytes; zero bytes among them are kept.
    if (text && length > 0)
        text_.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat)
{
    if (repeat > 0)
        text_.assign(static_cast<size_t>(repeat), ch);
}

CString &CString::operator=(LPCSTR text)
{
    // The copy is made before text_ changes, so text may point into this string.
    text_ = from_text(text);
    return *this;
}

CString &CString::operator=(char ch)
{
    text_.assign(1, ch);
    return *this;
}

void CString::Empty()
{
    text_.clear();
}

char CString::GetAt(int index) const
{
    mfc::check_index(index, GetLength(), "CString::GetAt");
    return text_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    mfc::check_index(index, GetLength(), "CString::SetAt");
    text_[static_cast<size_t>(index)] = ch;
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // Right(9) of "abc" is clamped to 3 and starts at 3 - 3 = 0, giving the whole text.
    count = std::clamp(count, 0, GetLength());
    return CString(text_.substr(static_cast<size_t>(GetLength() - count)));
}

CString CString::Mid(int first) const
{
    // The full length is more than enough; the other overload cuts it to what remains.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // first must be clamped before count, whose upper limit would otherwise go negative. Mid(2, 9)
    // of "abcd" takes count 2 and gives "cd".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(text_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t at = text_.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCSTR sub, int start) const
{
    // A start equal to the length is allowed, unlike in the char overload, so an empty sub is
    // found at the very end.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    size_t at = text_.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const
{
    size_t at = text_.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCSTR chars) const
{
    if (!chars || !*chars)
        return -1;
    size_t at = text_.find_first_of(chars);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString &CString::MakeUpper()
{
    std::transform(text_.begin(), text_.end(), text_.begin(), ascii_upper);
    return *this;
}

CString &CString::MakeLower()
{
    std::transform(text_.begin(), text_.end(), text_.begin(), ascii_lower);
    return *this;
}

int CString::Compare(LPCSTR other) const
{
    // strcmp stops at the first zero byte, so whatever follows one does not count.
    return sign_of(std::strcmp(text_.c_str(), other ? other : ""));
}

int CString::CompareNoCase(LPCSTR other) const
{
    return compare_folded(text_, other);
}

// The programs collate in the "C" order of their code page, which is byte order.
int CString::Collate(LPCSTR other) const
{
    return Compare(other);
}

int CString::CollateNoCase(LPCSTR other) const
{
    return CompareNoCase(other);
}

CString &CString::operator+=(const CString &other)
{
    text_ += other.text_;
    return *this;
}

CString &CString::operator+=(LPCSTR text)
{
    if (text)
        text_ += text;
    return *this;
}

CString &CString::operator+=(char ch)
{
    text_ += ch;
    return *this;
}

LPTSTR CString::GetBuffer(int minLength)
{
    // Grows only, padding with zero bytes, so a smaller request keeps the text whole. The pointer
    // holds until the string next changes its storage.
    if (minLength > GetLength())
        text_.resize(static_cast<size_t>(minLength));
    return text_.data();
}

LPTSTR CString::GetBufferSetLength(int length)
{
    text_.resize(static_cast<size_t>(std::max(length, 0)));
    return text_.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means up to the first zero byte: after GetBuffer(10) and writing "hello"
    // with its terminator, 10 shrinks to 5. A larger length than the buffer's is cut to it.
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(text_.c_str()));
    text_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

int CString::Replace(char oldCh, char newCh)
{
    // Counts matches, not changes: equal old and new characters still give the number found.
    int count = static_cast<int>(std::count(text_.begin(), text_.end(), oldCh));
    std::replace(text_.begin(), text_.end(), oldCh, newCh);
    return count;
}

int CString::Replace(LPCSTR oldText, LPCSTR newText)
{
    if (!oldText || !*oldText)
        return 0;
    // Both texts are copied first, as either may point into text_, which the loop rewrites.
    const std::string from(oldText);
    const std::string to = from_text(newText);
    int count = 0;
    // The search resumes after the inserted text, so "a" to "aa" ends: "aba" becomes "aabaa" with
    // a count of 2.
    for (size_t at = text_.find(from); at != std::string::npos; at = text_.find(from, at + to.size())) {
        text_.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

int CString::Remove(char ch)
{
    auto end = std::remove(text_.begin(), text_.end(), ch);
    // remove only moves the kept bytes forward; the leftover tail is the count, taken before it is
    // erased.
    int count = static_cast<int>(text_.end() - end);
    text_.erase(end, text_.end());
    return count;
}

int CString::Insert(int index, char ch)
{
    // A zero ch makes an empty text, so nothing is inserted.
    char text[2] = {ch, 0};
    return Insert(index, text);
}

int CString::Insert(int index, LPCSTR text)
{
    index = std::clamp(index, 0, GetLength());
    text_.insert(static_cast<size_t>(index), from_text(text));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // A negative index moves to 0 without shortening count: Delete(-2, 3) drops the first three
    // bytes.
    index = std::max(index, 0);
    if (index < GetLength() && count > 0)
        text_.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

CString &CString::Trim()
{
    // Cutting the end first leaves fewer bytes to shift when the front goes.
    return TrimRight().TrimLeft();
}

CString &CString::Trim(char target)
{
    return TrimRight(target).TrimLeft(target);
}

CString &CString::Trim(LPCSTR targets)
{
    return TrimRight(targets).TrimLeft(targets);
}

CString &CString::TrimLeft()
{
    text_.erase(text_.begin(), std::find_if_not(text_.begin(), text_.end(), is_space));
    return *this;
}

CString &CString::TrimLeft(char target)
{
    // When every byte is target the search gives npos, and erasing that many empties the string.
    text_.erase(0, text_.find_first_not_of(target));
    return *this;
}

CString &CString::TrimLeft(LPCSTR targets)
{
    if (targets && *targets)
        text_.erase(0, text_.find_first_not_of(targets));
    return *this;
}

CString &CString::TrimRight()
{
    // base() turns the reverse position into the one just after the last byte kept.
    text_.erase(std::find_if_not(text_.rbegin(), text_.rend(), is_space).base(), text_.end());
    return *this;
}

CString &CString::TrimRight(char target)
{
    size_t keep = text_.find_last_not_of(target);
    // For "a--" keep is 0 and the cut starts at 1; with nothing to keep, it starts at 0.
    text_.erase(keep == std::string::npos ? 0 : keep + 1);
    return *this;
}

CString &CString::TrimRight(LPCSTR targets)
{
    if (!targets || !*targets)
        return *this;
    size_t keep = text_.find_last_not_of(targets);
    text_.erase(keep == std::string::npos ? 0 : keep + 1);
    return *this;
}

CString operator+(const CString &left, const CString &right)
{
    return CString(left.text_ + right.text_);
}

CString operator+(const CString &left, LPCSTR right)
{
    return CString(left.text_ + from_text(right));
}

CString operator+(LPCSTR left, const CString &right)
{
    return CString(from_text(left) + right.text_);
}

CString operator+(const CString &left, char right)
{
    return CString(left.text_ + right);
}

CString operator+(char left, const CString &right)
{
    return CString(left + right.text_);
}

bool operator==(const CString &left, const CString &right)
{
    return left.Compare(right) == 0;
}

bool operator==(const CString &left, LPCSTR right)
{
    return left.Compare(right) == 0;
}

bool operator==(LPCSTR left, const CString &right)
{
    return right.Compare(left) == 0;
}

bool operator!=(const CString &left, const CString &right)
{
    return !(left == right);
}

bool operator!=(const CString &left, LPCSTR right)
{
    return !(left == right);
}

bool operator!=(LPCSTR left, const CString &right)
{
    return !(left == right);
}

bool operator<(const CString &left, const CString &right)
{
    // Byte order puts "B" (66) before "a" (97).
    return left.Compare(right) < 0;
}
