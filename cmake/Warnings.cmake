# Project-wide compile settings, applied to our own targets through driftholm_settings.
add_library(driftholm_settings INTERFACE)
# -Wnull-dereference is left out: at -O2 GCC 12 reports it through inlined library code where no
# null can reach. -Wrestrict is off for the same compiler's false report inside std::string copies.
# The web build's clang 14 wrongly reports the destructor of a member template defined out of line.
target_compile_options(driftholm_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough -Wno-unused-parameter
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    $<$<CXX_COMPILER_ID:Clang>:-Wno-dtor-name>)
if(DRIFTHOLM_WERROR)
    target_compile_options(driftholm_settings INTERFACE -Werror)
endif()
if(DRIFTHOLM_SANITIZE)
    target_compile_options(driftholm_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(driftholm_settings INTERFACE -fsanitize=address,undefined)
endif()
