// Persistent objects: IPersist and IPersistFile.
#pragma once

#include "unknwn.h"

#include <cstddef>

// Declares the COM interfaces for saving objects, sharing task memory and transferring data, with
// the records they exchange. In a transfer, EnumFormatEtc or QueryGetData shows what is on offer,
// GetData fills a STGMEDIUM, and the receiver ends with ReleaseStgMedium. The interface
// destructors are protected and non-virtual, so clients let go through Release instead of delete
// and the method table gains no extra slot. Callers reach methods by their slot, so the order of
// declaration must not change.
typedef WCHAR OLECHAR;
typedef OLECHAR *LPOLESTR;
typedef const OLECHAR *LPCOLESTR;

struct IPersist : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID *pClassID) = 0;

protected:
    ~IPersist() = default;
};

// The methods of the interface the programs call.
struct IPersistFile : IPersist {
    // S_OK means changed and S_FALSE unchanged. Both are success codes, so SUCCEEDED can't tell
    // them apart.
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR pszFileName) = 0;

protected:
    ~IPersistFile() = default;
};

extern const IID IID_IPersist;
extern const IID IID_IPersistFile;

// The task allocator: memory handed between a caller and the objects it calls.
struct IMalloc : IUnknown {
    virtual void *STDMETHODCALLTYPE Alloc(SIZE_T cb) = 0;
    virtual void *STDMETHODCALLTYPE Realloc(void *pv, SIZE_T cb) = 0;
    virtual void STDMETHODCALLTYPE Free(void *pv) = 0;
    virtual SIZE_T STDMETHODCALLTYPE GetSize(void *pv) = 0;
    // An int because there are three answers: 1 for a block of this allocator, 0 for a foreign
    // one, -1 when it can't tell.
    virtual int STDMETHODCALLTYPE DidAlloc(void *pv) = 0;
    virtual void STDMETHODCALLTYPE HeapMinimize() = 0;

protected:
    ~IMalloc() = default;
};
typedef IMalloc *LPMALLOC;

// Bind contexts are passed through and never looked into.
struct IBindCtx;

extern const IID IID_IMalloc;

// Data objects: formats offered, media that carry them, and the interface that hands them over.
typedef WORD CLIPFORMAT;

typedef struct tagDVTARGETDEVICE {
    DWORD tdSize;
    // The four offsets count bytes from the start of the structure, not from tdData.
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
} DVTARGETDEVICE;

#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

#define TYMED_NULL 0
// Single bits, so a FORMATETC can accept several media at once, such as TYMED_HGLOBAL |
// TYMED_ISTREAM = 5. A filled STGMEDIUM names just one.
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8

typedef struct tagFORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE *ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
} FORMATETC, *LPFORMATETC;
static_assert(offsetof(FORMATETC, ptd) == 8 && offsetof(FORMATETC, dwAspect) == 16 &&
              offsetof(FORMATETC, lindex) == 20 && offsetof(FORMATETC, tymed) == 24);
// The fields end at byte 28; the 8-byte alignment of ptd rounds the size up to 32.
static_assert(sizeof(FORMATETC) == 32);

typedef struct tagSTGMEDIUM {
    // Selects the union member that is valid, so it must be read first.
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IUnknown *pstm;
        IUnknown *pstg;
    };
    // When null, the receiver frees the medium itself; otherwise the provider keeps control and is
    // told through this pointer's Release. ReleaseStgMedium handles both cases.
    IUnknown *pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;
static_assert(offsetof(STGMEDIUM, hGlobal) == 8 && offsetof(STGMEDIUM, pUnkForRelease) == 16);
static_assert(sizeof(STGMEDIUM) == 24);

struct IEnumFORMATETC : IUnknown {
    // Returns S_FALSE when fewer than celt entries were left, so a loop must compare with S_OK.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC *rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC **ppenum) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

// Advise sinks and their enumerators are named only by the methods that refuse them.
struct IAdviseSink;
struct IEnumSTATDATA;

#define DATADIR_GET 1
#define DATADIR_SET 2

struct IDataObject : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium) = 0;
    // Unlike GetData, the caller provides the medium and the object only fills it.
    virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *pformatetc, STGMEDIUM *pmedium) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *pformatetc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *pformatectIn, FORMATETC *pformatetcOut) = 0;
    // With fRelease true, a successful call passes ownership of the medium to the object, and the
    // caller must not free it afterwards.
    virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC *pformatetc, STGMEDIUM *pmedium, BOOL fRelease) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenumFormatEtc) = 0;
    virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *pformatetc, DWORD advf, IAdviseSink *pAdvSink,
                                              DWORD *pdwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **ppenumAdvise) = 0;

protected:
    ~IDataObject() = default;
};
typedef IDataObject *LPDATAOBJECT;

extern const IID IID_IDataObject;
extern const IID IID_IEnumFORMATETC;

void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium);
