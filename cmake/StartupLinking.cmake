# SPDX-License-Identifier: Apache-2.0
# How the programs are linked, beyond naming their libraries: each trick
# here is a function applied to the target it serves, with its reason, so
# that the ordinary target files say only what is built from what.
#
# Every library of ours is static, linked into the programs; what they load
# at start is the system's own libraries (Qt's and the runtimes) alone.

# wirelurker_export_application_registry(TARGET)
#
# The engine finds the application registry by name at run time, as on the
# Mac, where Launch Services provides it: dlsym(RTLD_DEFAULT,
# "_LSCopyAllApplicationURLs") (platform::copyAllApplicationURLsName). Here
# the platform library's stand-in provides it, and nothing calls it by name,
# so each program that links TARGET
#   --undefined              keeps the archive member that defines it, which
#                            the linker would otherwise leave out, and
#   --export-dynamic-symbol  puts it in the program's dynamic symbol table,
#                            the only one dlsym searches in a program.
# Given to TARGET's consumers (INTERFACE), so no program that scans can miss it.
set(WIRELURKER_APPLICATION_REGISTRY_SYMBOL _LSCopyAllApplicationURLs)
function(wirelurker_export_application_registry target)
  target_link_options(${target} INTERFACE
    LINKER:--undefined=${WIRELURKER_APPLICATION_REGISTRY_SYMBOL}
    LINKER:--export-dynamic-symbol=${WIRELURKER_APPLICATION_REGISTRY_SYMBOL})
endfunction()

# wirelurker_link_as_c_program(TARGET)
#
# For wirelurker-cli: a scan from a script is a whole process, often run many
# times, so it should start the way a C program does.
#   -static-libstdc++ -static-libgcc  the C++ runtime linked in: the program
#                            loads no library but the C library, instead of
#                            loading and relocating libstdc++, libm and
#                            libgcc_s first (bench/compare startup);
#   -z pack-relative-relocs  its relative relocations packed (DT_RELR), fewer
#                            for the loader to apply;
#   --gc-sections            the code it never reaches left out.
function(wirelurker_link_as_c_program target)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc
                      LINKER:-z,pack-relative-relocs LINKER:--gc-sections)
endfunction()

# wirelurker_link_runtimes_first(TARGET)
#
# For the window: the loader looks each symbol up library by library, in the
# order the program names them (its DT_NEEDED entries). Qt's libraries and
# the C++ and C runtimes, which nearly every look-up at start ends in, are
# named first, before the few the program adds (ICU, xcb); --no-as-needed
# keeps them named where the linker would otherwise name them in its own
# order. Linux only: the order and the library names are glibc's and GCC's.
function(wirelurker_link_runtimes_first target)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
  endif()
  target_link_options(${target} PRIVATE
    "LINKER:--push-state,--no-as-needed"
    $<TARGET_LINKER_FILE:Qt6::Widgets> $<TARGET_LINKER_FILE:Qt6::Gui>
    $<TARGET_LINKER_FILE:Qt6::Core>
    -l:libstdc++.so.6 -l:libm.so.6 -l:libgcc_s.so.1 -l:libc.so.6
    "LINKER:--pop-state")
endfunction()
