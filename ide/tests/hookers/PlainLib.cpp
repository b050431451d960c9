// A shared library that is no plugin: it exports no RegisterKestrel and carries no resources.
extern "C" __attribute__((visibility("default"))) int PlainLibrary() { return 7; }
