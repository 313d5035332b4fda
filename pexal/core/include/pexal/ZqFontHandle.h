// Font descriptors and font handles shared by the graphics interface library
// and its font engines. Both keep their state in a separately allocated
// implementation object so that their own layout never changes.
#pragma once

#include <cstdint>

// Font type code; the font engines give the codes their meaning. -1: no type given.
enum FontType : std::int32_t { FontType_Unspecified = -1 };

// Set of "specified" bits of a descriptor.
typedef std::uint32_t FontFlags;

enum : FontFlags {
    FontFlag_Name = 0x1,
    FontFlag_Bold = 0x2,
    FontFlag_Italic = 0x4,
    FontFlag_Charset = 0x8,
    FontFlag_Pitch_And_Family = 0x10,
    FontFlag_Font_Type = 0x20,
    FontFlag_Size = 0x80,
    FontFlag_Underlined = 0x100,
};

class ZqFontDescriptorImp;
class ZqFontHandleImp;

class ZqFontDescriptor {
public:
    ZqFontDescriptor();
    ZqFontDescriptor(ZqFontDescriptor const& other);
    ZqFontDescriptor(ZqFontDescriptor&& other) noexcept;
    ZqFontDescriptor& operator=(ZqFontDescriptor const& other);
    virtual ~ZqFontDescriptor();

    // Each setter stores the value and marks the property specified.
    void set_name(wchar_t const* name);
    void set_bold(bool value);
    void set_italic(bool value);
    void set_underlined(bool value);
    void set_charset(int value);
    void set_pitch_and_family(int value);
    void set_font_type(FontType value);
    void set_size(float value);
    void set_flags(FontFlags flags);
    void add_font_flag(FontFlags flags);

    wchar_t const* name() const;
    bool bold() const;
    bool italic() const;
    bool underlined() const;
    int charset() const;
    int pitch_and_family() const;
    FontType font_type() const;
    float size() const;
    FontFlags flags() const;

    // Equal when every property that both descriptors specify agrees.
    bool operator==(ZqFontDescriptor const& other) const;

private:
    ZqFontDescriptorImp* m_imp;
};

class ZqFontHandle {
public:
    ZqFontHandle();
    ZqFontHandle(ZqFontHandle const& other);
    ZqFontHandle(ZqFontHandle&& other) noexcept;
    ZqFontHandle& operator=(ZqFontHandle const& other);
    virtual ~ZqFontHandle();

    virtual void set_loaded(bool value);
    virtual bool loaded() const;
    virtual void set_em_square_size(float value);
    virtual float em_square_size() const;
    virtual void set_scaleable(bool value);
    virtual bool scaleable() const;
    virtual void set_slantable(bool value);
    virtual bool slantable() const;
    virtual void set_boldable(bool value);
    virtual bool boldable() const;
    virtual void set_proportional(bool value);
    virtual bool proportional() const;
    virtual void set_rotate_mode(int value);
    virtual int rotate_mode() const;
    virtual wchar_t const* full_name() const;
    virtual void set_full_name(wchar_t const* name);
    virtual wchar_t const* name() const;
    virtual void set_name(wchar_t const* name);
    virtual ZqFontDescriptor font_descriptor() const;
    virtual bool bold() const;
    virtual void set_bold(bool value);
    virtual bool italic() const;
    virtual void set_italic(bool value);
    virtual bool underlined() const;
    virtual void set_underlined(bool value);
    virtual int charset() const;
    virtual void set_charset(int value);
    virtual int pitch_and_family() const;
    virtual void set_pitch_and_family(int value);
    virtual FontType font_type() const;
    virtual void set_font_type(FontType value);
    virtual float size() const;
    virtual void set_size(float value);
    virtual FontFlags flags() const;
    virtual void set_flags(FontFlags flags);

private:
    ZqFontHandleImp* m_imp;
};

// Exported no-op.
void AssertFalse();
