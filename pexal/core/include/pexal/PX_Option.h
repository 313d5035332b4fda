#pragma once
// Typed option values (shared, copy on write), option definitions and options:
// the named settings of renderers, devices, selectors and font engines.

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Object.h"
#include "pexal/PX_Palette.h"
#include "pexal/PX_String.h"

#include <cstddef>
#include <cstdint>

class PX_Option_Table;

struct PX_Option_Enum {
    enum Type : int32_t {
        Empty = 0,
        Boolean = 1,
        Integer = 2,
        Float = 3,
        String = 4,
        Palette = 5,
        Contour_Set = 6,
        Pointer = 7,
        Aggregate = 8,
        Double = 9,
        Long_Long = 10,
    };
    enum Scope : int32_t {
        Local = 0,   // table inheritance passes the option over
        Global = 1,  // table inheritance hands the option on
    };
};

// Handle to an option table: the element of an aggregate option. The default
// constructor makes a new empty table.
class PX_Aggregate_Option {
public:
    PX_Aggregate_Option();
    explicit PX_Aggregate_Option(PX_Option_Table* table);
    PX_Aggregate_Option(PX_Aggregate_Option const& other);
    PX_Aggregate_Option& operator=(PX_Aggregate_Option const& other);
    ~PX_Aggregate_Option();

    PX_Option_Table* table() const { return m_table.get(); }
    PX_Option_Table* operator->() const { return m_table.get(); }

private:
    PX_Pointer<PX_Option_Table> m_table;
};

// Value body: a type, a count and the element array of that type.
class PX_Option_Value_Data : public PX_Counted {
public:
    PX_Option_Value_Data();
    PX_Option_Value_Data(PX_Option_Enum::Type type, int count);
    PX_Option_Value_Data(PX_Option_Value_Data const& other);
    PX_Option_Value_Data& operator=(PX_Option_Value_Data const&) = delete;
    ~PX_Option_Value_Data() override;
    PX_Option_Value_Data* copy() const override;

    // Makes the element array for the type and count; copies count elements from
    // source (an element array of the same kind) when it is given.
    void new_value(void const* source);
    // Releases the elements and the array.
    void delete_value();

    PX_Option_Enum::Type type;
    int32_t count;
    void* elements;
};

class PX_Option_Value {
public:
    PX_Option_Value();
    PX_Option_Value(PX_Option_Enum::Type type, int count);  // a negative count is taken as 0
    PX_Option_Value(bool v);
    PX_Option_Value(int a);
    PX_Option_Value(int a, int b);
    PX_Option_Value(int a, int b, int c);
    PX_Option_Value(int a, int b, int c, int d);
    PX_Option_Value(int a, int b, int c, int d, int e, int f);
    PX_Option_Value(float a);
    PX_Option_Value(float a, float b);
    PX_Option_Value(float a, float b, float c);
    PX_Option_Value(float a, float b, float c, float d);
    PX_Option_Value(float a, float b, float c, float d, float e, float f);
    PX_Option_Value(PX_String const& s);
    PX_Option_Value(wchar_t const* s);  // a string value (not a boolean)
    PX_Option_Value(PX_Palette const& p);
    PX_Option_Value(PX_Contour_Set const& c);
    PX_Option_Value(void const* a);
    PX_Option_Value(std::nullptr_t);  // a null pointer value
    PX_Option_Value(void const* a, void const* b);
    PX_Option_Value(void const* a, void const* b, void const* c);
    PX_Option_Value(void const* a, void const* b, void const* c, void const* d);
    PX_Option_Value(PX_Aggregate_Option const& a);
    PX_Option_Value(double a);
    PX_Option_Value(double a, double b);
    PX_Option_Value(long long a);

    PX_Option_Enum::Type type() const { return m_data->type; }
    int count() const { return m_data->count; }
    PX_Option_Value_Data const* data() const { return m_data.get(); }

    // Typed element arrays: null when the value holds another type or no elements.
    bool const* booleans() const { return typed<bool>(PX_Option_Enum::Boolean); }
    int32_t const* integers() const { return typed<int32_t>(PX_Option_Enum::Integer); }
    float const* floats() const { return typed<float>(PX_Option_Enum::Float); }
    PX_String const* strings() const { return typed<PX_String>(PX_Option_Enum::String); }
    PX_Palette const* palettes() const { return typed<PX_Palette>(PX_Option_Enum::Palette); }
    PX_Contour_Set const* contour_sets() const { return typed<PX_Contour_Set>(PX_Option_Enum::Contour_Set); }
    void const* const* pointers() const { return typed<void const*>(PX_Option_Enum::Pointer); }
    PX_Aggregate_Option const* aggregates() const { return typed<PX_Aggregate_Option>(PX_Option_Enum::Aggregate); }
    double const* doubles() const { return typed<double>(PX_Option_Enum::Double); }
    long long const* long_longs() const { return typed<long long>(PX_Option_Enum::Long_Long); }

    // Element i of an aggregate value. Neither form copies a shared body, so the
    // table reached is the one every sharer sees. A value of another type or an
    // index out of range gives an empty sentinel aggregate.
    PX_Aggregate_Option const& as_aggregate(int i) const;
    PX_Aggregate_Option& as_aggregate(int i);
    // Write access, then element i shares a's table. Refused (false) for a value
    // of another type or an index out of range.
    bool set_as_aggregate(int i, PX_Aggregate_Option const& a);

    // Write access to the body (a shared body is replaced by its copy).
    PX_Option_Value_Data* writeable(bool in_place = false) { return m_data.writeable(in_place); }

private:
    template <class T>
    T const* typed(PX_Option_Enum::Type t) const
    {
        PX_Option_Value_Data const* d = m_data.get();
        return (d->type == t && d->count > 0) ? static_cast<T const*>(d->elements) : nullptr;
    }
    template <class T>
    void write(PX_Option_Enum::Type t, int i, T const& v);

    PX_Pointer<PX_Option_Value_Data> m_data;
};

class PX_Option_Definition_Data : public PX_Counted {
public:
    PX_Option_Definition_Data(PX_String const& name, PX_Option_Enum::Type type, int count, PX_Option_Enum::Scope scope);
    PX_Option_Definition_Data(PX_Option_Definition_Data const& other);
    PX_Option_Definition_Data* copy() const override;

    PX_String name;
    PX_Option_Enum::Type type;
    int32_t count;
    PX_Option_Enum::Scope scope;
};

class PX_Option_Definition {
public:
    PX_Option_Definition(PX_String const& name, PX_Option_Enum::Type type, int count, PX_Option_Enum::Scope scope);

    PX_String const& name() const { return m_data->name; }
    PX_Option_Enum::Type type() const { return m_data->type; }
    int count() const { return m_data->count; }
    PX_Option_Enum::Scope scope() const { return m_data->scope; }
    PX_Option_Definition_Data const* data() const { return m_data.get(); }

private:
    PX_Pointer<PX_Option_Definition_Data> m_data;
};

// A definition, a value and a flag telling whether the value was set explicitly.
class PX_Option {
public:
    explicit PX_Option(PX_Option_Definition const& definition);
    PX_Option(PX_Option_Definition const& definition, PX_Option_Value const& value);
    // A new definition typed after the value made from the arguments; that value is
    // the option's default (not set).
    template <class... A>
    PX_Option(PX_String const& name, PX_Option_Enum::Scope scope, A const&... args)
        : m_definition(make_definition(name, scope, PX_Option_Value(args...))), m_value(), m_set(false)
    {
        m_value = PX_Option_Value(args...);
    }

    PX_String const& name() const { return m_definition.name(); }
    PX_Option_Enum::Type type() const { return m_definition.type(); }
    bool is_local() const { return m_definition.scope() == PX_Option_Enum::Local; }
    bool is_global() const { return m_definition.scope() == PX_Option_Enum::Global; }
    bool is_set() const { return m_set; }

    PX_Option_Definition const& definition() const { return m_definition; }
    PX_Option_Value const& value() const { return m_value; }
    PX_Option_Value& value() { return m_value; }

    // Whether a value fits this option: the empty value, or the definition's type and count.
    bool accepts(PX_Option_Value const& value) const;
    // Shares the value; the option becomes set unless the value is empty. A value
    // of another type or count than the definition's is refused (false, no change).
    bool set(PX_Option_Value const& value);
    // Shares the value as a default when the option is not set (refusing a value
    // that does not fit); stays not set.
    bool inherit(PX_Option_Value const& value);
    // Clears the set flag; the value stays.
    void unset() { m_set = false; }

private:
    static PX_Option_Definition make_definition(PX_String const& name, PX_Option_Enum::Scope scope,
                                                PX_Option_Value const& value)
    {
        return PX_Option_Definition(name, value.type(), value.count(), scope);
    }

    PX_Option_Definition m_definition;
    PX_Option_Value m_value;
    bool m_set;
};
