#pragma once

#include <string>
#include <utility>

namespace sys {

// A shared library opened when something first needs it (dlopen) instead of linked: what the
// launch does not use is then neither mapped nor relocated before the first frame. Opened once
// and kept for the rest of the process. Its users hold a table of the functions they call, each
// looked up by name with bind().
class SharedLibrary {
public:
    // Opens the library the loader knows as `soname` ("libcurl.so.4").
    explicit SharedLibrary(const char* soname);

    // Points `function` at the library's function `name`: null when the library or the function
    // is missing, which complete() then tells.
    template <class Function>
    void bind(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
    }
    // The library opened and every function bound so far was found.
    bool complete() const { return error_.empty(); }
    // Why not (the loader's words).
    const std::string& error() const { return error_; }
    // For a library the program cannot do without, as when it was linked: ends the process
    // with the reason unless complete().
    void require() const;

private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};

// The table of functions `Table` of a library the program cannot do without, opened and bound
// on the first call (`bind(library, table)`), then started (`start(table)`); the process ends
// with the loader's reason when anything is missing.
template <class Table, class Bind, class Start>
const Table& requiredLibrary(const char* soname, Bind&& bind, Start&& start) {
    static const Table table = [&] {
        SharedLibrary library(soname);
        Table functions;
        bind(library, functions);
        library.require();
        start(functions);
        return functions;
    }();
    return table;
}

template <class Table, class Bind>
const Table& requiredLibrary(const char* soname, Bind&& bind) {
    return requiredLibrary<Table>(soname, std::forward<Bind>(bind), [](const Table&) {});
}

}  // namespace sys

// For a table listed as an X-macro of (prefix, name) pairs: a member `name` of the type of the
// library's function `prefix##name`, and its binding (in a `bind` with `library` and `table`).
#define SYS_LIBRARY_MEMBER(prefix, name) decltype(&::prefix##name) name = nullptr;
#define SYS_LIBRARY_BIND(prefix, name) library.bind(table.name, #prefix #name);
