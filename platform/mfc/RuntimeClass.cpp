/*
 * Creates objects and answers type questions at run time through static class records, each linked
 * to its base.
 */
#include "afx.h"

CObject *CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass *pBaseClass) const
{
    // Records are compared by address; the walk starts at this one, so a class counts as derived
    // from itself.
    for (const CRuntimeClass *at = this; at; at = at->m_pBaseClass)
        if (at == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass *CObject::GetThisClass()
{
    static CRuntimeClass runtime{"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
    return &runtime;
}

CRuntimeClass *CObject::GetRuntimeClass() const
{
    return GetThisClass();
}

BOOL CObject::IsKindOf(const CRuntimeClass *pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}
