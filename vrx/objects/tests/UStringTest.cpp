// Interned strings and string tables.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <thread>
#include <vector>

#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

using namespace VRX::Objects;

TEST(UStringTest, EqualTextYieldsSamePointerDifferentTextDifferentPointer) {
    UString* a = Intern(L"Alpha.Interned");
    EXPECT_EQ(a, Intern(L"Alpha.Interned"));
    EXPECT_NE(a, Intern(L"Alpha.Interned2"));
    EXPECT_STREQ(a->Text(), L"Alpha.Interned");
    EXPECT_EQ(a->Length(), 14);
    EXPECT_EQ(a, Intern(std::wstring(L"Alpha.Interned").c_str()));  // a different buffer
}

TEST(UStringTest, NullAndEmptyText) {
    EXPECT_EQ(Intern(static_cast<const wchar_t*>(nullptr)), nullptr);
    EXPECT_EQ(InternA(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(Intern(static_cast<KString*>(nullptr)), nullptr);
    EXPECT_EQ(InternA(static_cast<KStringA*>(nullptr)), nullptr);
    EXPECT_EQ(Intern(nullptr), nullptr);  // a bare null literal picks no form
    EXPECT_EQ(InternA(nullptr), nullptr);
    UString* empty = Intern(L"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Length(), 0);
    EXPECT_EQ(empty->HashCode(), 0u);
    EXPECT_EQ(empty, Intern(L""));
}

TEST(UStringTest, HashValues) {
    struct Case {
        const wchar_t* text;
        unsigned int hash;
    } cases[] = {{L"abc", 96354u}, {L"a", 97u}, {L"", 0u}};
    for (const Case& c : cases) {
        int length = -1;
        EXPECT_EQ(UString::HashCodeOfString(c.text, &length), c.hash) << c.text;
        EXPECT_EQ(length, static_cast<int>(std::wcslen(c.text)));
        EXPECT_EQ(Intern(c.text)->HashCode(), c.hash);
        EXPECT_EQ(Intern(c.text)->CreateHashCode(), c.hash);
    }
    int length = -1;
    EXPECT_EQ(UString::HashCodeOfString(nullptr, &length), 0u);
    EXPECT_EQ(length, 0);
    // Narrow bytes count as signed: C3 A9 gives (-61) * 31 + (-87).
    EXPECT_EQ(UStringA::HashCodeOfString("\xC3\xA9", &length), static_cast<unsigned int>(-1978));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(UStringA::HashCodeOfIString("ABC"), UStringA::HashCodeOfString("abc"));
    // Wrap-around in unsigned 32-bit arithmetic.
    unsigned int h = 0;
    for (const wchar_t* p = L"a considerably longer text to wrap"; *p; ++p) h = h * 31u + static_cast<unsigned>(*p);
    EXPECT_EQ(UString::HashCodeOfString(L"a considerably longer text to wrap"), h);
}

TEST(UStringTest, CollidingHashesStillGiveDistinctStrings) {
    // "Aa" and "BB" share the hash 2112.
    UString* aa = Intern(L"Aa");
    UString* bb = Intern(L"BB");
    EXPECT_EQ(aa->HashCode(), bb->HashCode());
    EXPECT_NE(aa, bb);
    EXPECT_EQ(Intern(L"Aa"), aa);
    EXPECT_EQ(Intern(L"BB"), bb);
}

TEST(UStringTest, ConcurrentInterningOfTheSameNewTextsGivesOnePointerEach) {
    constexpr int kThreads = 8;
    constexpr int kNames = 500;
    std::vector<std::vector<UString*>> seen(kThreads, std::vector<UString*>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kNames; ++i) {
                const std::wstring name = L"Concurrent.Name." + std::to_wstring((i * 7 + t) % kNames);
                UString* s = Intern(name.c_str());
                seen[t][(i * 7 + t) % kNames] = s;
            }
        });
    for (auto& th : threads) th.join();
    for (int i = 0; i < kNames; ++i) {
        for (int t = 1; t < kThreads; ++t) ASSERT_EQ(seen[t][i], seen[0][i]) << i;
        EXPECT_EQ(std::wstring(seen[0][i]->Text()), L"Concurrent.Name." + std::to_wstring(i));
    }
}

TEST(UniqueStringTableTest, ChunksRollOverAndOldTextsStayValid) {
    UniqueStringTable table(31, 100);
    EXPECT_EQ(table.BinCount(), 31);
    EXPECT_EQ(table.ChunkCapacity(), 100);
    // 9 texts of 9 characters + terminator take 90 of the 100 characters.
    std::vector<UString*> first;
    for (int i = 0; i < 9; ++i) {
        const std::wstring t = L"text_000" + std::to_wstring(i);
        first.push_back(table.InternImp(t.c_str()));
    }
    EXPECT_EQ(table.ChunkUsed(), 90);
    // used + 9 + 1 = 100 is not below 100: the next text starts a chunk of 200.
    UString* next = table.InternImp(L"text_0009");
    EXPECT_EQ(table.ChunkCapacity(), 200);
    EXPECT_EQ(table.OldChunkCount(), 1);
    EXPECT_EQ(table.ChunkUsed(), 10);
    EXPECT_STREQ(next->Text(), L"text_0009");
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(std::wstring(first[i]->Text()), L"text_000" + std::to_wstring(i));
        EXPECT_EQ(table.InternImp(first[i]->Text()), first[i]);
    }
    EXPECT_EQ(table.StringCount(), 10);
}

TEST(UniqueStringTableTest, TextLongerThanTheDoubledChunkIsStoredWhole) {
    UniqueStringTable table(7, 16);
    const std::wstring longText(100, L'x');
    UString* s = table.InternImp(longText.c_str());
    EXPECT_EQ(std::wstring(s->Text()), longText);
    EXPECT_GT(table.ChunkCapacity(), 101);
    EXPECT_EQ(table.InternImp(longText.c_str()), s);
    UString* after = table.InternImp(L"short");
    EXPECT_EQ(std::wstring(s->Text()), longText);
    EXPECT_STREQ(after->Text(), L"short");
}

TEST(UniqueStringTableTest, RebinningKeepsEveryString) {
    UniqueStringTable table(3, 1000);
    std::vector<UString*> strings;
    for (int i = 0; i < 50; ++i) strings.push_back(table.InternImp(std::to_wstring(i).c_str()));
    EXPECT_TRUE(table.SetBinCount(17));
    EXPECT_EQ(table.BinCount(), 17);
    EXPECT_EQ(table.StringCount(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(table.Find(std::to_wstring(i).c_str()), strings[i]);
    EXPECT_EQ(table.Find(L"absent"), nullptr);
}

TEST(UniqueStringTableTest, AddStringRecomputesMissingHashAndLength) {
    UniqueStringTable table;
    UString* s = table.AddString(0, 0, L"abc");
    EXPECT_EQ(s->Length(), 3);
    EXPECT_EQ(s->HashCode(), 96354u);
    UString* t = table.AddString(12345u, 0, L"wxyz");
    EXPECT_EQ(t->Length(), 4);
}

TEST(UniqueStringTableTest, CreateUniqueNameCountsCallsPerBase) {
    UniqueStringTable table;
    EXPECT_STREQ(table.CreateUniqueName(L"Node")->Text(), L"Node_0");
    EXPECT_STREQ(table.CreateUniqueName(L"Node")->Text(), L"Node_1");
    EXPECT_STREQ(table.CreateUniqueName(L"Node")->Text(), L"Node_2");
    EXPECT_STREQ(table.CreateUniqueName(L"Light")->Text(), L"Light_0");
    EXPECT_EQ(table.CreateUniqueName(nullptr), nullptr);
    // An earlier name of that form is returned, not skipped.
    UString* pre = table.InternImp(L"Lamp_0");
    EXPECT_EQ(table.CreateUniqueName(L"Lamp"), pre);

    UniqueStringTableA narrow;
    EXPECT_STREQ(narrow.CreateUniqueName("Node")->Text(), "Node_0");
    EXPECT_STREQ(narrow.CreateUniqueName("Node")->Text(), "Node_1");
    EXPECT_EQ(narrow.CreateUniqueName(nullptr), nullptr);
}

TEST(UStringTest, KStringForms) {
    KString valid(L"From.KString");
    EXPECT_EQ(Intern(&valid), Intern(L"From.KString"));
    KString invalid(static_cast<const wchar_t*>(nullptr));
    ASSERT_FALSE(invalid.IsOK());
    EXPECT_EQ(Intern(&invalid), Intern(L""));
    KStringA narrow("From.KStringA");
    EXPECT_EQ(InternA(&narrow), InternA("From.KStringA"));
    EXPECT_EQ(ObjModel::InternA(&narrow), InternA("From.KStringA"));
    EXPECT_EQ(ObjModel::InternA(nullptr), nullptr);
}

TEST(UStringTest, NarrowToKString) {
    UStringA* s = InternA("plain ascii");
    KString target;
    EXPECT_EQ(s->ToKString(&target), &target);
    EXPECT_STREQ(target.ToChars(), L"plain ascii");
    KString* owned = s->ToKString();
    ASSERT_NE(owned, nullptr);
    EXPECT_STREQ(owned->ToChars(), L"plain ascii");
    delete owned;
}

TEST(UStringTest, ProcessWideTablesAreSingletons) {
    EXPECT_EQ(ObjModel::Strings(), ObjModel::Strings());
    EXPECT_EQ(ObjModel::Strings()->BinCount(), 257);
    EXPECT_EQ(ObjModel::StringsA()->BinCount(), 257);
    EXPECT_EQ(ObjModel::Strings()->Find(L"Alpha.Interned.NeverAdded"), nullptr);
}
