// A plugin library built without the engine library: it exports RegisterKestrel, but
// cannot make a module of the engine's class.
extern "C" __attribute__((visibility("default"))) void* RegisterKestrel() { return nullptr; }
