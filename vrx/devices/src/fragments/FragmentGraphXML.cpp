#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

#include "vrx/devices/fragments/FragmentGraph.h"
#include "vrx/devices/fragments/FragmentXML.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;
using VRX::Objects::Intern;
using VRX::Objects::StringBuilderA;
using VRX::Objects::UString;
using namespace FragmentText;
using namespace FragmentXML;

void FromXmlContext::CurrentFragment(AFragment* fragment) {
    if (fragment) fragment->AddRef();
    AFragment* old = mCurrentFragment;
    mCurrentFragment = fragment;
    if (old) old->ReleaseRef();
}

namespace {

void Warn(const std::wstring& message) { VRX::Objects::ObjModel::Warning(message.c_str()); }
std::wstring TextOf(UString* s) { return s && s->Text() ? s->Text() : L""; }

// "member.parameter" split at the first dot; false without a dot.
bool SplitRef(const std::string& ref, UString*& member, UString*& parameter) {
    const size_t dot = ref.find('.');
    if (dot == std::string::npos) return false;
    member = InternUtf8(ref.substr(0, dot).c_str());
    parameter = InternUtf8(ref.substr(dot + 1).c_str());
    return true;
}

const char* AttributeAt(const TiXmlElement* e, int index) {
    const TiXmlAttribute* at = e->FirstAttribute();
    for (int i = 0; at && i < index; ++i) at = at->Next();
    return at ? at->Value() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

AFragment* FragmentGraph::FragmentParamToXml(AFragmentParameter* p, StringBuilderA& out) const {
    AFragment* member = Outermost(p->Parent(), const_cast<FragmentGraph*>(this));
    out.Add(gOpenTag);
    out.Add(ParamTypeToStringA(p->Type()));
    out.Add(gSpace);
    AddAttribute(out, gName, p->Name());
    out.Add(gRef);
    if (member) AddEscaped(out, member->Name());
    out.Add(gDot);
    AddEscaped(out, p->CreationName());
    out.Add(gQuote);
    if (p->Semantic()) AddAttribute(out, gSemantic, p->Semantic());
    ParamFlagsToXml(p, out);
    out.Add(gEndNode);
    return member;
}

void FragmentGraph::InputParamToXml(InParameter* input, StringBuilderA& out) const {
    AFragment* member = FragmentParamToXml(input, out);
    InParameterList* duplicates = input->DuplicateList();
    for (int i = 0; duplicates && i < duplicates->Count(); ++i) {
        InParameter* d = (*duplicates)[i];
        AFragment* owner = d ? d->Parent() : nullptr;
        if (!owner || owner == member || owner->FragmentType() == eFragmentGraph || owner->Parent() != this) continue;
        FragmentParamToXml(d, out);
    }
}

void FragmentGraph::ToXML(StringBuilderA& out) const {
    if (!mName) return;
    for (int i = 0; i < mFragments.Count(); ++i)
        if (!mFragments[i] || !mFragments[i]->Name()) {
            // A cut document would not read back: write none.
            Warn(L"A fragment of the graph " + TextOf(mName) + L" has no name; the graph is not written.");
            return;
        }
    out.Add(gBeginFragmentGraph);
    AddAttribute(out, gName, mName);
    AddAttribute(out, gRef, mInternalName ? mInternalName : mName);
    AddHeadTail(out, ClassName(), mFeatureLevel);
    if (mDescription) {
        out.Add(gBeginDescription);
        AddEscaped(out, mDescription);
        out.Add(gEndDescription);
    }
    for (int i = 0; i < KeywordCount(); ++i) {
        out.Add(gBeginKeyword);
        AddEscaped(out, Keyword(i));
        out.Add(gQuoteEndNode);
    }
    out.Add(gBeginFragments);
    for (int i = 0; i < mFragments.Count(); ++i) {
        AFragment* m = mFragments[i];
        out.Add(gTab2);
        out.Add(gBeginFragmentRef);
        AddEscaped(out, m->Name());
        out.Add(gQuote);
        out.Add(gRef);
        AddEscaped(out, m->InternalName() ? m->InternalName() : m->Name());
        out.Add(gQuoteEndNode);
    }
    out.Add(gEndFragments);
    out.Add(gBeginConnections);
    for (int i = 0; i < mFragments.Count(); ++i) {
        AFragment* m = mFragments[i];
        for (int k = 0; k < m->InputCount(); ++k) {
            InParameter* in = m->Input(k);
            OutParameter* source = in ? in->Connection() : nullptr;
            if (!source) continue;
            AFragment* from = Outermost(source->Parent(), const_cast<FragmentGraph*>(this));
            if (!from || from->Parent() != this) continue;
            out.Add(gTab2);
            out.Add(gBeginConnection);
            AddEscaped(out, from->Name());
            out.Add(gDot);
            AddEscaped(out, source->CreationName());
            out.Add(gTo);
            AddEscaped(out, m->Name());
            out.Add(gDot);
            AddEscaped(out, in->CreationName());
            out.Add(gQuote);
            out.Add(gName);
            AddEscaped(out, in->Name());
            out.Add(gQuoteEndNode);
        }
    }
    out.Add(gEndConnections);
    out.Add(gBeginProperties);
    for (int i = 0; i < mInputs.Count(); ++i)
        if (InParameter* in = Input(i)) {
            out.Add(gTab2);
            InputParamToXml(in, out);
        }
    out.Add(gEndProperties);
    FragmentParamValuesToXml(mInputs, out, false);
    out.Add(gBeginOutputs);
    for (int i = 0; i < mOutputs.Count(); ++i)
        if (OutParameter* o = Output(i)) {
            out.Add(gTab2);
            FragmentParamToXml(o, out);
        }
    out.Add(gEndOutputs);
    out.Add(gEndFragmentGraph);
}

// ---------------------------------------------------------------------------
// Reading

InParameter* FragmentGraph::XmlToInputParam(const char* typeName, UString* name, const std::string& ref) {
    const AParameter::EType type = StringAToParamType(typeName);
    UString* memberName = nullptr;
    UString* parameterName = nullptr;
    if (!SplitRef(ref, memberName, parameterName)) memberName = InternUtf8(ref.c_str());
    AFragment* member = Fragment(memberName);
    const std::wstring n = TextOf(name), m = TextOf(memberName);
    if (!member) {
        Warn(L"The input parameter '" + n + L"' of the graph references a fragment, '" + m +
             L"' which is not part of the graph.");
        return nullptr;
    }
    const std::wstring typeWarning = L"The type of the parameter '" + n + L"' on the graph (" +
                                     FromUtf8(typeName) + L") is different from the parameter type on the fragment '" +
                                     m + L"'.";
    InParameter* in = member->Input(name);
    if (in) {
        if (in->Type() != type) {
            Warn(typeWarning);
            return nullptr;
        }
    } else {
        in = parameterName ? member->Input(parameterName) : nullptr;
        if (!in) {
            Warn(L"The input parameter '" + n + L"' of the graph doesn't exist in the fragment '" + m + L"'.");
            return nullptr;
        }
        if (in->Type() != type) {
            Warn(typeWarning);
            return nullptr;
        }
        if (parameterName != name) in->Name(name);
    }
    if (InParameter* existing = Input(name)) return existing;
    mInputs.Add(in);
    return in;
}

bool FragmentGraph::FromXML(StringBuilderA& text) {
    TiXmlDocument document;
    document.Parse(text.Text() ? text.Text() : "", nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        Warn(L"The fragment graph's XML source could not be read.");
        return false;
    }
    for (const TiXmlAttribute* at = root->FirstAttribute(); at; at = at->Next()) {
        const std::string key = at->Name();
        if (key == "name") mName = InternUtf8(at->Value());
        else if (key == "ref") mInternalName = InternUtf8(at->Value());
        else if (key == "feature_level") mFeatureLevel = atoi(at->Value());
    }
    if (!mName) {
        Warn(L"The fragment graph's name is not set in the XML source.");
        return false;
    }
    if (!mInternalName) {
        Warn(L"The fragment graph's internal name is not set in the XML source.");
        return false;
    }
    std::vector<Connection> pending;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string kind = child->Value();
        if (kind == "description") {
            std::string body;
            for (const TiXmlNode* n = child->FirstChild(); n; n = n->NextSibling())
                if (const TiXmlText* t = n->ToText()) body += t->Value();
            if (!body.empty()) mDescription = InternUtf8(body.c_str());
        } else if (kind == "keyword") {
            if (const TiXmlAttribute* at = child->FirstAttribute()) AddKeyword(InternUtf8(at->Value()));
        } else if (kind == "fragments") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                UString* memberName = nullptr;
                UString* prototype = nullptr;
                AutoPtr<AFragment> fragment;
                for (const TiXmlAttribute* at = e->FirstAttribute(); at; at = at->Next()) {
                    const std::string key = at->Name();
                    if (key == "name") {
                        memberName = InternUtf8(at->Value());
                    } else if (key == "ref") {
                        prototype = InternUtf8(at->Value());
                        if (mFromXmlCallback) {
                            FromXmlContext context;
                            context.SubFragmentName(memberName ? memberName->Text() : L"");
                            context.SubFragmentRefName(prototype->Text());
                            context.CurrentFragment(this);
                            if (AFragment* given = mFromXmlCallback->ResolveSubFragment(context)) {
                                AutoPtr<AFragment> hold(given);
                                UString* internal = given->InternalName() ? given->InternalName() : given->Name();
                                if (internal != prototype) {
                                    Warn(L"Sub-fragment internal name, '" + TextOf(internal) +
                                         L"' is different from the name defined in XML source, '" + TextOf(prototype) +
                                         L"'.");
                                    return false;
                                }
                                fragment = hold;
                            }
                        }
                        if (!fragment) {
                            VRX::Objects::ClassFactory* factory = VRX::Objects::ObjModel::Factory();
                            VRX::Objects::IClone* made =
                                factory && factory->Contains(prototype) ? factory->Create(prototype) : nullptr;
                            auto* created = dynamic_cast<AFragment*>(made);
                            if (made && !created) delete made;
                            fragment = created;
                        }
                    }
                }
                const std::wstring type = prototype ? TextOf(prototype) : L"UNKNOWN";
                if (!memberName) {
                    Warn(L"The name of a fragment in the graph is not set in the XML source. Fragment type is: " + type);
                    return false;
                }
                if (!fragment) {
                    Warn(L"A fragment in the graph is not available. Fragment type is: " + type +
                         L". Fragment name is: " + TextOf(memberName));
                    return false;
                }
                fragment->Name(memberName);
                AddFragment(fragment.Get());
            }
        } else if (kind == "properties") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                UString* name = nullptr;
                std::string ref;
                const char* flags = nullptr;
                for (const TiXmlAttribute* at = e->FirstAttribute(); at; at = at->Next()) {
                    const std::string key = at->Name();
                    if (key == "name") name = InternUtf8(at->Value());
                    else if (key == "ref") ref = at->Value();
                    else if (key == "flags") flags = at->Value();
                }
                InParameter* in = name ? XmlToInputParam(e->Value(), name, ref) : nullptr;
                if (!in) {
                    Warn(L"A property could not be set.  The input named   " + (name ? TextOf(name) : L"UNKNOWN") +
                         L" could not be found." + L"Source : " + FromUtf8(ref.c_str()));
                    continue;
                }
                const std::string f = flags ? flags : "";
                if (!f.empty() && f.find_first_not_of("0123456789") == std::string::npos) {
                    in->Flags(in->Flags() | static_cast<unsigned int>(strtoul(f.c_str(), nullptr, 10)));
                } else {
                    unsigned int word = in->Flags();
                    StringToParamFlags(word, flags);
                    in->Flags(word);
                }
            }
        } else if (kind == "values") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                const AParameter::EType type = StringAToParamType(e->Value());
                InParameter* target = nullptr;
                bool stop = false;
                for (const TiXmlAttribute* at = e->FirstAttribute(); at && !stop; at = at->Next()) {
                    const std::string key = at->Name();
                    if (key == "name") {
                        const std::wstring name = FromUtf8(at->Value());
                        target = Input(Intern(name.c_str()));
                        if (!target) {
                            Warn(L"Value setter referenced unknown graph parameter '" + name + L"'.");
                            stop = true;
                        } else if (target->Type() != type) {
                            Warn(L"Value setter type '" + FromUtf8(e->Value()) +
                                 L"' is different from the type of the graph parameter '" + name + L"'.");
                            stop = true;
                        }
                    } else if (key == "value" && target) {
                        ConvertStringToParamValue(at->Value(), target);
                    }
                }
                if (stop) break;
            }
        } else if (kind == "outputs") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                const char* second = AttributeAt(e, 1);
                if (!second) continue;
                UString* memberName = nullptr;
                UString* outputName = nullptr;
                if (!SplitRef(second, memberName, outputName)) {
                    memberName = InternUtf8(second);
                    outputName = nullptr;
                }
                AFragment* member = Fragment(memberName);
                const std::wstring o = TextOf(outputName), m = TextOf(memberName);
                if (!member) {
                    Warn(L"The output parameter '" + o + L"' of the graph references a fragment, '" + m +
                         L"' which is not part of the graph.");
                    continue;
                }
                OutParameter* out = outputName ? member->Output(outputName) : nullptr;
                if (!out) {
                    Warn(L"The output parameter of the graph '" + o + L"' does not exist in the fragment '" + m + L"'.");
                } else if (out->Type() != StringAToParamType(e->Value())) {
                    Warn(L"The type '" + FromUtf8(e->Value()) + L"' of the output parameter '" + o +
                         L"' of the graph is inconsistent with the parameter type in the fragment '" + m + L"'.");
                } else {
                    mOutputs.Add(out);
                    if (mOutputs.Count() == 1) {
                        out->AddRef();
                        member->AddRef();
                        if (mRootOutput) mRootOutput->ReleaseRef();
                        if (mRootFragment) mRootFragment->ReleaseRef();
                        mRootOutput = out;
                        mRootFragment = member;
                    }
                }
            }
        } else if (kind == "connections") {
            for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
                const char* first = AttributeAt(e, 0);
                const char* second = AttributeAt(e, 1);
                const char* third = AttributeAt(e, 2);
                if (!first || !second) continue;
                UString *sourceName = nullptr, *outputName = nullptr, *targetName = nullptr, *inputName = nullptr;
                if (!SplitRef(first, sourceName, outputName)) sourceName = InternUtf8(first);
                if (!SplitRef(second, targetName, inputName)) targetName = InternUtf8(second);
                UString* newName = third ? InternUtf8(third) : nullptr;
                OutParameter* out = nullptr;
                InParameter* in = nullptr;
                for (int i = 0; i < mFragments.Count(); ++i) {
                    AFragment* m = mFragments[i];
                    if (m->Name() == sourceName) {
                        out = outputName ? m->Output(outputName) : nullptr;
                    } else if (m->Name() == targetName) {
                        in = inputName ? m->Input(inputName) : nullptr;
                        if (in && newName) in->Name(newName);
                        if (!in && newName) in = m->Input(newName);
                    }
                }
                if (!out)
                    Warn(L"The output parameter of a connection '" + TextOf(outputName) + L"' from fragment '" +
                         TextOf(sourceName) + L"' was not found.");
                if (!in)
                    Warn(L"The input parameter of a connection '" + TextOf(inputName) + L"' from fragment '" +
                         TextOf(targetName) + L"' was not found.");
                if (!out || !in) continue;
                if (out->Type() != in->Type()) {
                    Warn(L"The type of the output parameter of a connection '" + TextOf(outputName) +
                         L"' from fragment '" + TextOf(sourceName) + L"' is different from the type of the input parameter '" +
                         TextOf(inputName) + L"' from fragment '" + TextOf(targetName) + L"' of the connection.");
                    continue;
                }
                pending.emplace_back(in, out);
            }
        }
    }
    for (Connection& c : pending) Connect(c.mOutput, c.mInput);
    return true;
}

}  // namespace VRX::Devices
