# Fails when a source of one engine module includes a header it may not: a module that is not in
# its USES list (engine/CMakeLists.txt), another module's detail/ folder, the engine's assembly
# (engine/Engine.h) or the game. Run by the build before the module compiles; see
# cmake/EngineModules.cmake and docs/modules.md.
#
#   cmake -DMODULE=physics -DALLOWED=core,math,content -DSOURCES=a.cpp,b.h -DROOT=<repo>
#         -DSTAMP=<file> -P CheckModuleIncludes.cmake

cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" sources "${SOURCES}")
set(problems "")

foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown ${ROOT} ${source})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        if(header MATCHES "^(game|app)/")
            string(APPEND problems "${shown}: includes ${header}: the engine never includes the game; "
                "give the engine a hook (an event, a registered type or a callback) that the game fills\n")
        elseif(header STREQUAL "engine/Engine.h" AND NOT MODULE STREQUAL ".")
            string(APPEND problems "${shown}: includes ${header}, the assembled engine above every module; "
                "include engine/core/Engine.h to reach the services\n")
        elseif(header MATCHES "^engine/([A-Za-z0-9_]+)/(.*)$")
            set(used ${CMAKE_MATCH_1})
            set(rest ${CMAKE_MATCH_2})
            if(used STREQUAL MODULE)
                continue()
            endif()
            if(NOT MODULE STREQUAL "." AND NOT used IN_LIST allowed)
                if(allowed)
                    string(REPLACE ";" ", " list "${allowed}")
                else()
                    set(list "no other module")
                endif()
                string(APPEND problems "${shown}: includes ${header}, but ${MODULE} may use only ${list}. "
                    "Modules depend one way (docs/modules.md): move the code that needs ${used} into ${used} "
                    "or above it (engine/Engine.cpp assembles the engine), or, if ${MODULE} is meant to "
                    "build on ${used}, add it to USES of ${MODULE} in engine/CMakeLists.txt and to "
                    "docs/modules.md\n")
            elseif(rest MATCHES "^detail/")
                string(APPEND problems "${shown}: includes ${header}: a module's detail/ headers are its "
                    "own; use the public headers of ${used}, or move what is shared into one\n")
            endif()
        endif()
    endforeach()
endforeach()

if(problems)
    file(REMOVE ${STAMP})
    message(FATAL_ERROR "Engine module dependency check failed:\n${problems}")
endif()
file(WRITE ${STAMP} "")
