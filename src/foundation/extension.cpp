/*
 * Keeps two key-to-factory lists, one for object and one for product extensions, where adding a
 * known key raises a use count instead of making a second node. Each successful Add therefore
 * needs its own Remove before the key disappears. The extension base classes' default behaviour
 * sits beside them.
 */
#include "foundation/extension.h"

#include <new>

i16 QVCObjectExtension::Load(QVCStream* /*stream*/) { return 0; }

void QVCObjectExtension::Assign(const QVCObjectExtension& other) {
    if (&other != this) m_Owner = other.m_Owner;
}

QVCProductExtension::~QVCProductExtension() {
    while (QVCListNode* node = GetHeadNode()) {
        UnlinkNode(node);
        delete node;
    }
}

QVCExtensionRegistry::~QVCExtensionRegistry() {
    while (Node* n = m_Head) {
        m_Head = n->m_Next;
        delete n;
    }
}

void QVCExtensionRegistry::Add(i32 key, Factory factory) {
    for (Node* n = m_Head; n; n = n->m_Next)
        if (n->m_Key == key) {
            // The factory already stored stays; the new one is ignored.
            ++n->m_Users;
            return;
        }
    auto* node = new (std::nothrow) Node{key, factory, 1, m_Head, nullptr};
    if (node == nullptr) return;
    if (m_Head) m_Head->m_Prev = node;
    m_Head = node;
}

u16 QVCExtensionRegistry::Remove(i32 key) {
    for (Node* n = m_Head; n; n = n->m_Next) {
        if (n->m_Key != key) continue;
        if (--n->m_Users <= 0) {
            if (n->m_Prev) n->m_Prev->m_Next = n->m_Next;
            else m_Head = n->m_Next;
            if (n->m_Next) n->m_Next->m_Prev = n->m_Prev;
            delete n;
        }
        return 1;
    }
    return 0;
}

// Answers the address of the node's field, which dies with the node on the last Remove.
QVCExtensionRegistry::Factory* QVCExtensionRegistry::Find(i32 key) {
    for (Node* n = m_Head; n; n = n->m_Next)
        if (n->m_Key == key) return &n->m_Factory;
    return nullptr;
}

QVCExtensionRegistry& ObjectExtensionRegistry() {
    // Built on first use and never deleted, so static registration objects can reach it during
    // start-up and exit, whatever their order.
    static QVCExtensionRegistry* registry = new QVCExtensionRegistry;
    return *registry;
}

QVCExtensionRegistry& ProductExtensionRegistry() {
    static QVCExtensionRegistry* registry = new QVCExtensionRegistry;
    return *registry;
}
