# Hardening of every binary the build links, the same set Debian builds its own
# packages with: a position-independent executable, stack protector and
# stack-clash checks, control-flow protection, read-only relocations resolved
# at start (full RELRO with BIND_NOW), and the fortified libc calls.

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_compile_options(-fcf-protection)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)

# The fortified calls need an optimised build to see the buffer sizes, and they
# would only hide overruns from the sanitizers of the debug and fuzz builds, so
# they come with Release alone. Undefined first, as some compilers set a level
# of their own.
add_compile_options("$<$<CONFIG:Release>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
