// Default stage inputs, the domain-name table and stage descriptions.

#include <gtest/gtest.h>

#include <string>

#include "vrx/devices/fragments/FragmentInputs.h"
#include "vrx/devices/fragments/FragmentParams.h"
#include "vrx/devices/shadergen/ShaderDesc.h"

namespace {

using namespace VRX::Devices;
using namespace VRX::Objects;
using T = AParameter::EType;

AutoPtr<AParameter> Param(const wchar_t* name, const wchar_t* semantic = nullptr, T type = T::Float3) {
    AutoPtr<AParameter> p(new AParameter(Intern(name), type, 0, AParameter::SubNone));
    if (semantic) p->Semantic(Intern(semantic));
    return p;
}

TEST(FragmentInputs, TablesHoldEveryStage) {
    FragmentInputs::UninitializeAll();
    FragmentInputs::InitializeAll();
    EXPECT_EQ(FragmentInputs::mVertexInputs.Count(), 70);
    EXPECT_EQ(FragmentInputs::mGeometryInputs.Count(), 14);
    EXPECT_EQ(FragmentInputs::mPixelInputs.Count(), 43);
    EXPECT_EQ(FragmentInputs::mDomainInputs.Count(), 59);
    EXPECT_EQ(FragmentInputs::mHullInputs.Count(), 28);
    EXPECT_EQ(FragmentInputs::mHullConstantInputs.Count(), 2);
    AParameter* u3 = FragmentInputs::mVertexInputs[Intern(L"U3_4")];
    ASSERT_NE(u3, nullptr);
    EXPECT_EQ(u3->Type(), T::Float4);
    EXPECT_EQ(u3->Index(), 3);
    EXPECT_EQ(u3->Semantic(), Intern(L"TEXCOORD3"));
    EXPECT_TRUE(u3->IsVaryingInput());
    AParameter* posC = FragmentInputs::mPixelInputs[Intern(L"PosC")];
    ASSERT_NE(posC, nullptr);
    EXPECT_EQ(posC->Index(), 3);
    EXPECT_EQ(FragmentInputs::mPixelInputs[Intern(L"Nm")]->Index(), -1);
    EXPECT_EQ(FragmentInputs::mDomainInputs[Intern(L"patchConstants")]->Semantic(), Intern(L""));
    // Creating twice doubles the entries: the creations never look.
    FragmentInputs::CreateDefaultHullConstantInputs();
    EXPECT_EQ(FragmentInputs::mHullConstantInputs.Count(), 4);
    FragmentInputs::UninitializeAll();
    EXPECT_EQ(FragmentInputs::mVertexInputs.Count(), 0);
    FragmentInputs made;
    EXPECT_EQ(FragmentInputs::mHullConstantInputs.Count(), 2);
}

TEST(FragmentInputs, ParseInputTable) {
    UString* dx11 = Intern(L"VirtualDeviceDx11");
    UString* other = Intern(L"RecordingDevice");
    struct Case {
        EShaderType stage;
        const wchar_t* name;
        const wchar_t* semantic;
        UString* suffix;
        int answer;
        const wchar_t* nameAfter;
        const wchar_t* semanticAfter;
        bool varyingAfter;
    } cases[] = {
        {eVertexShader, L"Pm", nullptr, other, 1, L"Pm", L"POSITION", true},
        {eVertexShader, L"Nm4f", nullptr, other, 2, L"Nm4f", L"NORMAL", true},
        {eVertexShader, L"myNormal", L"NORMAL", other, 1, L"myNormal", L"NORMAL", true},
        {eVertexShader, L"mine", L"TEXTURE", other, 0, L"mine", L"TEXTURE", false},
        {eVertexShader, L"mine", L"texture", other, 2, L"mine", L"texture", true},
        {eVertexShader, L"mine", nullptr, other, 0, L"mine", nullptr, false},
        {eVertexShader, L"c", L"COLOR0", other, 2, L"c", L"COLOR0", true},
        {eVertexShader, L"uv", L"TEXCOORD3", other, 1, L"uv", L"TEXCOORD3", true},
        {ePixelShader, L"C_DW", nullptr, other, 2, L"C_DW", L"COLOR0", true},
        {eVertexShader, L"C_DWm", nullptr, other, 1, L"C_DWm", L"COLOR0", true},
        {ePixelShader, L"facingFactor", nullptr, dx11, 2, L"facingFactorVirtualDeviceDx11", L"SV_FACE", true},
        {ePixelShader, L"facingFactor", nullptr, other, 2, L"facingFactor", L"SV_FACE", true},
        {ePixelShader, L"gl_PrimitiveID", nullptr, nullptr, 1, L"gl_PrimitiveID", L"SV_PrimitiveID", true},
        {eHullConstantShader, L"patchID", nullptr, other, 1, L"patchID", L"SV_PrimitiveID", true},
        {eShaderNone, L"Pm", nullptr, other, 0, L"Pm", nullptr, false},
        {static_cast<EShaderType>(7), L"Pm", nullptr, other, 0, L"Pm", nullptr, false},
        {ePositionShader, L"Pm", nullptr, other, 0, L"Pm", nullptr, false},
        {static_cast<EShaderType>(-3), L"Pm", nullptr, other, 0, L"Pm", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L" stage " + std::to_wstring(c.stage));
        FragmentInputs::UninitializeAll();
        AutoPtr<AParameter> p = Param(c.name, c.semantic);
        EXPECT_EQ(FragmentInputs::ParseInput(c.stage, p.Get(), c.suffix), c.answer);
        EXPECT_EQ(p->Name(), Intern(c.nameAfter));
        EXPECT_EQ(p->Semantic(), c.semanticAfter ? Intern(c.semanticAfter) : nullptr);
        EXPECT_EQ(p->IsVaryingInput(), c.varyingAfter);
        EXPECT_EQ(FragmentInputs::mVertexInputs.Count(), 70) << "the defaults are built once";
    }
    EXPECT_EQ(FragmentInputs::ParseInput(eVertexShader, nullptr, other), 0);
}

TEST(FragmentInputs, LongKeysAreCutNotOverflowed) {
    for (size_t length : {size_t(500), size_t(511), size_t(512), size_t(4000)}) {
        std::wstring name(length, L'n');
        AutoPtr<AParameter> p = Param(name.c_str(), L"NORMAL");
        std::wstring suffix(700, L's');
        EXPECT_EQ(FragmentInputs::ParseInput(eVertexShader, p.Get(), Intern(suffix.c_str())), 1) << length;
        EXPECT_EQ(p->Name(), Intern(name.c_str())) << "matched by semantic, the name stays";
    }
    // A default reached through a cut key still matches on its own name.
    AutoPtr<AParameter> pm = Param(L"Pm");
    EXPECT_EQ(FragmentInputs::ParseInput(eVertexShader, pm.Get(), Intern(std::wstring(600, L'x').c_str())), 1);
}

TEST(FragmentInputs, AddAndRemoveDefaults) {
    FragmentInputs::InitializeAll();
    AutoPtr<AParameter> extra = Param(L"extraInput", L"EXTRA");
    for (EShaderType stage : {eShaderNone, eHullConstantShader, ePositionShader}) {
        EXPECT_FALSE(FragmentInputs::AddDefaultInput(extra.Get(), stage));
        FragmentInputs::RemoveDefaultInput(extra.Get(), stage);
    }
    const int before = FragmentInputs::mDomainInputs.Count();
    EXPECT_TRUE(FragmentInputs::AddDefaultInput(extra.Get(), eDomainShader));
    EXPECT_FALSE(FragmentInputs::AddDefaultInput(extra.Get(), eDomainShader));
    AutoPtr<AParameter> asker = Param(L"extraInput");
    EXPECT_EQ(FragmentInputs::ParseInput(eDomainShader, asker.Get(), nullptr), 2);
    EXPECT_EQ(asker->Semantic(), Intern(L"EXTRA"));
    FragmentInputs::RemoveDefaultInput(extra.Get(), eDomainShader);
    EXPECT_EQ(FragmentInputs::mDomainInputs.Count(), before);
    FragmentInputs::RemoveDefaultInput(extra.Get(), eDomainShader);
    EXPECT_EQ(FragmentInputs::mDomainInputs.Count(), before);
}

TEST(FragmentInputs, MultiDrawNames) {
    struct Case {
        const wchar_t* semantic;
        const wchar_t* expected;
    } cases[] = {{L"world", L"WorldMD"},
                 {L"WorldView", L"WorldViewMD"},
                 {L"WORLDVIEWPROJECTIONINVERSETRANSPOSE", L"WorldViewProjITMD"},
                 {L"view", nullptr},
                 {L"", nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(FragmentInputs::GetMultiDrawFragName(Intern(c.semantic)), c.expected ? Intern(c.expected) : nullptr)
            << c.semantic;
    EXPECT_EQ(FragmentInputs::GetMultiDrawFragName(nullptr), nullptr);
}

TEST(FragmentInputs, DomainNameTable) {
    FragmentInputs::ClearDomainInputNameMap();
    UString* a = Intern(L"inA");
    FragmentInputs::AddDomainInputNameMap(a, Intern(L"first"));
    FragmentInputs::AddDomainInputNameMap(a, Intern(L"second"));
    FragmentInputs::AddDomainInputNameMap(Intern(L"inB"), Intern(L"second"));
    EXPECT_EQ(FragmentInputs::FindDomainInputName(a), Intern(L"first"));
    EXPECT_EQ(FragmentInputs::FindDomainInputName(nullptr), nullptr);
    EXPECT_EQ(FragmentInputs::FindRealInputNameByDomainName(Intern(L"first")), a);
    EXPECT_NE(FragmentInputs::FindRealInputNameByDomainName(Intern(L"second")), nullptr);
    EXPECT_EQ(FragmentInputs::mDomainInputNameRemap.Count(), 3);
    FragmentInputs::RemoveDomainInputNameMap(a);
    EXPECT_EQ(FragmentInputs::FindDomainInputName(a), Intern(L"second"));
    FragmentInputs::ClearDomainInputNameMap();
    EXPECT_EQ(FragmentInputs::mDomainInputNameRemap.Count(), 0);
    EXPECT_EQ(FragmentInputs::mDomainInputNameRemap.BinCount(), 41);
    EXPECT_EQ(FragmentInputs::FindRealInputNameByDomainName(Intern(L"first")), nullptr);
}

// ---------------------------------------------------------------- descriptions

TEST(ShaderDesc, LocalsAndTextLists) {
    LocalList locals;
    EXPECT_EQ(locals.IndexOf(Intern(L"v"), 1), -1);
    locals.Add(Intern(L"v"), 1, 2);
    locals.Add(Intern(L"v"), 2, 0);
    locals.Add(Intern(L"v"), 2, 5);
    EXPECT_EQ(locals.IndexOf(Intern(L"v"), 2), 1);
    EXPECT_EQ(locals.IndexOf(Intern(L"w"), 1), -1);
    EXPECT_EQ(locals.Count(), 3);
    UStringAList texts;
    EXPECT_TRUE(texts.AddIfUnique(InternA("a")));
    EXPECT_FALSE(texts.AddIfUnique(InternA("a")));
    EXPECT_FALSE(texts.AddIfUnique(nullptr));
    EXPECT_EQ(texts.Count(), 1);
}

TEST(ShaderDesc, InitializeCompileKeepsWhatSpansCompiles) {
    SShaderDesc desc(eHullConstantShader);
    EXPECT_EQ(desc.mRoots, nullptr);
    EXPECT_EQ(desc.mCompileTarget, nullptr);
    EXPECT_FALSE(desc.HasShaderRoot());
    desc.InitializeCompile();
    ASSERT_NE(desc.mRoots, nullptr);
    AutoPtr<InParameter> p(new InParameter(Intern(L"c"), T::Float));
    desc.mRoots->Add(p.Get());
    EXPECT_TRUE(desc.HasShaderRoot());
    desc.mShaderName = InternA("HS");
    desc.mConstants.Add(p.Get());
    desc.mInputs.Add(p.Get());
    desc.mGlobals.Add(p.Get());
    desc.mLocals.Add(Intern(L"v"), 1, 1);
    desc.mDeclarations.AddIfUnique(InternA("d"));
    desc.mSubroutines.AddIfUnique(InternA("s"));
    desc.mGlobalSource.Add("global");
    desc.mBodySource.Add("body");
    desc.mErrors.Add("error");
    desc.mTextureCount = 3;
    desc.mNamedUsageCount = 2;
    AParameterSet* roots = desc.mRoots;
    desc.InitializeCompile();
    EXPECT_EQ(desc.mRoots, roots);
    EXPECT_EQ(desc.mRoots->Count(), 0);
    EXPECT_EQ(desc.mInputs.Count() + desc.mGlobals.Count() + desc.mLocals.Count(), 0);
    EXPECT_EQ(desc.mDeclarations.Count() + desc.mSubroutines.Count(), 0);
    EXPECT_EQ(desc.mBodySource.Length() + desc.mErrors.Length(), 0);
    EXPECT_EQ(desc.mTextureCount, 0);
    EXPECT_EQ(desc.mConstants.Count(), 1);
    EXPECT_STREQ(desc.mGlobalSource.Text(), "global");
    EXPECT_EQ(desc.mNamedUsageCount, 2);
    EXPECT_EQ(desc.mShaderName, InternA("HS"));
    EXPECT_EQ(desc.mType, eHullConstantShader);
}

TEST(ShaderDesc, StageStructureNamesAreInternedOnce) {
    EXPECT_EQ(gsVertOutA(), InternA("vertOutS"));
    EXPECT_EQ(gsVertOut(), Intern(L"vertOutS"));
    EXPECT_EQ(gsHullConstantsOutA(), InternA("hullConstantsOutS"));
    EXPECT_EQ(gsDomainOut(), Intern(L"domainOutS"));
    EXPECT_EQ(gsFragInA(), gsFragInA());
}

}  // namespace
