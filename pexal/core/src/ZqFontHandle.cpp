#include "pexal/ZqFontHandle.h"

#include <cwchar>
#include <string>

class ZqFontDescriptorImp {
public:
    virtual ~ZqFontDescriptorImp() = default;

    std::wstring name;
    float size = 0.0f;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    int charset = 0;
    int pitch_and_family = 0;
    FontType font_type = FontType_Unspecified;
    FontFlags flags = 0;
};

// ---------------------------------------------------------------------------
// ZqFontDescriptor

ZqFontDescriptor::ZqFontDescriptor() : m_imp(new ZqFontDescriptorImp) {}

ZqFontDescriptor::ZqFontDescriptor(ZqFontDescriptor const& other)
    : m_imp(new ZqFontDescriptorImp(*other.m_imp)) {}

ZqFontDescriptor::ZqFontDescriptor(ZqFontDescriptor&& other) noexcept : m_imp(other.m_imp) {
    other.m_imp = nullptr;
}

ZqFontDescriptor& ZqFontDescriptor::operator=(ZqFontDescriptor const& other) {
    // Copy first: self-assignment and a failing copy both leave this intact.
    ZqFontDescriptorImp* copy = new ZqFontDescriptorImp(*other.m_imp);
    delete m_imp;
    m_imp = copy;
    return *this;
}

ZqFontDescriptor::~ZqFontDescriptor() { delete m_imp; }

void ZqFontDescriptor::set_name(wchar_t const* name) {
    m_imp->name.assign(name);
    m_imp->flags |= FontFlag_Name;
}
void ZqFontDescriptor::set_bold(bool value) {
    m_imp->bold = value;
    m_imp->flags |= FontFlag_Bold;
}
void ZqFontDescriptor::set_italic(bool value) {
    m_imp->italic = value;
    m_imp->flags |= FontFlag_Italic;
}
void ZqFontDescriptor::set_underlined(bool value) {
    m_imp->underlined = value;
    m_imp->flags |= FontFlag_Underlined;
}
void ZqFontDescriptor::set_charset(int value) {
    m_imp->charset = value;
    m_imp->flags |= FontFlag_Charset;
}
void ZqFontDescriptor::set_pitch_and_family(int value) {
    m_imp->pitch_and_family = value;
    m_imp->flags |= FontFlag_Pitch_And_Family;
}
void ZqFontDescriptor::set_font_type(FontType value) {
    m_imp->font_type = value;
    m_imp->flags |= FontFlag_Font_Type;
}
void ZqFontDescriptor::set_size(float value) {
    m_imp->size = value;
    m_imp->flags |= FontFlag_Size;
}
void ZqFontDescriptor::set_flags(FontFlags flags) { m_imp->flags = flags; }
void ZqFontDescriptor::add_font_flag(FontFlags flags) { m_imp->flags |= flags; }

wchar_t const* ZqFontDescriptor::name() const { return m_imp->name.c_str(); }
bool ZqFontDescriptor::bold() const { return m_imp->bold; }
bool ZqFontDescriptor::italic() const { return m_imp->italic; }
bool ZqFontDescriptor::underlined() const { return m_imp->underlined; }
int ZqFontDescriptor::charset() const { return m_imp->charset; }
int ZqFontDescriptor::pitch_and_family() const { return m_imp->pitch_and_family; }
FontType ZqFontDescriptor::font_type() const { return m_imp->font_type; }
float ZqFontDescriptor::size() const { return m_imp->size; }
FontFlags ZqFontDescriptor::flags() const { return m_imp->flags; }

bool ZqFontDescriptor::operator==(ZqFontDescriptor const& other) const {
    ZqFontDescriptorImp const& a = *m_imp;
    ZqFontDescriptorImp const& b = *other.m_imp;
    FontFlags const m = a.flags & b.flags;
    if ((m & FontFlag_Bold) && a.bold != b.bold) return false;
    if ((m & FontFlag_Italic) && a.italic != b.italic) return false;
    if ((m & FontFlag_Underlined) && a.underlined != b.underlined) return false;
    if ((m & FontFlag_Charset) && a.charset != b.charset) return false;
    if ((m & FontFlag_Pitch_And_Family) && a.pitch_and_family != b.pitch_and_family) return false;
    if ((m & FontFlag_Font_Type) && a.font_type != b.font_type) return false;
    if ((m & FontFlag_Size) && !(a.size == b.size)) return false;  // NaN equals nothing
    if ((m & FontFlag_Name) && a.name != b.name) return false;
    return true;
}

// ---------------------------------------------------------------------------
// ZqFontHandleImp: the handle's data, with the handle's operations in the same order.

class ZqFontHandleImp {
public:
    virtual ~ZqFontHandleImp() = default;

    virtual void set_loaded(bool value) { loaded_ = value; }
    virtual bool loaded() const { return loaded_; }
    virtual void set_em_square_size(float value) { em_square_size_ = value; }
    virtual float em_square_size() const { return em_square_size_; }
    virtual void set_scaleable(bool value) { scaleable_ = value; }
    virtual bool scaleable() const { return scaleable_; }
    virtual void set_slantable(bool value) { slantable_ = value; }
    virtual bool slantable() const { return slantable_; }
    virtual void set_boldable(bool value) { boldable_ = value; }
    virtual bool boldable() const { return boldable_; }
    virtual void set_proportional(bool value) { proportional_ = value; }
    virtual bool proportional() const { return proportional_; }
    virtual void set_rotate_mode(int value) { rotate_mode_ = value; }
    virtual int rotate_mode() const { return rotate_mode_; }
    virtual wchar_t const* full_name() const { return full_name_.c_str(); }
    virtual void set_full_name(wchar_t const* name) { full_name_.assign(name); }
    virtual wchar_t const* name() const { return descriptor_.name(); }
    virtual void set_name(wchar_t const* name) { descriptor_.set_name(name); }
    virtual ZqFontDescriptor font_descriptor() const { return descriptor_; }
    virtual bool bold() const { return descriptor_.bold(); }
    virtual void set_bold(bool value) { descriptor_.set_bold(value); }
    virtual bool italic() const { return descriptor_.italic(); }
    virtual void set_italic(bool value) { descriptor_.set_italic(value); }
    virtual bool underlined() const { return descriptor_.underlined(); }
    virtual void set_underlined(bool value) { descriptor_.set_underlined(value); }
    virtual int charset() const { return descriptor_.charset(); }
    virtual void set_charset(int value) { descriptor_.set_charset(value); }
    virtual int pitch_and_family() const { return descriptor_.pitch_and_family(); }
    virtual void set_pitch_and_family(int value) { descriptor_.set_pitch_and_family(value); }
    virtual FontType font_type() const { return descriptor_.font_type(); }
    virtual void set_font_type(FontType value) { descriptor_.set_font_type(value); }
    virtual float size() const { return descriptor_.size(); }
    virtual void set_size(float value) { descriptor_.set_size(value); }
    virtual FontFlags flags() const { return descriptor_.flags(); }
    virtual void set_flags(FontFlags flags) { descriptor_.set_flags(flags); }

private:
    bool loaded_ = false;
    float em_square_size_ = 0.0f;
    bool scaleable_ = false;
    bool slantable_ = false;
    bool boldable_ = false;
    bool proportional_ = false;
    int rotate_mode_ = 0;
    std::wstring full_name_;
    ZqFontDescriptor descriptor_;
};

// ---------------------------------------------------------------------------
// ZqFontHandle

ZqFontHandle::ZqFontHandle() : m_imp(new ZqFontHandleImp) {}

ZqFontHandle::ZqFontHandle(ZqFontHandle const& other) : m_imp(new ZqFontHandleImp(*other.m_imp)) {}

ZqFontHandle::ZqFontHandle(ZqFontHandle&& other) noexcept : m_imp(other.m_imp) {
    other.m_imp = nullptr;
}

ZqFontHandle& ZqFontHandle::operator=(ZqFontHandle const& other) {
    ZqFontHandleImp* copy = new ZqFontHandleImp(*other.m_imp);
    delete m_imp;
    m_imp = copy;
    return *this;
}

ZqFontHandle::~ZqFontHandle() { delete m_imp; }

void ZqFontHandle::set_loaded(bool value) { m_imp->set_loaded(value); }
bool ZqFontHandle::loaded() const { return m_imp->loaded(); }
void ZqFontHandle::set_em_square_size(float value) { m_imp->set_em_square_size(value); }
float ZqFontHandle::em_square_size() const { return m_imp->em_square_size(); }
void ZqFontHandle::set_scaleable(bool value) { m_imp->set_scaleable(value); }
bool ZqFontHandle::scaleable() const { return m_imp->scaleable(); }
void ZqFontHandle::set_slantable(bool value) { m_imp->set_slantable(value); }
bool ZqFontHandle::slantable() const { return m_imp->slantable(); }
void ZqFontHandle::set_boldable(bool value) { m_imp->set_boldable(value); }
bool ZqFontHandle::boldable() const { return m_imp->boldable(); }
void ZqFontHandle::set_proportional(bool value) { m_imp->set_proportional(value); }
bool ZqFontHandle::proportional() const { return m_imp->proportional(); }
void ZqFontHandle::set_rotate_mode(int value) { m_imp->set_rotate_mode(value); }
int ZqFontHandle::rotate_mode() const { return m_imp->rotate_mode(); }
wchar_t const* ZqFontHandle::full_name() const { return m_imp->full_name(); }
void ZqFontHandle::set_full_name(wchar_t const* name) { m_imp->set_full_name(name); }
wchar_t const* ZqFontHandle::name() const { return m_imp->name(); }
void ZqFontHandle::set_name(wchar_t const* name) { m_imp->set_name(name); }
ZqFontDescriptor ZqFontHandle::font_descriptor() const { return m_imp->font_descriptor(); }
bool ZqFontHandle::bold() const { return m_imp->bold(); }
void ZqFontHandle::set_bold(bool value) { m_imp->set_bold(value); }
bool ZqFontHandle::italic() const { return m_imp->italic(); }
void ZqFontHandle::set_italic(bool value) { m_imp->set_italic(value); }
bool ZqFontHandle::underlined() const { return m_imp->underlined(); }
void ZqFontHandle::set_underlined(bool value) { m_imp->set_underlined(value); }
int ZqFontHandle::charset() const { return m_imp->charset(); }
void ZqFontHandle::set_charset(int value) { m_imp->set_charset(value); }
int ZqFontHandle::pitch_and_family() const { return m_imp->pitch_and_family(); }
void ZqFontHandle::set_pitch_and_family(int value) { m_imp->set_pitch_and_family(value); }
FontType ZqFontHandle::font_type() const { return m_imp->font_type(); }
void ZqFontHandle::set_font_type(FontType value) { m_imp->set_font_type(value); }
float ZqFontHandle::size() const { return m_imp->size(); }
void ZqFontHandle::set_size(float value) { m_imp->set_size(value); }
FontFlags ZqFontHandle::flags() const { return m_imp->flags(); }
void ZqFontHandle::set_flags(FontFlags flags) { m_imp->set_flags(flags); }

void AssertFalse() {}
