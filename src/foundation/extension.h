#pragma once

#include "foundation/list.h"
#include "foundation/root_object.h"
#include "foundation/types.h"

class QVCStream;

// Data the title attaches to one base object (its script scope).
class QVCObjectExtension : public QVCRootObject {
public:
    // Reads the extension's record; answers 0 when nothing was read.
    virtual i16 Load(QVCStream* stream);
    virtual void Assign(const QVCObjectExtension& other);

    QVCRootObject* m_Owner = nullptr;
};

// Data the title attaches to the product (its script context): a list that never owns its items.
class QVCProductExtension : public QVCList {
public:
    QVCProductExtension() { SetOwnsItems(0); }
    ~QVCProductExtension() override;
    // Reads the extension's record, leaving the stream at its end.
    virtual i16 ReadRecord(QVCStream* stream) = 0;
};

// Key-to-factory lists: object extensions and product extensions.
class QVCExtensionRegistry {
public:
    using Factory = QVCRootObject* (*)();
    struct Node {
        i32 m_Key;
        Factory m_Factory;
        i32 m_Users;
        Node* m_Next;
        Node* m_Prev;
    };

    QVCExtensionRegistry() = default;
    QVCExtensionRegistry(const QVCExtensionRegistry&) = delete;
    QVCExtensionRegistry& operator=(const QVCExtensionRegistry&) = delete;
    ~QVCExtensionRegistry();

    void Add(i32 key, Factory factory);
    u16 Remove(i32 key);
    // The factory field of the first node with the key; null when none.
    Factory* Find(i32 key);

private:
    Node* m_Head = nullptr;
};

QVCExtensionRegistry& ObjectExtensionRegistry();
QVCExtensionRegistry& ProductExtensionRegistry();

// Static registration objects: the pair is added while the object lives.
class QVCObjectExtensionRegistration {
public:
    QVCObjectExtensionRegistration(i32 key, QVCExtensionRegistry::Factory factory) : m_Key(key) { Add(key, factory); }
    ~QVCObjectExtensionRegistration() { Remove(m_Key); }
    QVCObjectExtensionRegistration(const QVCObjectExtensionRegistration&) = delete;
    QVCObjectExtensionRegistration& operator=(const QVCObjectExtensionRegistration&) = delete;
    static void Add(i32 key, QVCExtensionRegistry::Factory factory) { ObjectExtensionRegistry().Add(key, factory); }
    static u16 Remove(i32 key) { return ObjectExtensionRegistry().Remove(key); }

private:
    i32 m_Key;
};

class QVCProductExtensionRegistration {
public:
    QVCProductExtensionRegistration(i32 key, QVCExtensionRegistry::Factory factory) : m_Key(key) {
        Add(key, factory);
    }
    ~QVCProductExtensionRegistration() { Remove(m_Key); }
    QVCProductExtensionRegistration(const QVCProductExtensionRegistration&) = delete;
    QVCProductExtensionRegistration& operator=(const QVCProductExtensionRegistration&) = delete;
    static void Add(i32 key, QVCExtensionRegistry::Factory factory) { ProductExtensionRegistry().Add(key, factory); }
    static u16 Remove(i32 key) { return ProductExtensionRegistry().Remove(key); }

private:
    i32 m_Key;
};
