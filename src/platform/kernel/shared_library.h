#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

// Shared libraries that one part of the program loads when it is first used, not with the program: opened in
// order by file name, their functions looked up by name into a table of the caller's. Once loaded they stay
// until the process ends.
namespace plat {

class SharedLibraries {
public:
    // Fills the caller's table through Find; false, with the reason in error, when something is missing.
    using Resolver = bool (*)(SharedLibraries& libraries, std::string* error);

    SharedLibraries(std::initializer_list<const char*> files);
    SharedLibraries(const SharedLibraries&) = delete;
    SharedLibraries& operator=(const SharedLibraries&) = delete;

    // Opens the libraries and resolves, on the first call; true at once when they are loaded. On a failure
    // every library is closed again, the reason is in error, and the next call tries again.
    bool Load(Resolver resolve, std::string* error);
    // The folder the libraries are opened from (null or empty: the dynamic loader's search path); it counts
    // only while they are not loaded.
    void SetFolder(const char* folder);

    const char* File(std::size_t library) const { return m_Libraries[library].file; }
    // The function name of the library, as type T; false with "<file> has no <name>" in error.
    template <class T>
    bool Find(std::size_t library, const char* name, T* out, std::string* error) const {
        *out = reinterpret_cast<T>(Symbol(library, name, error));
        return *out != nullptr;
    }
    // For a resolver's own checks: false with reason in error.
    static bool Fail(std::string* error, const std::string& reason);

private:
    struct Library {
        const char* file;
        void* handle = nullptr;
    };

    void* Symbol(std::size_t library, const char* name, std::string* error) const;
    void Close();

    std::vector<Library> m_Libraries;
    std::string m_Folder;
    bool m_Loaded = false;
};

} // namespace plat
