// A library that is not a module: it exports neither entry point.
extern "C" int notAModule() { return 0; }
