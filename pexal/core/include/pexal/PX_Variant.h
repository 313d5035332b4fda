#pragma once
// Named value tree that parameterises the generic procedural texture: an empty
// value, a boolean, an integer, a float, a colour, a text, or an ordered list of
// named elements that are themselves variants.

#include "pexal/PX_Object.h"
#include "pexal/PX_String.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Variant;

// Kind codes of a variant's value.
enum PX_Variant_Kind : int32_t {
    PX_VARIANT_EMPTY = 0,
    PX_VARIANT_BOOLEAN = 1,
    PX_VARIANT_INTEGER = 2,
    PX_VARIANT_FLOAT = 3,
    PX_VARIANT_COLOR = 4,
    PX_VARIANT_TEXT = 5,
    PX_VARIANT_ELEMENTS = 6,
};

class PX_Variant_Data : public PX_Counted {
public:
    // One named element of a list; owns its name and the cell holding a
    // reference to the element's variant body.
    struct Element {
        Element* previous;
        Element* next;
        PX_String name;
        PX_Variant* cell;
    };

    // Circular list with a sentinel node, in insertion order.
    struct Element_List {
        Element sentinel;
        int32_t count;
    };

    union Payload {
        uint64_t word;
        uint8_t boolean;
        int32_t integer;
        float real;
        PX_RGB* color;
        wchar_t* text;
        Element_List* elements;
    };

    PX_Variant_Data();
    PX_Variant_Data(PX_Variant_Data const& other);
    PX_Variant_Data& operator=(PX_Variant_Data const&) = delete;
    ~PX_Variant_Data() override;
    PX_Variant_Data* copy() const override;

    // Frees the owned payload and returns to the empty kind.
    void reset();

    // Text and colour values (owned copies); a null argument leaves the variant empty.
    void set_value(wchar_t const* text);
    void set_value(PX_RGB const* color);
    void set_value(int32_t value);
    void set_value(float value);
    void set_boolean(bool value);

    // Makes the variant an element list (dropping any other value), removes every
    // element whose name matches case-blind, then appends name -> value.
    void set_elem(wchar_t const* name, PX_Variant const& value);
    // First element whose name matches case-blind.
    bool get_elem(wchar_t const* name, PX_Variant*& value) const;
    int get_elem_count() const;
    // Element at a position in insertion order.
    bool get_elem_at(int index, wchar_t const*& name, PX_Variant*& value) const;

    // Plain form: the caller invalidates a record already held.
    void set_cached_data(PX_Cached_Data const* record) { cached_data = record; }
    void invalidate_cached_data();

    int32_t kind;
    Payload payload;
    PX_Cached_Data const* cached_data;

private:
    Element* find(wchar_t const* name) const;
};

// Handle over a variant body; the default constructor makes a new empty body.
class PX_Variant {
public:
    PX_Variant();
    PX_Variant(PX_Variant const& other) = default;
    PX_Variant& operator=(PX_Variant const& other) = default;
    explicit PX_Variant(PX_Variant_Data* body) : m_data(body) {}

    bool as_boolean() const;
    int32_t as_int() const;
    float as_float() const;
    PX_RGB const* as_rgb() const;
    wchar_t const* as_char() const;
    int32_t kind() const { return m_data ? m_data->kind : PX_VARIANT_EMPTY; }

    // Writeable access (in place: the body keeps its identity), then the body's set_elem.
    void set_elem(wchar_t const* name, PX_Variant const& value, bool in_place);
    bool get_elem(wchar_t const* name, PX_Variant*& value) const;
    bool get_elem_at(int index, wchar_t const*& name, PX_Variant*& value) const;
    int get_elem_count() const { return m_data ? m_data->get_elem_count() : 0; }

    PX_Variant_Data* data() const { return m_data.get(); }
    PX_Variant_Data* writeable(bool in_place = false) { return m_data.writeable(in_place); }

private:
    PX_Pointer<PX_Variant_Data> m_data;
};
