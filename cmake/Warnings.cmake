# Project-wide compile settings, applied to our own targets through driftholm_settings.
add_library(driftholm_settings INTERFACE)
target_compile_options(driftholm_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wno-unused-parameter)
if(DRIFTHOLM_WERROR)
    target_compile_options(driftholm_settings INTERFACE -Werror)
endif()
if(DRIFTHOLM_SANITIZE)
    target_compile_options(driftholm_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(driftholm_settings INTERFACE -fsanitize=address,undefined)
endif()
