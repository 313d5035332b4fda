#include "glyphkit14/FreeType_Font_Data.h"

#include <cwchar>

#include FT_BITMAP_H

#include "glyphkit14/FreeType_Font_Engine_Data.h"

FreeType_Face_Cache::FreeType_Face_Cache()
{
    m_hashed.max_load_factor(1.0f);
    m_strings.max_load_factor(1.0f);
}

FreeType_Face_Cache::~FreeType_Face_Cache() = default;

FreeType_Charsize_Cache* FreeType_Face_Cache::ring(int index) const
{
    if (index >= 0 && index < 256)
        return m_direct[index].get();
    auto const it = m_hashed.find(index);
    return it == m_hashed.end() ? nullptr : it->second.get();
}

FreeType_Char_Cache_Item* FreeType_Face_Cache::GetItem(int index, int size) const
{
    FreeType_Charsize_Cache const* r = ring(index);
    return r == nullptr ? nullptr : r->find(size);
}

void FreeType_Face_Cache::AddItem(int index, int size, FT_Glyph_Metrics const& metrics, FT_Vector const& advance)
{
    std::unique_ptr<FreeType_Charsize_Cache>& slot =
        (index >= 0 && index < 256) ? m_direct[index] : m_hashed[index];
    if (!slot)
        slot = std::make_unique<FreeType_Charsize_Cache>();
    FreeType_Char_Cache_Item* item = slot->push();
    item->metrics = metrics;
    item->advance = advance;
    item->size = size;
}

FreeType_StrSize_Cache* FreeType_Face_Cache::GetStrSizeCache(wchar_t const* text)
{
    return GetStrSizeCache(text, text == nullptr ? 0 : static_cast<int>(std::wcslen(text)));
}

FreeType_StrSize_Cache* FreeType_Face_Cache::GetStrSizeCache(wchar_t const* text, int count)
{
    if (m_strings.size() > Max_Texts)
        clearStrCache();
    std::wstring key;
    if (text != nullptr && count > 0)
        key.assign(text, static_cast<std::size_t>(count));
    std::unique_ptr<FreeType_StrSize_Cache>& ring = m_strings[key];
    if (!ring)
        ring = std::make_unique<FreeType_StrSize_Cache>();
    return ring.get();
}

void FreeType_Face_Cache::clearStrCache()
{
    m_strings.clear();
}

FreeType_Face_Cache* FreeType_Font_Cache::GetFaceCache(FT_Face face)
{
    std::unique_ptr<FreeType_Face_Cache>& cache = m_faces[face];
    if (!cache)
        cache = std::make_unique<FreeType_Face_Cache>();
    return cache.get();
}

FreeType_Font_Data::FreeType_Font_Data() = default;

FreeType_Font_Data::FreeType_Font_Data(FreeType_Font_Data const& other)
    : PX_Counted(other),
      metrics(other.metrics),
      face_flags(other.face_flags),
      face_index(other.face_index),
      small_size_outlines(other.small_size_outlines),
      txt(other.txt),
      m_filename(other.m_filename),
      m_filepath(other.m_filepath)
{
}

FreeType_Font_Data::~FreeType_Font_Data() = default;

FreeType_Font_Data* FreeType_Font_Data::copy() const
{
    return new FreeType_Font_Data(*this);
}

void FreeType_Font_Data::lock(PX_Font_Engine_Data* engine)
{
    m_lock.lock();
    user = engine;
}

void FreeType_Font_Data::unlock(PX_Font_Engine_Data*)
{
    user = nullptr;
    m_lock.unlock();
}

FT_Face FreeType_Font_Data::load_face(long size)
{
    if (face == nullptr)
        return nullptr;
    FT_UInt res_x = 72, res_y = 72;
    if (auto const* engine = dynamic_cast<FreeType_Font_Engine_Data const*>(user)) {
        res_x = static_cast<FT_UInt>(engine->resolution_x());
        res_y = static_cast<FT_UInt>(engine->resolution_y());
    }
    if (FT_Set_Char_Size(face, size, size, res_x, res_y) != 0)
        return nullptr;
    return face;
}

FreeType_Font::FreeType_Font() : m_data(new FreeType_Font_Data()) {}

FreeType_Font::~FreeType_Font() = default;

FreeType_Font_Bitmap_Cache_Data::FreeType_Font_Bitmap_Cache_Data(FT_GlyphSlot slot)
    : bitmap(slot->bitmap),
      left(slot->bitmap_left),
      top(slot->bitmap_top),
      advance(slot->advance),
      library(slot->library)
{
    // The slot forgets the buffer: FreeType frees only the buffer its record names.
    slot->bitmap = FT_Bitmap{};
}

FreeType_Font_Bitmap_Cache_Data::~FreeType_Font_Bitmap_Cache_Data()
{
    if (library != nullptr)
        FT_Bitmap_Done(library, &bitmap);
}

FreeType_Font_Bitmap_Cache_Data* FreeType_Font_Bitmap_Cache::find(long key) const
{
    auto const it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.get();
}

bool FreeType_Font_Bitmap_Cache::add(long key, FreeType_Font_Bitmap_Cache_Data* data)
{
    if (m_entries.count(key) != 0)
        return false;
    m_entries[key].reset(data);
    return true;
}

void FreeType_Font_Bitmap_Cache::clear()
{
    m_entries.clear();
}

namespace {
long byte_sum(char const* text)
{
    long sum = 0;
    if (text != nullptr)
        for (; *text != '\0'; ++text)
            sum += static_cast<signed char>(*text);
    return sum;
}
}  // namespace

long FreeType_Font_Bitmap_Cache::computeKey(int index, char const* family, char const* style)
{
    // index x 1000 in 32 bits (wrapping as unsigned), then 64-bit sums.
    auto const scaled = static_cast<int32_t>(static_cast<uint32_t>(index) * 1000u);
    return (static_cast<long>(scaled) + byte_sum(family)) * 1000 + byte_sum(style);
}

long FreeType_Font_Bitmap_Cache::computeKey(char const* bytes, int length, char const* a, char const* b)
{
    long sum = 0;
    for (int i = 0; bytes != nullptr && i < length; ++i)
        sum += static_cast<signed char>(bytes[i]);
    return sum + byte_sum(a) + byte_sum(b);
}
