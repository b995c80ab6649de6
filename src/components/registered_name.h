#pragma once

#include "foundation/registry.h"
#include "foundation/stream.h"
#include "foundation/string.h"

// The registries of arrangements and data managers: lower-cased names bound to bare creators.
QVCRegistry& ArrangementRegistry();
QVCRegistry& DataManagerRegistry();

// A name handle of one of those registries: made from a name (id -1 when it is not registered).
template <QVCRegistry& (*RegistryOf)()>
class QVCRegisteredName : public QVCCreatorName<RegistryOf> {
public:
    QVCRegisteredName() = default;
    explicit QVCRegisteredName(const QVCString& name) { SetName(name); }

    void SetName(const QVCString& name) {
        m_Name = name;
        m_Name.MakeLower();
        this->m_Id = RegistryOf().FindId(m_Name);
    }
    // The name as it was asked for, lower-cased.
    const QVCString& GetAskedName() const { return m_Name; }

    // Sorts the registry and marks it loaded, once.
    static void EnsureRegistrySorted() {
        QVCRegistry& registry = RegistryOf();
        if (registry.IsLoaded()) return;
        registry.Sort();
        registry.MarkLoaded();
    }

private:
    QVCString m_Name;
};

// Reads a string and makes the handle that name.
template <QVCRegistry& (*R)()>
QVCStream& ReadName(QVCStream& stream, QVCRegisteredName<R>& handle) {
    QVCString name;
    ReadString(stream, name);
    handle.SetName(name);
    NoteNameField(R(), handle.m_Id);
    return stream;
}

// Registers a name with its creator when constructed (statically).
template <QVCRegistry& (*RegistryOf)()>
class QVCCreatorRegistration {
public:
    QVCCreatorRegistration(const char* name, QVCAnyFunction creator) {
        QVCString lower(name);
        lower.MakeLower();
        RegistryOf().Register(lower, reinterpret_cast<void*>(creator), nullptr);
    }
};
