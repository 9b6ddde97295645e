# The web build's libraries: emscripten brings libc, libc++, GLFW, WebGL (OpenGL ES 3.0) and
# OpenAL itself; the rest were built from Debian's source packages by scripts/web/deps.sh into
# DRIFTHOLM_WEB_DEPS. The targets carry the same names as the native build's, so no module's
# CMakeLists needs to know which build it is in.
if(NOT DRIFTHOLM_WEB_DEPS OR NOT EXISTS "${DRIFTHOLM_WEB_DEPS}/.complete")
    message(FATAL_ERROR "DRIFTHOLM_WEB_DEPS must name the folder scripts/web/deps.sh built (use `make web`)")
endif()
find_package(Threads REQUIRED)
# Standard headers the web toolchain's library lacks (scripts/web/compat), ahead of its own.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/scripts/web/compat")
set(_web_include "${DRIFTHOLM_WEB_DEPS}/include")
set(_web_lib "${DRIFTHOLM_WEB_DEPS}/lib")

# driftholm_web_target(NAME [INCLUDES dir...] [LIBS lib...] [LINK option...])
function(driftholm_web_target name)
    cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;LINK" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set(_includes "${_web_include}")
    foreach(dir IN LISTS arg_INCLUDES)
        list(APPEND _includes "${_web_include}/${dir}")
    endforeach()
    set(_libs "")
    foreach(lib IN LISTS arg_LIBS)
        list(APPEND _libs "${_web_lib}/lib${lib}.a")
    endforeach()
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${_includes}"
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_includes}"
        INTERFACE_LINK_LIBRARIES "${_libs}"
        INTERFACE_LINK_OPTIONS "${arg_LINK}")
endfunction()

driftholm_web_target(glm::glm)
driftholm_web_target(nlohmann_json::nlohmann_json)
driftholm_web_target(CLI11::CLI11)
driftholm_web_target(fmt::fmt LIBS fmt)
driftholm_web_target(SQLite::SQLite3 LIBS sqlite3)
driftholm_web_target(PkgConfig::BULLET INCLUDES bullet LIBS BulletDynamics BulletCollision LinearMath)
driftholm_web_target(PkgConfig::STB INCLUDES stb LIBS stb)
driftholm_web_target(PkgConfig::FREETYPE INCLUDES freetype2 LIBS freetype)
driftholm_web_target(PkgConfig::HARFBUZZ INCLUDES harfbuzz LIBS harfbuzz)
driftholm_web_target(PkgConfig::FRIBIDI INCLUDES fribidi LIBS fribidi)
driftholm_web_target(PkgConfig::IMGUI INCLUDES imgui LIBS imgui)
# Built into emscripten's JavaScript library: no port is fetched for any of these.
driftholm_web_target(PkgConfig::GLESV2 LINK "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
driftholm_web_target(PkgConfig::OPENAL LINK "-lopenal")
driftholm_web_target(glfw LINK "SHELL:-s USE_GLFW=3")
set(IMGUI_INCLUDE_DIR "${_web_include}/imgui")
if(DRIFTHOLM_TESTS)
    message(FATAL_ERROR "The web build has no test suites: configure it with -DDRIFTHOLM_TESTS=OFF")
endif()
