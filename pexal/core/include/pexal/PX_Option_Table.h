#pragma once
// Ordered set of options of one renderer, device, selector or font engine, with
// lookup by name or by a path through aggregate options ('/' or '\' separated),
// and the set / inherit / unset rules by which renderer stacks combine tables.

#include "pexal/PX_Object.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_String.h"

class PX_Option_Table : public PX_Counted {
public:
    PX_Option_Table();
    // Appends every option of other, sharing its definition and value and copying
    // its set flag (walks other with other's cursor).
    PX_Option_Table(PX_Option_Table const& other);
    PX_Option_Table& operator=(PX_Option_Table const&) = delete;
    ~PX_Option_Table() override;
    PX_Option_Table* copy() const override;

    // Appends a copy of option (shared definition and value, same set flag) and
    // returns the table's own option; valid for the table's life.
    PX_Option* add(PX_Option const& option);

    // Iteration through the table's one cursor (also moved by find, set, inherit, unset).
    PX_Option* first() const;
    PX_Option* next() const;

    // The option named by key, or by a path of names through aggregate options;
    // null when there is none.
    PX_Option* find(PX_String const& key) const;

    // Clears the set flag of every option.
    void unset();
    // Takes over the set options of other (values of another type or count than
    // this table's option of that name are refused).
    void set(PX_Option_Table const& other);
    // Takes the global options of other as defaults.
    void inherit(PX_Option_Table const& other);

    int count() const { return m_options.count(); }

private:
    PX_Option* find_component(wchar_t const* name) const;

    PX_PtrList<PX_Option> m_options;
};
