/*
 * Defines a randomly numbered name on construction and withdraws it on destruction.
 */
#include "engine/RawDeviceName.h"

#include <cstdlib>

CRawDeviceName::CRawDeviceName(LPCSTR devicePath) : m_Target(devicePath), m_Defined(FALSE)
{
    m_Name.Format("xyz%d", std::rand());
    m_Defined = DefineDosDeviceA(DDD_RAW_TARGET_PATH, m_Name, m_Target);
}

CRawDeviceName::~CRawDeviceName()
{
    // The exact match needs the same target again and spares other definitions of that name.
    if (m_Defined)
        DefineDosDeviceA(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, m_Name, m_Target);
}

CString CRawDeviceName::OpenPath() const
{
    return "\\\\.\\" + m_Name;
}
