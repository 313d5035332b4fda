// Fragment graph XML: the document the writer produces, reading it back
// through a callback or the class factory, and bad documents.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DevicesTestSupport.h"
#include "testing/vrx/FakeFragments.h"
#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/fragments/FragmentXML.h"
#include "vrx/objects/ClassFactory.h"

using namespace devtest;
using testing_vrx::AddIn;
using testing_vrx::AddOut;
using testing_vrx::Named;

namespace {

UString* N(const wchar_t* text) { return Intern(text); }

// Members come from prototypes held here, by internal name.
class Prototypes : public FromXmlCallback {
public:
    AFragment* ResolveSubFragment(FromXmlContext& context) override {
        ++asked;
        auto found = prototypes.find(context.SubFragmentRefName());
        return found == prototypes.end() ? nullptr : static_cast<AFragment*>(found->second->Clone());
    }
    void Add(AFragment* f) { prototypes[f->InternalName()->Text()] = f; }
    std::map<std::wstring, AutoPtr<AFragment>> prototypes;
    int asked = 0;
};

// Prototypes "mix" (inputs color float3, weight float; output out float3)
// and "src" (output out float3).
AutoPtr<Prototypes> MakePrototypes() {
    AutoPtr<Prototypes> p(new Prototypes());
    AutoPtr<AFragment> mix(Named(new AFragment(), L"mix"));
    AddIn(mix.Get(), L"color");
    AddIn(mix.Get(), L"weight", AParameter::Float);
    AddOut(mix.Get(), L"out");
    p->Add(mix.Get());
    AutoPtr<AFragment> src(Named(new AFragment(), L"src"));
    AddOut(src.Get(), L"out");
    AddIn(src.Get(), L"weight", AParameter::Float);
    p->Add(src.Get());
    return p;
}

std::string Write(const AFragment& g) {
    StringBuilderA out;
    g.ToXML(out);
    return out.Text() ? out.Text() : "";
}

bool Read(AFragment& g, const std::string& text) {
    StringBuilderA in;
    in.Add(text.c_str());
    return g.FromXML(in);
}

// A graph M1 <- S1 built from the prototypes, with a value on "weight".
AutoPtr<FragmentGraph> Sample(Prototypes& p) {
    AutoPtr<FragmentGraph> g(Named(new FragmentGraph(), L"G"));
    AutoPtr<AFragment> m(static_cast<AFragment*>(p.prototypes[L"mix"]->Clone()));
    AutoPtr<AFragment> s(static_cast<AFragment*>(p.prototypes[L"src"]->Clone()));
    m->Name(N(L"M1"));
    s->Name(N(L"S1"));
    s->Input(0)->IsNotSharableParam(true);
    FragmentGraph::Connect(s->Output(0), m->Input(0));
    g->AddGraph(m->Output(0), false);
    g->Input(N(L"weight"))->AsFloat(0.25f);
    g->Description(L"a <graph>");
    g->AddKeyword(N(L"kw"));
    return g;
}

TEST(FragmentGraphXML, WriterText) {
    AutoPtr<Prototypes> p = MakePrototypes();
    AutoPtr<FragmentGraph> g = Sample(*p);
    const std::string text = Write(*g);
    EXPECT_EQ(text.substr(0, text.find("\r\n") + 2),
              "<fragment_graph  name=\"G\" ref=\"G\" class=\"FragmentGraph\" version=\"1.0\" feature_level=\"0\" >\r\n");
    EXPECT_EQ(text.substr(text.size() - 17), "</fragment_graph>");
    EXPECT_NE(text.find("            <fragment_ref name=\"M1\" ref=\"mix\" />\r\n"), std::string::npos);
    EXPECT_NE(text.find("<connect from=\"S1.out\" to=\"M1.color\" name=\"color\" />"), std::string::npos);
    EXPECT_NE(text.find("<float  name=\"S1_weight\" ref=\"S1.weight\" />"), std::string::npos);
    EXPECT_NE(text.find("<description>a &lt;graph&gt;</description>"), std::string::npos);
    EXPECT_NE(text.find("<float name=\"weight\" value=\"0.250000\"  />"), std::string::npos);
    EXPECT_NE(text.find("<float3  name=\"out\" ref=\"M1.out\" />"), std::string::npos);
    FragmentGraph unnamed;
    EXPECT_EQ(Write(unnamed), "");
    g->Clear();
}

TEST(FragmentGraphXML, ReadBackThroughTheCallback) {
    AutoPtr<Prototypes> p = MakePrototypes();
    AutoPtr<FragmentGraph> g = Sample(*p);
    const std::string text = Write(*g);
    AutoPtr<FragmentGraph> r(new FragmentGraph());
    r->SetFromXmlCallback(p.Get());
    ASSERT_TRUE(Read(*r, text));
    EXPECT_EQ(r->Name(), N(L"G"));
    EXPECT_EQ(r->Keyword(0), N(L"kw"));
    ASSERT_EQ(r->FragmentCount(), 2);
    AFragment* m = r->FragmentAt(0);
    AFragment* s = r->FragmentAt(1);
    EXPECT_EQ(m->Name(), N(L"M1"));
    EXPECT_EQ(m->InternalName(), N(L"mix"));
    EXPECT_EQ(m->Input(N(L"color"))->Connection(), s->Output(0));
    EXPECT_EQ(s->Input(0)->Name(), N(L"S1_weight"));
    ASSERT_NE(r->Input(N(L"weight")), nullptr);
    EXPECT_EQ(r->Input(N(L"weight"))->AsFloat(), 0.25f);
    EXPECT_EQ(r->RootOutput(), m->Output(0));
    EXPECT_EQ(r->RootFragment(), m);
    // Write, read, write is stable.
    EXPECT_EQ(Write(*r), text);
    r->Clear();
    g->Clear();
}

TEST(FragmentGraphXML, ReadThroughTheClassFactory) {
    ClassFactory* factory = ObjModel::Factory();
    ASSERT_NE(factory, nullptr);
    AutoPtr<Prototypes> p = MakePrototypes();
    AutoPtr<FragmentGraph> g = Sample(*p);
    const std::string text = Write(*g);
    UString* mixName = N(L"mix");
    UString* srcName = N(L"src");
    if (factory->Contains(mixName) || factory->Contains(srcName)) GTEST_SKIP() << "names taken";
    factory->AddObject(mixName, p->prototypes[L"mix"].Get());
    factory->AddObject(srcName, p->prototypes[L"src"].Get());
    AutoPtr<FragmentGraph> r(new FragmentGraph());
    EXPECT_TRUE(Read(*r, text));
    EXPECT_EQ(r->FragmentCount(), 2);
    factory->RemoveObject(mixName);
    factory->RemoveObject(srcName);
    r->Clear();
    g->Clear();
}

TEST(FragmentGraphXML, BadDocuments) {
    AutoPtr<Prototypes> p = MakePrototypes();
    const std::string head = "<fragment_graph name=\"G\" ref=\"G\"><fragments>"
                             "<fragment_ref name=\"M1\" ref=\"mix\"/><fragment_ref name=\"S1\" ref=\"src\"/>"
                             "</fragments>";
    struct Case {
        std::string text;
        bool ok;
        std::wstring warning;
    } cases[] = {
        {"not xml", false, L"The fragment graph's XML source could not be read."},
        {"<fragment_graph ref=\"G\"/>", false, L"The fragment graph's name is not set in the XML source."},
        {"<fragment_graph name=\"G\"/>", false, L"The fragment graph's internal name is not set in the XML source."},
        {"<g name=\"G\" ref=\"G\"><fragments><fragment_ref ref=\"mix\"/></fragments></g>", false,
         L"The name of a fragment in the graph is not set in the XML source. Fragment type is: mix"},
        {"<g name=\"G\" ref=\"G\"><fragments><fragment_ref name=\"X\" ref=\"nothing\"/></fragments></g>", false,
         L"A fragment in the graph is not available. Fragment type is: nothing. Fragment name is: X"},
        {head + "<outputs><float3 name=\"o\" ref=\"M1.nope\"/></outputs></fragment_graph>", true,
         L"The output parameter of the graph 'nope' does not exist in the fragment 'M1'."},
        {head + "<outputs><float3 name=\"o\" ref=\"Z.out\"/></outputs></fragment_graph>", true,
         L"The output parameter 'out' of the graph references a fragment, 'Z' which is not part of the graph."},
        {head + "<properties><float name=\"w\" ref=\"M1weight\"/></properties></fragment_graph>", true,
         L"The input parameter 'w' of the graph references a fragment, 'M1weight' which is not part of the graph."},
        {head + "<properties><float3 name=\"weight\" ref=\"M1.weight\"/></properties></fragment_graph>", true,
         L"The type of the parameter 'weight' on the graph (float3) is different from the parameter type on the "
         L"fragment 'M1'."},
        {head + "<values><float name=\"none\" value=\"1\"/><float name=\"x\" value=\"2\"/></values></fragment_graph>",
         true, L"Value setter referenced unknown graph parameter 'none'."},
        {head + "<connections><connect from=\"S1.out\" to=\"M1.weight\"/></connections></fragment_graph>", true,
         L"The type of the output parameter of a connection 'out' from fragment 'S1' is different from the type of "
         L"the input parameter 'weight' from fragment 'M1' of the connection."},
        {head + "<connections><connect from=\"S1.out\" to=\"M1.out\"/></connections></fragment_graph>", true,
         L"The input parameter of a connection 'out' from fragment 'M1' was not found."},
        {"<fragment_graph name=\"&lt;&amp;]]&gt;\" ref=\"\xff\"/>", true, L""},
    };
    for (const Case& c : cases) {
        RecordingErrors errors;
        AutoPtr<FragmentGraph> g(new FragmentGraph());
        g->SetFromXmlCallback(p.Get());
        EXPECT_EQ(Read(*g, c.text), c.ok) << c.text;
        if (!c.warning.empty()) {
            EXPECT_EQ(errors.Count(c.warning), 1) << c.text;
        }
        g->Clear();
    }
    // A member without a name writes nothing rather than a cut document.
    RecordingErrors errors;
    AutoPtr<FragmentGraph> g(Named(new FragmentGraph(), L"G"));
    AutoPtr<AFragment> nameless(new AFragment());
    g->AddFragment(nameless.Get());
    EXPECT_EQ(Write(*g), "");
    EXPECT_EQ(errors.messages.size(), 1u);
    g->Clear();
}

}  // namespace
