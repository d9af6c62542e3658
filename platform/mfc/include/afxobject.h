// CObject and the runtime classes: each class that declares itself dynamic names its base, so a
// program can ask what an object is (IsKindOf) and make one from its class (CreateObject).
#pragma once

#include <windows.h>

// Gives a class one static record that holds its name, size, creator and a link to its base's
// record. The DECLARE macros go inside the class and the IMPLEMENT macros in one source file,
// where GetThisClass builds the record. GetRuntimeClass is virtual and answers for the object's
// real class, while RUNTIME_CLASS answers for the class named in the source.
class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject *(*m_pfnCreateObject)();
    CRuntimeClass *m_pBaseClass;

    // A new object of the class, or NULL for a class that is not DYNCREATE.
    CObject *CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass *pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// A class that leaves this out inherits GetThisClass and so reports itself as its base. Members
// declared after the macro are public until the next access specifier.
#define DECLARE_DYNAMIC(class_name)                                                                                  \
public:                                                                                                              \
    static CRuntimeClass *GetThisClass();                                                                            \
    CRuntimeClass *GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                                \
    DECLARE_DYNAMIC(class_name)                                                                                      \
    static CObject *CreateObject();

// The function-local static is built at the first call and its initializer calls the base's
// GetThisClass, so the base record exists first whatever order source files initialize in. The
// braces fill CRuntimeClass by position, so the values must follow its field order; the cast is
// there because braces reject narrowing size_t to int.
#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, creator)                                     \
    CRuntimeClass *class_name::GetThisClass()                                                                        \
    {                                                                                                                \
        static CRuntimeClass runtime{#class_name, static_cast<int>(sizeof(class_name)), schema, creator,             \
                                     RUNTIME_CLASS(base_class_name)};                                                \
        return &runtime;                                                                                             \
    }                                                                                                                \
    CRuntimeClass *class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                               \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// Needs a default constructor; the object comes from new, so whoever receives it must delete it.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                             \
    CObject *class_name::CreateObject() { return new class_name; }                                                   \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

class CObject {
public:
    // Virtual so that an object held by the CObject pointer CreateObject returns is destroyed
    // completely.
    virtual ~CObject() = default;

    static CRuntimeClass *GetThisClass();
    virtual CRuntimeClass *GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass *pClass) const;

protected:
    CObject() = default;
    CObject(const CObject &) = default;
    CObject &operator=(const CObject &) = default;
};
