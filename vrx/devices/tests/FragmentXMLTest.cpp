// Fragment XML: type and flag names, the writer's exact text, reading back,
// value texts, and bad input.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "DevicesTestSupport.h"
#include "testing/vrx/FakeFragments.h"
#include "vrx/devices/fragments/FragmentXML.h"

using namespace devtest;
using testing_vrx::AddIn;
using testing_vrx::AddOut;

namespace {

UString* N(const wchar_t* text) { return Intern(text); }

std::string Write(const AFragment& f) {
    StringBuilderA out;
    f.ToXML(out);
    return out.Text() ? out.Text() : "";
}

bool Read(ShadeFragment& f, const std::string& text) {
    StringBuilderA in;
    in.Add(text.c_str());
    return f.FromXML(in);
}

AutoPtr<ShadeFragment> Sample() {
    AutoPtr<ShadeFragment> f(new ShadeFragment());
    f->Name(N(L"n"));
    f->Name(N(L"N"));
    f->FragmentType(eFragmentSurface);
    f->Description(L"about <this> & \"that\" ]]> end");
    f->AddKeyword(N(L"k1"));
    InParameter* a = AddIn(f.Get(), L"a", AParameter::Float);
    a->Semantic(N(L"S"));
    a->Flag(0x80, true);
    a->Flag(0x800000, true);
    a->AsFloat(0.5f);
    InParameter* arr = new InParameter(f.Get(), N(L"arr"), AParameter::Int, 3);
    f->Inputs().Add(arr);
    const int values[3] = {1, 2, 3};
    arr->AsIntArray(values, 3);
    InParameter* d2 = AddIn(f.Get(), L"d2", AParameter::Double2);
    d2->AsDouble2(vec2<double>{0.1, 2});
    AddIn(f.Get(), L"tex", AParameter::Texture2)->IsSet(true);
    AddOut(f.Get(), L"result", AParameter::Float3);
    f->Outputs().Add(new AliasParameter(a));
    auto* impl = new SourceImplementation(N(L"VRXRenderer"), N(L"HLSL"), 10, 0);
    impl->FunctionName("fn");
    impl->AddDeclaration("decl", "struct X {};");
    impl->Source("float3 fn() { return 1; } // ]]> inside", 0);
    f->AddImplementation(impl);
    return f;
}

TEST(FragmentXML, NamesOfTypesAndFlags) {
    EXPECT_STREQ(fragTypeToString(eFragmentGeomInterpolant), "geomInterpolant");
    EXPECT_STREQ(fragTypeToString(static_cast<EFragmentType>(40)), "");
    EXPECT_EQ(StringToFragType("geomInterpolant"), eFragmentGeomInterpolant);
    EXPECT_EQ(StringToFragType("Surface"), eFragmentUnknown);
    EXPECT_EQ(StringToFragType(""), eFragmentUnknown);
    EXPECT_STREQ(ParamTypeToStringA(AParameter::Renderer), "renderer ");
    EXPECT_STREQ(ParamTypeToStringA(static_cast<AParameter::EType>(99)), "NOT_SUPPORTED");
    EXPECT_EQ(StringAToParamType("renderer"), AParameter::Renderer);
    EXPECT_EQ(StringAToParamType("NOT_SUPPORTED"), AParameter::Undefined);
    AFragment f;
    unsigned int flags = 0xFFFFFFFF;
    f.StringToParamFlags(flags, nullptr);
    EXPECT_EQ(flags & 0x80, 0u);
    flags = 0;
    f.StringToParamFlags(flags, "isSelector varyingInputParam");
    EXPECT_EQ(flags, 0x80u | 0x200000u);
    flags = 0;
    f.StringToParamFlags(flags, "isSelector,unlisted");
    EXPECT_EQ(flags, 0x80u);
}

TEST(FragmentXML, WriterText) {
    AutoPtr<ShadeFragment> f = Sample();
    const std::string text = Write(*f);
    EXPECT_EQ(text.substr(0, text.find("\r\n") + 2),
              "<fragment  uiName=\"N\" name=\"n\" type=\"surface\" class=\"ShadeFragment\" version=\"1.0\" "
              "feature_level=\"0\" >\r\n");
    EXPECT_NE(text.find("        <float  name=\"a\" semantic=\"S\" flags=\"isSelector,constantParam\" />\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("<int name=\"arr\" size=\"3\" value=\"[1],[2],[3]\"  />\r\n"), std::string::npos);
    EXPECT_NE(text.find("<float name=\"a\" value=\"0.500000\"  />"), std::string::npos);
    EXPECT_EQ(text.find("name=\"tex\" value"), std::string::npos);
    EXPECT_NE(text.find("about <this> & \"that\" ]]]]><![CDATA[> end"), std::string::npos);
    EXPECT_NE(text.find("lang_version=\"10.000000\""), std::string::npos);
    EXPECT_EQ(text.find("<vertex_source>"), std::string::npos);
    AFragment unnamed;
    EXPECT_EQ(Write(unnamed), "");
}

TEST(FragmentXML, RoundTripKeepsContentAndIsStable) {
    AutoPtr<ShadeFragment> f = Sample();
    const std::string text = Write(*f);
    AutoPtr<ShadeFragment> g(new ShadeFragment());
    ASSERT_TRUE(Read(*g, text));
    EXPECT_EQ(g->Name(), N(L"N"));
    EXPECT_EQ(g->InternalName(), N(L"n"));
    EXPECT_EQ(g->FragmentType(), eFragmentSurface);
    EXPECT_EQ(g->Keyword(0), N(L"k1"));
    ASSERT_EQ(g->InputCount(), 4);
    EXPECT_EQ(g->Input(0)->Semantic(), N(L"S"));
    EXPECT_TRUE(g->Input(0)->Flag(0x800000));
    EXPECT_EQ(g->Input(0)->AsFloat(), 0.5f);
    ASSERT_NE(g->Input(1)->AsIntArray(), nullptr);
    EXPECT_EQ(g->Input(1)->AsIntArray()[2], 3);
    EXPECT_EQ(g->Input(2)->AsDouble2()->x, 0.1);
    EXPECT_EQ(g->Input(2)->AsDouble2()->y, 2.0);
    ASSERT_EQ(g->OutputCount(), 2);
    EXPECT_TRUE(g->Output(1)->IsAliasParameter());
    ASSERT_EQ(g->ImplementationCount(), 1);
    auto* impl = static_cast<SourceImplementation*>(g->Implementation(0));
    EXPECT_EQ(impl->FunctionName(), InternA("fn"));
    EXPECT_EQ(impl->Language(), N(L"HLSL"));
    EXPECT_NE(std::string(impl->Source(0)->Text()).find("// ]]> inside"), std::string::npos);
    EXPECT_NE(std::wstring(g->Description()->Text()).find(L"\"that\" ]]> end"), std::string::npos);
    // Written again under a decimal-comma locale: the numbers stay.
    const char* old = setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_NE(Write(*g).find("value=\"0.500000\""), std::string::npos);
        setlocale(LC_NUMERIC, saved.c_str());
    }
}

TEST(FragmentXML, ValueTexts) {
    struct Case {
        AParameter::EType type;
        unsigned size;
        const char* text;
        std::string expected;
    } cases[] = {
        {AParameter::Int3, 0, "1 2, 3", "1,2,3"},
        {AParameter::Int3, 0, "7", "7,0,0"},
        {AParameter::Int, 3, "[1],[2],[3],[4],[5]", "[1],[2],[3]"},
        {AParameter::Int, 2, "[ 4 ],[5]", "[4],[5]"},
        {AParameter::Bool, 0, "True", "false"},
        {AParameter::Bool, 0, "1", "false"},
        {AParameter::Bool, 0, "true", "true"},
        {AParameter::Float2, 0, "0.5,1", "0.500000,1.000000"},
        {AParameter::Double, 0, "0.1", "0.1"},
        {AParameter::Float, 0, "1e38", "99999996802856924650656260769173209088.000000"},
    };
    for (const Case& c : cases) {
        AutoPtr<AParameter> p(new AParameter(N(L"p"), c.type, c.size, AParameter::SubNone));
        AFragment::ConvertStringToParamValue(c.text, p.Get());
        EXPECT_EQ(ParamValueToString(p.Get()), c.expected) << c.text;
    }
    AutoPtr<AParameter> s(new AParameter(N(L"s"), AParameter::String, 0, AParameter::SubNone));
    AFragment::ConvertStringToParamValue("kept", s.Get());
    AFragment::ConvertStringToParamValue("", s.Get());
    EXPECT_EQ(ParamValueToString(s.Get()), "kept");
    int five[5] = {};
    EXPECT_FALSE(convertStringToValueArray("[1],[2],[3]", 2, five));
    EXPECT_TRUE(convertStringToValueArray("junk ] [9]", 2, five));
    EXPECT_EQ(five[0], 9);
}

TEST(FragmentXML, BadInputWarnsAndAnswersFalse) {
    const std::string head = "<fragment uiName=\"F\" name=\"f\" type=\"surface\">";
    struct Case {
        std::string text;
        bool ok;
        std::wstring warning;
    } cases[] = {
        {"not xml at all", false, L""},
        {"", false, L""},
        {"<fragment name=\"f\" type=\"surface\"/>", false, L"The shade fragment's name is not set in the XML source."},
        {"<fragment uiName=\"F\" type=\"surface\"/>", false,
         L"The shade fragment's internal name is not set in the XML source."},
        {"<fragment uiName=\"F\" name=\"f\"/>", false, L"The shade fragment's type is not set in the XML source."},
        {head + "<properties><float size=\"-1\" name=\"x\"/></properties></fragment>", false,
         L"Invalid parameter size -1 found in fragment F"},
        {head + "<properties><float size=\"99999999999\" name=\"x\"/></properties></fragment>", false,
         L"Invalid parameter size 99999999999 found in fragment F"},
        {head + "<properties><float size=\"abc\" name=\"x\"/></properties></fragment>", false,
         L"Invalid parameter size abc found in fragment F"},
        {head + "<properties><float foo=\"1\" name=\"x\"/></properties></fragment>", true,
         L"Unknown property type foo found in fragment F"},
        {head + "<properties><float/></properties></fragment>", false,
         L"The name of an input parameter in the shade fragment is not set in the XML source."},
        {head + "<outputs><float3/></outputs></fragment>", false,
         L"The name of an output parameter in the shade fragment is not set in the XML source."},
        {head + "<outputs><alias name=\"none\"/></outputs></fragment>", true, L""},
        {head + "<values><float name=\"x\" value=\"1\"/></values></fragment>", false,
         L"Value setter references unknown fragment parameter 'x'."},
        {head + "<properties><int name=\"x\"/></properties><values><float name=\"x\" value=\"1\"/></values></fragment>",
         false, L"Value setter type 'float' is different from the type of the fragment parameter 'x'."},
        {head + "<bogus/></fragment>", true, L"Unknown value bogus found in fragment F"},
        {head + "<properties><float name=\"x\" flags=\"" + std::string(20000, ',') + "isSelector\"/></properties></fragment>",
         true, L""},
        {head + "<implementation><implementation render=\"r\"/></implementation></fragment>", false, L""},
        {"<fragment uiName=\"\xff\xfe\" name=\"f\" type=\"surface\"/>", true, L""},
    };
    for (const Case& c : cases) {
        RecordingErrors errors;
        AutoPtr<ShadeFragment> f(new ShadeFragment());
        EXPECT_EQ(Read(*f, c.text), c.ok) << c.text;
        if (!c.warning.empty()) {
            EXPECT_EQ(errors.Count(c.warning), 1) << c.text;
        }
    }
    EXPECT_EQ(FragmentHelper::GetFragmentClassName("<fragment class=\"ShadeFragment\"/>"), N(L"ShadeFragment"));
    EXPECT_EQ(FragmentHelper::GetFragmentClassName("<fragment/>"), nullptr);
    EXPECT_EQ(FragmentHelper::GetFragmentClassName("<"), nullptr);
}

}  // namespace
