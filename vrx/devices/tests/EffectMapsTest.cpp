// Effect cache keys and maps: keys compare interned names by pointer and
// macros by value, buffer keys compare bytes and own their copies, and every
// map entry holds one reference on its effect.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/EffectMaps.h"

namespace devtest {
namespace {

class CountedEffect : public cgtest::TestEffect {
public:
    CountedEffect() { ++mLive; }
    ~CountedEffect() override { --mLive; }
    static inline std::atomic<int> mLive{0};
};

struct Macro {
    const char* name;
    const char* value;
};

// Keeps the strings of a macro array alive for the keys built from it.
class MacroArray {
public:
    MacroArray(std::initializer_list<Macro> macros) {
        for (const Macro& m : macros) {
            mNames.emplace_back(m.name);
            mValues.emplace_back(m.value ? m.value : "");
            mHasValue.push_back(m.value != nullptr);
        }
        for (size_t i = 0; i < mNames.size(); ++i)
            mMacros.push_back({&mNames[i], mHasValue[i] ? &mValues[i] : nullptr});
    }
    const ShaderMacro* Data() const { return mMacros.empty() ? nullptr : mMacros.data(); }
    unsigned int Count() const { return static_cast<unsigned int>(mMacros.size()); }

private:
    std::vector<KStringA> mNames, mValues;
    std::vector<bool> mHasValue;
    std::vector<ShaderMacro> mMacros;
};

TEST(ShaderMacroSets, LaterNamesWinAndValuesCompare) {
    MacroArray abA({{"A", "1"}, {"B", nullptr}, {"A", "2"}});
    AutoPtr<ShaderMacros> set(new ShaderMacros(abA.Data(), abA.Count()));
    EXPECT_EQ(set->Count(), 2u);
    ASSERT_NE(set->Value("A"), nullptr);
    EXPECT_EQ(*set->Value("A"), "2");
    EXPECT_TRUE(set->Contains("B"));
    EXPECT_EQ(set->Value("B"), nullptr);

    MacroArray ba({{"B", nullptr}, {"A", "2"}});
    AutoPtr<ShaderMacros> reordered(new ShaderMacros(ba.Data(), ba.Count()));
    EXPECT_TRUE(set->ValueEquals(reordered.Get()));
    MacroArray valueless({{"B", nullptr}, {"A", nullptr}});
    AutoPtr<ShaderMacros> bare(new ShaderMacros(valueless.Data(), valueless.Count()));
    EXPECT_FALSE(set->ValueEquals(bare.Get()));
    EXPECT_FALSE(bare->ValueEquals(set.Get()));
    EXPECT_FALSE(set->ValueEquals(nullptr));
}

TEST(EffectKeys, NamesByPointerMacrosByValue) {
    UString* name = Intern(L"Effect");
    UString* tech = Intern(L"Main");
    MacroArray one({{"X", "1"}, {"Y", nullptr}, {"X", "1"}});
    MacroArray other({{"Y", nullptr}, {"X", "1"}});
    EffectHashKey a(name, tech, one.Data(), one.Count(), 255);
    EffectHashKey b(name, tech, other.Data(), other.Count(), 255);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_EQ(a.Hash(), 31u * name->HashCode() + tech->HashCode() + 255u);

    EffectHashKey none(name, tech, nullptr, 0, 255);
    EffectHashKey zeroCount(name, tech, other.Data(), 0, 255);
    EXPECT_EQ(zeroCount.Macros(), nullptr);
    EXPECT_TRUE(none == zeroCount);
    EXPECT_FALSE(none == a);  // one null and one present macro set
    EXPECT_FALSE(EffectHashKey(name, nullptr, nullptr, 0, 255) == none);
    EXPECT_FALSE(EffectHashKey(name, tech, nullptr, 0, 7) == none);
    EXPECT_EQ(EffectHashKey(nullptr, nullptr, nullptr, 0, 255).Hash(), 255u);

    EffectHashKey copy = a;
    EXPECT_EQ(copy.Macros(), a.Macros());
    EXPECT_EQ(a.Macros()->RefCount(), 2);
}

TEST(EffectKeys, BufferKeysCompareBytesAndOwnTheirCopies) {
    const std::string source = "technique Main { pass P0 {} }";
    const std::string same = source;
    EffectBufferHashKey borrowed(source.data(), static_cast<unsigned int>(source.size()), nullptr, nullptr, 0, 1,
                                 true);
    EffectBufferHashKey owned(same.data(), static_cast<unsigned int>(same.size()), nullptr, nullptr, 0, 2, false);
    EXPECT_EQ(borrowed.Data(), reinterpret_cast<const unsigned char*>(source.data()));
    EXPECT_NE(owned.Data(), reinterpret_cast<const unsigned char*>(same.data()));
    EXPECT_TRUE(borrowed == owned);  // the variant takes no part
    EXPECT_EQ(borrowed.Hash(), owned.Hash());
    unsigned int h = 0;
    for (char c : source) h = h * 31u + static_cast<unsigned int>(static_cast<signed char>(c));
    EXPECT_EQ(borrowed.SourceHash(), h);

    EffectBufferHashKey otherTech(source.data(), static_cast<unsigned int>(source.size()), Intern(L"Main"), nullptr,
                                  0, 1, true);
    EXPECT_FALSE(borrowed == otherTech);
    const std::string shorter = source.substr(0, source.size() - 1);
    EXPECT_FALSE(borrowed ==
                 EffectBufferHashKey(shorter.data(), static_cast<unsigned int>(shorter.size()), nullptr, nullptr, 0,
                                     1, true));
    EXPECT_EQ(EffectBufferHashKey(nullptr, 0, Intern(L"Main"), nullptr, 0, 1, true).Hash(), 0u);

    // Copies and assignments own their bytes and clear the borrowed flag.
    EffectBufferHashKey copy = borrowed;
    EXPECT_FALSE(copy.Borrowed());
    EXPECT_NE(copy.Data(), borrowed.Data());
    EXPECT_TRUE(copy == borrowed);
    EffectBufferHashKey assigned(shorter.data(), static_cast<unsigned int>(shorter.size()), nullptr, nullptr, 0, 1,
                                 false);
    assigned = borrowed;
    EXPECT_TRUE(assigned == borrowed);
    EXPECT_EQ(assigned.Variant(), 1u);
    EffectBufferHashKey grown(shorter.data(), 3, nullptr, nullptr, 0, 1, true);
    grown = owned;
    EXPECT_FALSE(grown.Borrowed());
    EXPECT_TRUE(grown == owned);
}

TEST(EffectMaps, FirstInsertionWinsAndEntriesHoldOneReference) {
    const int live = CountedEffect::mLive;
    {
        EffectHashMap map;
        EffectHashKey key(Intern(L"A"), nullptr, nullptr, 0, 255);
        AutoPtr<CountedEffect> first(new CountedEffect);
        AutoPtr<CountedEffect> second(new CountedEffect);
        EXPECT_EQ(map.Add(key, first.Get()), first.Get());
        EXPECT_EQ(first->RefCount(), 2);
        EXPECT_EQ(map.Add(key, second.Get()), first.Get());
        EXPECT_EQ(second->RefCount(), 1);
        EXPECT_EQ(map.Find(key), first.Get());
        EXPECT_EQ(map.Find(EffectHashKey(Intern(L"B"), nullptr, nullptr, 0, 255)), nullptr);
        EXPECT_EQ(map.Add(key, nullptr), nullptr);

        EXPECT_TRUE(map.Remove(key));
        EXPECT_FALSE(map.Remove(key));
        EXPECT_EQ(first->RefCount(), 1);

        // The map's reference is the last one: clearing deletes the effect.
        map.Add(key, new CountedEffect);
        EffectBufferHashMap buffers;
        const char text[] = "fx";
        buffers.Add(EffectBufferHashKey(text, 2, nullptr, nullptr, 0, 255, true), new CountedEffect);
        EXPECT_EQ(buffers.Count(), 1u);
        EXPECT_EQ(CountedEffect::mLive, live + 4);
        map.ClearAll();
        EXPECT_EQ(map.Count(), 0u);
        EXPECT_EQ(CountedEffect::mLive, live + 3);
    }
    // The buffer map's destructor released its entry.
    EXPECT_EQ(CountedEffect::mLive, live);
}

}  // namespace
}  // namespace devtest
