#pragma once
// A dialog's controls bound to the fields of a model, one row per control:
// how the control shows its field and how the field is read back. Filling
// the dialog and storing its answers are then one loop each, in the order of
// the rows, and a control cannot be filled but forgotten on the way back.
//
// A field is named by a member pointer (&TModel::Zoom) or by a function from
// the model to the field's address, written for const and non-const models
// alike: [](auto& m) { return &m.Arrow.HeadLen; }.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QSpinBox>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace qlx {

template <class M> class TBindings {
public:
    using TLoad = std::function<void(const M&)>;
    using TStore = std::function<void(M&)>;
    using TWhen = std::function<bool(const M&)>;

    // A row of its own: what the model shows in the control, and what the
    // control gives the model; an empty one of the two (nullptr) leaves the
    // row to show only, or to store only.
    TBindings& Row(TLoad load, TStore store)
    {
        m_rows.push_back({std::move(load), std::move(store), m_when});
        return *this;
    }

    // A spin box and a number.
    template <class F> TBindings& Spin(QSpinBox* box, F field)
    {
        return Row([box, field](const M& m) { box->setValue(int(Field(field, m))); },
                   [box, field](M& m) { Assign(Field(field, m), box->value()); });
    }

    // A check box (or any checkable button) and a flag; inverted, the box
    // is checked while the flag is off.
    template <class F> TBindings& Check(QAbstractButton* box, F field, bool inverted = false)
    {
        return Row([box, field, inverted](const M& m) { box->setChecked(bool(Field(field, m)) != inverted); },
                   [box, field, inverted](M& m) { Assign(Field(field, m), box->isChecked() != inverted); });
    }

    // A group of radio buttons whose ids are the values of a number or an
    // enumeration; no button checked reads as 0.
    template <class F> TBindings& Radio(QButtonGroup* group, F field)
    {
        return Row(
            [group, field](const M& m) {
                if (QAbstractButton* b = group->button(int(Field(field, m))))
                    b->setChecked(true);
            },
            [group, field](M& m) { Assign(Field(field, m), std::max(0, group->checkedId())); });
    }

    // A combo box of names and a text: the entry of that name (in any letter
    // case) is shown, the first when none has it; the entry shown is stored.
    template <class F> TBindings& Choice(QComboBox* box, F field)
    {
        return Row(
            [box, field](const M& m) {
                box->setCurrentIndex(std::max(0, box->findText(Field(field, m), Qt::MatchFixedString)));
            },
            [box, field](M& m) { Field(field, m) = box->currentText(); });
    }

    // The rows that `rows` adds take part only while `when` holds for the
    // model, asked at every load and store (so a row before them that
    // stores the condition's field counts).
    TBindings& Only(TWhen when, const std::function<void(TBindings&)>& rows)
    {
        const TWhen outer = m_when;
        m_when = outer ? TWhen([outer, when](const M& m) { return outer(m) && when(m); }) : std::move(when);
        rows(*this);
        m_when = outer;
        return *this;
    }

    void Load(const M& m) const
    {
        for (const TRow& r : m_rows)
            if (r.load && (!r.when || r.when(m)))
                r.load(m);
    }

    void Store(M& m) const
    {
        for (const TRow& r : m_rows)
            if (r.store && (!r.when || r.when(m)))
                r.store(m);
    }

private:
    struct TRow {
        TLoad load;
        TStore store;
        TWhen when;
    };

    // The field itself, of a const model for loading, of a model for storing.
    template <class F, class Model> static decltype(auto) Field(const F& field, Model& m)
    {
        if constexpr (std::is_member_object_pointer_v<F>)
            return (m.*field);
        else
            return *field(m);
    }

    template <class T, class V> static void Assign(T& to, V value) { to = static_cast<std::remove_cvref_t<T>>(value); }

    std::vector<TRow> m_rows;
    TWhen m_when;
};

} // namespace qlx
