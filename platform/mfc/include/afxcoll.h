// The framework's typed arrays: CStringArray, CDWordArray, CByteArray, CPtrArray. Indexes are
// INT_PTR; an index outside the array stops the program (see mfc/Fatal.h).
#pragma once

#include "afxstr.h"

#include "mfc/Fatal.h"

#include <algorithm>
#include <vector>

namespace mfc {

// Keeps the elements in a vector. Argument is how an element is passed in: by value for numbers
// and pointers, by const reference for CString. Growing may move the storage, so references and
// GetData pointers must not be kept across calls that change the size.
template <typename Element, typename Argument>
class TypedArray {
public:
    TypedArray() = default;
    // Like the framework's arrays, these are not copied by accident: Copy and Append say so.
    TypedArray(const TypedArray &) = delete;
    TypedArray &operator=(const TypedArray &) = delete;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    // An empty array gives -1, so a loop running up to and including this bound does nothing.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return items_.empty(); }

    void SetSize(INT_PTR newSize)
    {
        // A negative size counts as 0. Added elements are zero, null or empty strings.
        items_.resize(static_cast<size_t>(std::max<INT_PTR>(newSize, 0)));
    }

    const Element &GetAt(INT_PTR index) const { return items_[checked(index, "GetAt")]; }
    Element &ElementAt(INT_PTR index) { return items_[checked(index, "ElementAt")]; }
    void SetAt(INT_PTR index, Argument element) { items_[checked(index, "SetAt")] = element; }
    const Element &operator[](INT_PTR index) const { return GetAt(index); }
    Element &operator[](INT_PTR index) { return ElementAt(index); }
    // Access through this pointer is not index-checked, and an empty array may give null.
    const Element *GetData() const { return items_.data(); }
    Element *GetData() { return items_.data(); }

    void SetAtGrow(INT_PTR index, Argument element)
    {
        // The limit is always one above the index, so only a negative index is refused.
        check_index(index, index + 1, "SetAtGrow");
        if (index >= GetSize())
            SetSize(index + 1);
        items_[static_cast<size_t>(index)] = element;
    }

    INT_PTR Add(Argument element)
    {
        items_.push_back(element);
        return GetUpperBound();
    }

    INT_PTR Append(const TypedArray &other)
    {
        // Taken before the insert, the old size is the index of the first appended element.
        INT_PTR first = GetSize();
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return first;
    }

    void Copy(const TypedArray &other)
    {
        if (&other != this)
            items_ = other.items_;
    }

    // Inserting at or past the end grows the array, as the framework does.
    void InsertAt(INT_PTR index, Argument element, INT_PTR count = 1)
    {
        check_index(index, index + 1, "InsertAt");
        if (count <= 0)
            return;
        // With 2 elements, InsertAt(5, x) first fills indexes 2 to 4 with defaults, then puts x at
        // 5.
        if (index > GetSize())
            SetSize(index);
        items_.insert(items_.begin() + index, static_cast<size_t>(count), element);
    }

    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        if (count <= 0)
            return;
        check_index(index, GetSize(), "RemoveAt");
        // Both ends of the range are checked before erasing: with 4 elements, RemoveAt(3, 2)
        // passes for 3 but stops at 4.
        check_index(index + count - 1, GetSize(), "RemoveAt");
        items_.erase(items_.begin() + index, items_.begin() + index + count);
    }

    void RemoveAll() { items_.clear(); }

private:
    size_t checked(INT_PTR index, const char *where) const
    {
        // The check comes before the cast, which would turn a negative index into a huge one.
        check_index(index, GetSize(), where);
        return static_cast<size_t>(index);
    }

    std::vector<Element> items_;
};

} // namespace mfc

class CStringArray : public mfc::TypedArray<CString, const CString &> {};

class CDWordArray : public mfc::TypedArray<DWORD, DWORD> {};
class CByteArray : public mfc::TypedArray<BYTE, BYTE> {};
class CPtrArray : public mfc::TypedArray<void *, void *> {};
