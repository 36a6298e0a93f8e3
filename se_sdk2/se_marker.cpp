// "SE_MODULE" closes the library's code section. This object is linked after
// all of the library's own code. On Windows the static C runtime brings code
// sections of its own that the linker places after every object's plain code,
// so the marker goes into the one kind of code section the linker places after
// those: only the linker-made constructor tables follow it.
#if defined(_WIN32)
__asm__(".section \".gnu.linkonce.t.~se_module_marker\",\"x\"\n"
        ".ascii \"SE_MODULE\\0\"\n"
        ".text\n");
#else
__asm__(".pushsection \".text.~se_module_marker\",\"ax\",@progbits\n"
        ".ascii \"SE_MODULE\\0\"\n"
        ".popsection\n");
#endif
