// Linked into the programs and the tests when they are built with AddressSanitizer.
//
// Mesa's GL driver uses dynamic TLS, which the sanitizer runtime of this toolchain tracks by
// guessing at glibc's block layout from where a block starts; a block that happens to start at the
// guessed offset is read as an old-style header, and the leak check at exit then walks a range that
// is not memory and crashes, so a program that did nothing wrong ends with an error, depending on
// where its allocations fell. Leak checking still reaches those blocks through the heap, so the
// guessing is turned off. Options given in ASAN_OPTIONS still take precedence.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
