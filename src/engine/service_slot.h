#pragma once

// One installable implementation of a service interface T; until one is installed, a T of defaults
// (made on first use and never destroyed) stands in.
template <class T>
class QVCServiceSlot {
public:
    static T& Get() {
        T* services = Installed();
        return services ? *services : Defaults();
    }
    // Installs services (null: the defaults again); answers the previous ones.
    static T* Set(T* services) {
        T* previous = Installed();
        Installed() = services;
        return previous;
    }

private:
    static T*& Installed() {
        static T* installed = nullptr;
        return installed;
    }
    static T& Defaults() {
        static T* defaults = new T;
        return *defaults;
    }
};
