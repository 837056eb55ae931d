#pragma once

#include <string>

namespace sys {

// Base of the toolkit's objects and of the client's screens, views and models that need a
// class name at run time (analytics page names, cache file names, "is the top screen a
// HomeVC?").
class Object {
public:
    virtual ~Object() = default;
    // The dynamic class's own name without namespaces ("HomeOfMensVC").
    std::string className() const;
};

}  // namespace sys
