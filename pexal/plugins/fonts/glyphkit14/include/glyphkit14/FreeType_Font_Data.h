#pragma once
// Per-font state of the FreeType font engine: the font handle, its font data
// (file identity, the open face, the font's lock, its design metrics) and the
// caches of glyph metrics, measured string sizes and glyph bitmaps.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Font_Metrics.h"
#include "pexal/PX_Object.h"

// A ring of at most eight owned items, newest first on look-up. Both indices
// are -1 while the ring is empty.
template <class Item>
class FreeType_Size_Queue {
public:
    static constexpr int Capacity = 8;

    FreeType_Size_Queue() = default;
    FreeType_Size_Queue(FreeType_Size_Queue const&) = delete;
    FreeType_Size_Queue& operator=(FreeType_Size_Queue const&) = delete;
    ~FreeType_Size_Queue()
    {
        for (auto*& item : m_items) {
            delete item;
            item = nullptr;
        }
        m_newest = m_oldest = -1;
    }

    // The newest item measured at size, or null.
    Item* find(int size) const
    {
        if (m_newest < 0)
            return nullptr;
        for (int i = m_newest;; i = (i == 0 ? Capacity - 1 : i - 1)) {
            if (m_items[i] != nullptr && m_items[i]->size == size)
                return m_items[i];
            if (i == m_oldest)
                return nullptr;
        }
    }

    // The slot for a new newest item: a fresh item, or the oldest one reused
    // when the ring is full.
    Item* push()
    {
        if (m_newest < 0) {
            m_newest = m_oldest = 0;
        } else {
            int const next = m_newest == Capacity - 1 ? 0 : m_newest + 1;
            if (next == m_oldest) {
                m_newest = m_oldest;
                m_oldest = m_oldest == Capacity - 1 ? 0 : m_oldest + 1;
            } else {
                m_newest = next;
            }
        }
        if (m_items[m_newest] == nullptr)
            m_items[m_newest] = new Item();
        return m_items[m_newest];
    }

    int newest() const { return m_newest; }
    int oldest() const { return m_oldest; }

private:
    Item* m_items[Capacity] = {};
    int m_newest = -1;
    int m_oldest = -1;
};

struct FreeType_Char_Cache_Item {
    FT_Glyph_Metrics metrics{};
    FT_Vector advance{};
    int size = 0;
};

struct FreeType_StrSize_Cache_Item {
    float width = 0.0f;
    float height = 0.0f;
    int size = 0;
};

typedef FreeType_Size_Queue<FreeType_Char_Cache_Item> FreeType_Charsize_Cache;
typedef FreeType_Size_Queue<FreeType_StrSize_Cache_Item> FreeType_StrSize_Cache;

// Glyph metrics and string sizes of one open face.
class FreeType_Face_Cache {
public:
    // Texts a string size cache holds before it is emptied whole.
    static constexpr std::size_t Max_Texts = 0x100000;

    FreeType_Face_Cache();
    FreeType_Face_Cache(FreeType_Face_Cache const&) = delete;
    FreeType_Face_Cache& operator=(FreeType_Face_Cache const&) = delete;
    ~FreeType_Face_Cache();

    FreeType_Char_Cache_Item* GetItem(int index, int size) const;
    void AddItem(int index, int size, FT_Glyph_Metrics const& metrics, FT_Vector const& advance);
    // The ring of a text (up to its terminator), or of its first count
    // characters; made empty on first request.
    FreeType_StrSize_Cache* GetStrSizeCache(wchar_t const* text);
    FreeType_StrSize_Cache* GetStrSizeCache(wchar_t const* text, int count);
    void clearStrCache();
    std::size_t text_count() const { return m_strings.size(); }

private:
    FreeType_Charsize_Cache* ring(int index) const;

    std::unique_ptr<FreeType_Charsize_Cache> m_direct[256];
    std::unordered_map<int, std::unique_ptr<FreeType_Charsize_Cache>> m_hashed;
    std::unordered_map<std::wstring, std::unique_ptr<FreeType_StrSize_Cache>> m_strings;
};

// The face caches of a font, one per open face.
class FreeType_Font_Cache {
public:
    FreeType_Face_Cache* GetFaceCache(FT_Face face);

private:
    std::map<FT_Face, std::unique_ptr<FreeType_Face_Cache>> m_faces;
};

class FreeType_Font_Data : public PX_Counted {
public:
    FreeType_Font_Data();
    ~FreeType_Font_Data() override;
    FreeType_Font_Data& operator=(FreeType_Font_Data const&) = delete;
    // A copy of the identity and metrics with empty caches and no user engine;
    // it shares no face.
    FreeType_Font_Data* copy() const override;

    void lock(PX_Font_Engine_Data* engine);
    void unlock(PX_Font_Engine_Data* engine);
    // Sizes the open face (26.6, square) at the user engine's resolution
    // (72 x 72 without one); the face, or null.
    FT_Face load_face(long size);

    void set_filepath(wchar_t const* path) { m_filepath = path != nullptr ? path : L""; }
    void set_filename(wchar_t const* name) { m_filename = name != nullptr ? name : L""; }
    std::wstring const& filepath() const { return m_filepath; }
    std::wstring const& filename() const { return m_filename; }

    PX_Font_Metrics metrics;  // cached design metrics; empty while em_size is 0
    FT_Face face = nullptr;
    FT_Long face_flags = 0;
    long face_index = 0;
    bool small_size_outlines = false;
    bool txt = false;
    FreeType_Font_Cache cache;
    PX_Font_Engine_Data* user = nullptr;

private:
    FreeType_Font_Data(FreeType_Font_Data const& other);

    std::wstring m_filename;
    std::wstring m_filepath;
    std::recursive_mutex m_lock;
};

// A font handle of the FreeType engine.
class FreeType_Font : public PX_Font {
public:
    FreeType_Font();
    ~FreeType_Font() override;

    FreeType_Font_Data* data() const { return m_data.get(); }
    PX_Panose panose;

private:
    PX_Pointer<FreeType_Font_Data> m_data;
};

// A glyph image taken over from a FreeType glyph slot.
class FreeType_Font_Bitmap_Cache_Data {
public:
    // Takes the slot's bitmap (the slot no longer owns it), offsets and advance.
    explicit FreeType_Font_Bitmap_Cache_Data(FT_GlyphSlot slot);
    FreeType_Font_Bitmap_Cache_Data(FreeType_Font_Bitmap_Cache_Data const&) = delete;
    FreeType_Font_Bitmap_Cache_Data& operator=(FreeType_Font_Bitmap_Cache_Data const&) = delete;
    ~FreeType_Font_Bitmap_Cache_Data();

    FT_Bitmap bitmap{};
    int64_t left = 0;
    int64_t top = 0;
    FT_Vector advance{};
    FT_Library library = nullptr;
    // What the entry is the image of: the byte-sum key can name glyphs of two
    // faces, so a hit is checked against these.
    std::string family;
    std::string style;
    unsigned glyph = 0;
};

class FreeType_Font_Bitmap_Cache {
public:
    FreeType_Font_Bitmap_Cache() = default;
    FreeType_Font_Bitmap_Cache(FreeType_Font_Bitmap_Cache const&) = delete;
    FreeType_Font_Bitmap_Cache& operator=(FreeType_Font_Bitmap_Cache const&) = delete;
    ~FreeType_Font_Bitmap_Cache() { clear(); }

    FreeType_Font_Bitmap_Cache_Data* find(long key) const;
    // Stores data (taking it) unless the key is present; false when refused
    // (the caller keeps data).
    bool add(long key, FreeType_Font_Bitmap_Cache_Data* data);
    void clear();
    std::size_t size() const { return m_entries.size(); }

    static long computeKey(int index, char const* family, char const* style);
    static long computeKey(char const* bytes, int length, char const* a, char const* b);

private:
    std::map<long, std::unique_ptr<FreeType_Font_Bitmap_Cache_Data>> m_entries;
};
