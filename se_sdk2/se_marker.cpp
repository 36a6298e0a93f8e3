// "SE_MODULE" closes the library's code section. On Linux this object is
// linked after all of the library's own code. On Windows the linker script
// for module DLLs places the marker's section after everything else in the
// code section, the runtime's tables included; the section is byte-aligned
// so that no padding follows the marker.
#if defined(_WIN32)
__asm__(".section \".gnu.linkonce.t.~se_module_marker\",\"x0\"\n"
        ".ascii \"SE_MODULE\\0\"\n"
        ".text\n");
#else
__asm__(".pushsection \".text.~se_module_marker\",\"ax\",@progbits\n"
        ".ascii \"SE_MODULE\\0\"\n"
        ".popsection\n");
#endif
