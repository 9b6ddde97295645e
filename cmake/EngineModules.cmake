# Engine modules: one static library per folder of engine/, each declaring the modules it uses.
#
#     driftholm_engine_module(physics USES core math content)
#
# makes the library driftholm_physics, linked to driftholm_core, driftholm_math and driftholm_content,
# and a build step that fails when a source under engine/physics includes a header of any other
# module. A module can only use modules declared before it, so the dependencies cannot form a cycle.
# The module's own CMakeLists.txt adds its sources and outside libraries to the target.

set(DRIFTHOLM_INCLUDE_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckModuleIncludes.cmake)

function(driftholm_engine_module name)
    cmake_parse_arguments(M "" "" "USES" ${ARGN})
    foreach(used IN LISTS M_USES)
        if(NOT TARGET driftholm_${used})
            message(FATAL_ERROR "engine module '${name}' uses '${used}', which is not declared before it: "
                "declare the modules in engine/CMakeLists.txt lowest first")
        endif()
    endforeach()
    set(target driftholm_${name})
    if(NOT TARGET ${target})
        add_library(${target} STATIC)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC driftholm_settings)
    foreach(used IN LISTS M_USES)
        target_link_libraries(${target} PUBLIC driftholm_${used})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY DRIFTHOLM_ENGINE_MODULES ${name})
    driftholm_include_check(${target} ${name} "${M_USES}")
endfunction()

# The build step behind the one-way rule. `folder` is a folder of engine/ ("." for the engine's
# assembly at its root, which may use every module); `allowed` lists the modules it may include.
function(driftholm_include_check target folder allowed)
    set(dir ${PROJECT_SOURCE_DIR}/engine/${folder})
    if(folder STREQUAL ".")
        file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
        set(label assembly)
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
        set(label ${folder})
    endif()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/include_check/${label}.stamp)
    string(REPLACE ";" "," allowed_arg "${allowed}")
    string(REPLACE ";" "," sources_arg "${sources}")
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DMODULE=${folder} "-DALLOWED=${allowed_arg}" "-DSOURCES=${sources_arg}"
            -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${DRIFTHOLM_INCLUDE_CHECK}
        DEPENDS ${sources} ${DRIFTHOLM_INCLUDE_CHECK}
        COMMENT "Checking the includes of engine/${folder}"
        VERBATIM)
    add_custom_target(${target}_include_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_include_check)
endfunction()
