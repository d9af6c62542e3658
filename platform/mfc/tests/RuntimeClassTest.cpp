/*
 * Builds a small class tree with the runtime class macros and checks the type information they
 * generate: kinship, names, sizes and creation by class. CHiddenVolume derives from CVolume, while
 * CDriverLink stands beside them under CObject, so questions can be asked up, down and across the
 * tree. The last test asks the same of the framework's own classes.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CVolume : public CObject {
    DECLARE_DYNCREATE(CVolume)
public:
    int m_nSize = 42;
};
IMPLEMENT_DYNCREATE(CVolume, CObject)

class CHiddenVolume : public CVolume {
    DECLARE_DYNCREATE(CHiddenVolume)
};
IMPLEMENT_DYNCREATE(CHiddenVolume, CVolume)

class CDriverLink : public CObject {
    DECLARE_DYNAMIC(CDriverLink)
};
IMPLEMENT_DYNAMIC(CDriverLink, CObject)

TEST(RuntimeClass, AnObjectIsKindOfItsClassAndItsBasesOnly)
{
    CHiddenVolume hidden;
    EXPECT_TRUE(hidden.IsKindOf(RUNTIME_CLASS(CHiddenVolume)));
    EXPECT_TRUE(hidden.IsKindOf(RUNTIME_CLASS(CVolume)));
    EXPECT_TRUE(hidden.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(hidden.IsKindOf(RUNTIME_CLASS(CDriverLink)));
    CVolume plain;
    EXPECT_FALSE(plain.IsKindOf(RUNTIME_CLASS(CHiddenVolume)));
    CDriverLink link;
    EXPECT_FALSE(link.IsKindOf(RUNTIME_CLASS(CVolume)));
    EXPECT_TRUE(link.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_STREQ(hidden.GetRuntimeClass()->m_lpszClassName, "CHiddenVolume");
    // The base link comes from the second argument of the IMPLEMENT macro, and IsKindOf follows
    // these links upwards.
    EXPECT_EQ(hidden.GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CVolume));
    EXPECT_EQ(RUNTIME_CLASS(CVolume)->m_nObjectSize, static_cast<int>(sizeof(CVolume)));
}

TEST(RuntimeClass, ADynCreateClassMakesObjectsOfItsOwnKind)
{
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CHiddenVolume)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CHiddenVolume));
    EXPECT_EQ(static_cast<CVolume *>(made.get())->m_nSize, 42);
    // DECLARE_DYNAMIC gives type information but no way to construct, so creation yields null
    // here.
    EXPECT_EQ(RUNTIME_CLASS(CDriverLink)->CreateObject(), nullptr);
}

TEST(RuntimeClass, TheFrameworkClassesKnowTheirPlace)
{
    CWnd window;
    EXPECT_TRUE(window.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(window.IsKindOf(RUNTIME_CLASS(CWinThread)));
    EXPECT_TRUE(RUNTIME_CLASS(CWinApp)->IsDerivedFrom(RUNTIME_CLASS(CWinThread)));
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CWnd)->CreateObject());
    EXPECT_TRUE(made && made->IsKindOf(RUNTIME_CLASS(CWnd)));
}

} // namespace
