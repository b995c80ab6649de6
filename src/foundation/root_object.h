#pragma once

// The base of every engine class: no fields, a virtual destructor.
class QVCRootObject {
public:
    QVCRootObject() = default;
    QVCRootObject(const QVCRootObject&) = default;
    QVCRootObject& operator=(const QVCRootObject&) = default;
    virtual ~QVCRootObject() = default;
};
