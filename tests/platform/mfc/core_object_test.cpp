// Runtime classes: kind-of queries along the base chain, creation by name through the class
// registry, and the schemas recorded by the three declaration forms.
#include <afx.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// DECLARE_DYNAMIC gives a class a runtime record but no factory, so kind-of queries work on it
// while creation by name must answer null.
class CTestShape : public CObject {
    DECLARE_DYNAMIC(CTestShape)
};
IMPLEMENT_DYNAMIC(CTestShape, CObject)

class CTestLine : public CTestShape {
    DECLARE_DYNCREATE(CTestLine)
public:
    int m_marker = 7;
};
IMPLEMENT_DYNCREATE(CTestLine, CTestShape)

class CTestArcRecord : public CTestShape {
    DECLARE_SERIAL(CTestArcRecord)
};
// CTestArcRecord derives from CTestShape beside CTestLine, which makes it the sibling that kind-of
// queries must reject. Its schema word is the number 3 with the VERSIONABLE_SCHEMA bit set, and
// the record keeps both parts.
IMPLEMENT_SERIAL(CTestArcRecord, CTestShape, 3 | VERSIONABLE_SCHEMA)

}  // namespace

TEST(CoreObject, KindOfFollowsTheBaseChainOnly) {
    CTestLine line;
    EXPECT_TRUE(line.IsKindOf(RUNTIME_CLASS(CTestLine)));
    EXPECT_TRUE(line.IsKindOf(RUNTIME_CLASS(CTestShape)));
    EXPECT_TRUE(line.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(line.IsKindOf(RUNTIME_CLASS(CTestArcRecord)));
    EXPECT_FALSE(RUNTIME_CLASS(CObject)->IsDerivedFrom(RUNTIME_CLASS(CTestShape)));
    EXPECT_EQ(line.GetRuntimeClass(), RUNTIME_CLASS(CTestLine));
    EXPECT_EQ(RUNTIME_CLASS(CTestLine)->m_pBaseClass, RUNTIME_CLASS(CTestShape));
}

TEST(CoreObject, RuntimeRecordsCarryNameSizeAndSchema) {
    const CRuntimeClass* line = RUNTIME_CLASS(CTestLine);
    EXPECT_STREQ(line->m_lpszClassName, "CTestLine");
    EXPECT_EQ(line->m_nObjectSize, static_cast<int>(sizeof(CTestLine)));
    // A class declared without DECLARE_SERIAL carries the schema 0xFFFF. IsSerializable depends on
    // this mark, so it is false for CTestLine and true for CTestArcRecord.
    EXPECT_EQ(line->m_wSchema, 0xFFFFu);
    EXPECT_EQ(RUNTIME_CLASS(CTestArcRecord)->m_wSchema, 3u | VERSIONABLE_SCHEMA);
    CTestArcRecord arc;
    EXPECT_TRUE(arc.IsSerializable());
    EXPECT_FALSE(CTestLine().IsSerializable());
}

TEST(CoreObject, CreatesRegisteredClassesByExactName) {
    // CreateObject returns a new heap object that the caller owns, hence the unique_ptr.
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CTestLine"));
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestLine)));
    EXPECT_EQ(static_cast<CTestLine*>(made.get())->m_marker, 7);

    EXPECT_EQ(CRuntimeClass::FromName("CTestArcRecord"), RUNTIME_CLASS(CTestArcRecord));
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    // Names must match in full and in case: neither a lower-case spelling nor a name one letter
    // short finds the class.
    EXPECT_EQ(CRuntimeClass::FromName("ctestline"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CTestLin"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

TEST(CoreObject, DynamicOnlyClassesAreNotCreatable) {
    EXPECT_EQ(RUNTIME_CLASS(CTestShape)->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CTestShape"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
}

TEST(CoreObject, RegistryDropsAClassWhenItsRecordIsUnregistered) {
    // The fields are name, object size, schema, factory and base record. The registry answers with
    // the address of this very record, so it must outlive its registration.
    static const CRuntimeClass transient = {"CTransientClass", 8, 1, nullptr, RUNTIME_CLASS(CObject)};
    {
        // The registration lasts as long as reg does. The inner braces end it before the second
        // lookup, which must then find nothing.
        AFX_CLASSINIT reg(&transient);
        EXPECT_EQ(CRuntimeClass::FromName("CTransientClass"), &transient);
    }
    EXPECT_EQ(CRuntimeClass::FromName("CTransientClass"), nullptr);
}
