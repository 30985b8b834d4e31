// SPDX-License-Identifier: Apache-2.0
// Under LeakSanitizer: fontconfig keeps its configuration cache until the
// process ends and never frees it, which LeakSanitizer reports as a leak of
// whichever test first draws text. Not ours to free; hidden here. Unused in
// builds without the sanitizer.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
