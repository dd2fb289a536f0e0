// A shared library opened when first needed, rather than linked: what the
// program uses only now and then need not be loaded (and set up) at every start.
#pragma once

#include <dlfcn.h>

#include <string>

class LoadedLibrary {
  public:
    // Opens the library file `file` (a name the dynamic loader looks up, such
    // as "libpq.so.5"); `what` names it in the failure ("the workbook library").
    LoadedLibrary(const char* file, const std::string& what) : what_(what) {
        handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            const char* reason = dlerror();
            failure_ = what + " (" + file + ") could not be loaded" +
                       (reason != nullptr ? std::string(": ") + reason : std::string());
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Sets `function` to the library's function `name`; a missing one makes
    // the library unusable and is named in the failure.
    template <typename Function>
    void resolve(const char* name, Function& function) {
        function = handle_ != nullptr ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
        if (function == nullptr && failure_.empty()) {
            failure_ = what_ + " lacks " + name;
        }
    }

    // True when the library opened and every function asked for was found.
    bool usable() const { return failure_.empty(); }
    // Why not, in words.
    const std::string& failure() const { return failure_; }

  private:
    std::string what_;
    void* handle_ = nullptr;
    std::string failure_;
};
