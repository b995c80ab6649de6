#pragma once

#include "engine/display_object.h"

// A display object of another owner's (its panel's) that a title object works with: held through a counted
// display reference, so that it reads null once the object goes.
template <class T>
class DisplayLink {
public:
    DisplayLink() = default;
    DisplayLink(T* object) : m_Ref(object) {}
    DisplayLink& operator=(T* object) {
        m_Ref = object;
        return *this;
    }
    T* Get() const { return static_cast<T*>(m_Ref.Get()); }
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }

private:
    QVCDisplayRef m_Ref;
};
