#include "pexal/PX_Variant.h"

#include "win32emu/win32emu.h"

#include <cwchar>
#include <memory>

namespace {

wchar_t* duplicate_text(wchar_t const* text)
{
    size_t const n = std::wcslen(text) + 1;
    wchar_t* const copy = new wchar_t[n];
    std::wmemcpy(copy, text, n);
    return copy;
}

}  // namespace

PX_Variant_Data::PX_Variant_Data() : kind(PX_VARIANT_EMPTY), payload{}, cached_data(nullptr) {}

PX_Variant_Data::PX_Variant_Data(PX_Variant_Data const& other)
    : PX_Counted(other), kind(PX_VARIANT_EMPTY), payload{}, cached_data(nullptr)
{
    switch (other.kind) {
    case PX_VARIANT_TEXT:
        set_value(other.payload.text);
        break;
    case PX_VARIANT_COLOR:
        set_value(other.payload.color);
        break;
    case PX_VARIANT_ELEMENTS: {
        // Rebuilt element by element; the element variants are shared.
        try {
            kind = PX_VARIANT_ELEMENTS;
            payload.elements = new Element_List{{nullptr, nullptr, PX_String(), nullptr}, 0};
            Element* const s = &payload.elements->sentinel;
            s->previous = s->next = s;
            for (Element* e = other.payload.elements->sentinel.next; e != &other.payload.elements->sentinel;
                 e = e->next)
                set_elem(e->name.text(), *e->cell);
        } catch (...) {
            reset();
            throw;
        }
        break;
    }
    default:
        kind = other.kind;
        payload = other.payload;
        break;
    }
}

PX_Variant_Data::~PX_Variant_Data()
{
    reset();
    invalidate_cached_data();
}

PX_Variant_Data* PX_Variant_Data::copy() const { return new PX_Variant_Data(*this); }

void PX_Variant_Data::invalidate_cached_data()
{
    delete cached_data;
    cached_data = nullptr;
}

void PX_Variant_Data::reset()
{
    switch (kind) {
    case PX_VARIANT_COLOR:
        delete payload.color;
        break;
    case PX_VARIANT_TEXT:
        delete[] payload.text;
        break;
    case PX_VARIANT_ELEMENTS:
        if (Element_List* const list = payload.elements) {
            Element* e = list->sentinel.next;
            while (e != &list->sentinel) {
                Element* const next = e->next;
                delete e->cell;
                delete e;
                e = next;
            }
            delete list;
        }
        break;
    default:
        break;
    }
    kind = PX_VARIANT_EMPTY;
    payload.word = 0;
}

void PX_Variant_Data::set_value(wchar_t const* text)
{
    reset();
    if (text == nullptr)
        return;
    payload.text = duplicate_text(text);
    kind = PX_VARIANT_TEXT;
}

void PX_Variant_Data::set_value(PX_RGB const* color)
{
    reset();
    if (color == nullptr)
        return;
    payload.color = new PX_RGB(*color);
    kind = PX_VARIANT_COLOR;
}

void PX_Variant_Data::set_value(int32_t value)
{
    reset();
    payload.integer = value;
    kind = PX_VARIANT_INTEGER;
}

void PX_Variant_Data::set_value(float value)
{
    reset();
    payload.real = value;
    kind = PX_VARIANT_FLOAT;
}

void PX_Variant_Data::set_boolean(bool value)
{
    reset();
    payload.boolean = value ? 1 : 0;
    kind = PX_VARIANT_BOOLEAN;
}

PX_Variant_Data::Element* PX_Variant_Data::find(wchar_t const* name) const
{
    if (kind != PX_VARIANT_ELEMENTS || payload.elements == nullptr)
        return nullptr;
    Element* const s = &payload.elements->sentinel;
    for (Element* e = s->next; e != s; e = e->next)
        if (ms_wcsicmp(e->name.text(), name) == 0)
            return e;
    return nullptr;
}

void PX_Variant_Data::set_elem(wchar_t const* name, PX_Variant const& value)
{
    if (kind != PX_VARIANT_ELEMENTS) {
        reset();
        payload.elements = new Element_List{{nullptr, nullptr, PX_String(), nullptr}, 0};
        Element* const s = &payload.elements->sentinel;
        s->previous = s->next = s;
        kind = PX_VARIANT_ELEMENTS;
    }
    Element_List* const list = payload.elements;
    // Build the new element first so that a failed allocation leaves the list intact.
    std::unique_ptr<PX_Variant> cell(new PX_Variant(value));
    std::unique_ptr<Element> fresh(new Element{nullptr, nullptr, PX_String(name), nullptr});

    for (Element* e; (e = find(name)) != nullptr;) {
        e->previous->next = e->next;
        e->next->previous = e->previous;
        --list->count;
        delete e->cell;
        delete e;
    }

    Element* const added = fresh.release();
    added->cell = cell.release();
    Element* const s = &list->sentinel;
    added->previous = s->previous;
    added->next = s;
    s->previous->next = added;
    s->previous = added;
    ++list->count;
}

bool PX_Variant_Data::get_elem(wchar_t const* name, PX_Variant*& value) const
{
    Element* const e = find(name);
    if (e == nullptr)
        return false;
    value = e->cell;
    return true;
}

int PX_Variant_Data::get_elem_count() const
{
    return (kind == PX_VARIANT_ELEMENTS && payload.elements != nullptr) ? payload.elements->count : 0;
}

bool PX_Variant_Data::get_elem_at(int index, wchar_t const*& name, PX_Variant*& value) const
{
    if (index < 0 || index >= get_elem_count())
        return false;
    Element* e = payload.elements->sentinel.next;
    for (int i = 0; i < index; ++i)
        e = e->next;
    name = e->name.text();
    value = e->cell;
    return true;
}

PX_Variant::PX_Variant() : m_data(new PX_Variant_Data) {}

bool PX_Variant::as_boolean() const
{
    if (!m_data)
        return false;
    switch (m_data->kind) {
    case PX_VARIANT_BOOLEAN:
        return m_data->payload.boolean != 0;
    case PX_VARIANT_INTEGER:
        return m_data->payload.integer != 0;
    default:
        return false;
    }
}

int32_t PX_Variant::as_int() const
{
    return (m_data && m_data->kind == PX_VARIANT_INTEGER) ? m_data->payload.integer : 0;
}

float PX_Variant::as_float() const
{
    return (m_data && m_data->kind == PX_VARIANT_FLOAT) ? m_data->payload.real : 0.0f;
}

PX_RGB const* PX_Variant::as_rgb() const
{
    return (m_data && m_data->kind == PX_VARIANT_COLOR) ? m_data->payload.color : nullptr;
}

wchar_t const* PX_Variant::as_char() const
{
    return (m_data && m_data->kind == PX_VARIANT_TEXT) ? m_data->payload.text : nullptr;
}

void PX_Variant::set_elem(wchar_t const* name, PX_Variant const& value, bool in_place)
{
    // Keep the value's body alive while a shared body of this handle is replaced.
    PX_Variant const held(value);
    if (PX_Variant_Data* const body = m_data.writeable(in_place))
        body->set_elem(name, held);
}

bool PX_Variant::get_elem(wchar_t const* name, PX_Variant*& value) const
{
    return m_data && m_data->get_elem(name, value);
}

bool PX_Variant::get_elem_at(int index, wchar_t const*& name, PX_Variant*& value) const
{
    return m_data && m_data->get_elem_at(index, name, value);
}
