/*
 * Opens a fixed list of shared libraries on demand and looks up functions in them. Load opens them
 * in list order, then lets the caller's resolver fetch its symbols by library index; the set
 * counts as loaded once both steps succeed.
 */
#include "platform/kernel/shared_library.h"

#include <dlfcn.h>

namespace plat {

SharedLibraries::SharedLibraries(std::initializer_list<const char*> files) {
    for (const char* file : files)
        m_Libraries.push_back({file});
}

bool SharedLibraries::Fail(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
    return false;
}

bool SharedLibraries::Load(Resolver resolve, std::string* error) {
    if (m_Loaded) return true;
    for (Library& l : m_Libraries) {
        const std::string path = m_Folder.empty() ? std::string(l.file) : m_Folder + "/" + l.file;
        // RTLD_NOW makes unresolved functions fail here instead of at their first call.
        l.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (l.handle == nullptr) {
            // The message is fetched before Close, whose dlclose calls could replace it.
            const char* why = dlerror();
            Close();
            return Fail(error, why != nullptr ? why : path + " cannot be loaded");
        }
    }
    m_Loaded = resolve(*this, error);
    if (!m_Loaded) Close();
    return m_Loaded;
}

void SharedLibraries::SetFolder(const char* folder) {
    if (!m_Loaded) m_Folder = folder != nullptr ? folder : "";
}

void* SharedLibraries::Symbol(std::size_t library, const char* name, std::string* error) const {
    void* symbol = dlsym(m_Libraries[library].handle, name);
    if (symbol == nullptr) Fail(error, std::string(m_Libraries[library].file) + " has no " + name);
    return symbol;
}

void SharedLibraries::Close() {
    // After a failure midway, the later libraries have no handle yet.
    for (Library& l : m_Libraries)
        if (l.handle != nullptr) {
            dlclose(l.handle);
            l.handle = nullptr;
        }
}

} // namespace plat
