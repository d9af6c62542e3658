// The class object of the context-menu handler: it makes one CDeleteMenuExt per menu the shell
// builds.
#pragma once

#include <objbase.h>

class CDeleteMenuFactory final : public IClassFactory {
public:
    CDeleteMenuFactory();

    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppv) override;
    STDMETHODIMP LockServer(BOOL fLock) override;

private:
    ~CDeleteMenuFactory();

    LONG m_cRef = 0;
};

// What DllGetClassObject answers: a factory for the handler's class, queried for riid.
HRESULT GetDeleteMenuClassObject(REFCLSID rclsid, REFIID riid, void **ppv);
