// The environment as the GTK port reads it.
#pragma once

#include <cstdlib>

// A variable's value, or null where it is unset or empty.
inline const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}
