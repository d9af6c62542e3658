# korv-rc's -I options for the include folders given, made absolute.
function(korvana_rc_include_options out)
  set(options)
  foreach(dir IN LISTS ARGN)
    get_filename_component(dir_path ${dir} ABSOLUTE)
    list(APPEND options -I ${dir_path})
  endforeach()
  set(${out} ${options} PARENT_SCOPE)
endfunction()

# korvana_resources(target script.rc [MODULE name] [INCLUDE_DIRS dir...])
#
# Compiles a resource script with korv-rc and builds its resources into the target.
# Without MODULE the resources are the program's own (an executable, or an object library that
# executables link); with it they belong to the library of that file name. INCLUDE_DIRS are
# searched for the script's #include files and resource files after the script's own folder.
function(korvana_resources target script)
  cmake_parse_arguments(R "" "MODULE" "INCLUDE_DIRS" ${ARGN})
  get_filename_component(script_path ${script} ABSOLUTE)
  get_filename_component(script_stem ${script} NAME_WE)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_stem}_resources.cpp)
  korvana_rc_include_options(options ${R_INCLUDE_DIRS})
  if(R_MODULE)
    list(APPEND options --module ${R_MODULE})
  endif()
  add_custom_command(
    OUTPUT ${source}
    COMMAND korv-rc ${options} --depfile ${source}.d -o ${source} ${script_path}
    DEPENDS korv-rc ${script_path}
    DEPFILE ${source}.d
    COMMENT "Compiling the resources of ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
  target_link_libraries(${target} PRIVATE korv_win32)
endfunction()

# korvana_resource_library(target script.rc OUTPUT file [INCLUDE_DIRS dir...])
#
# Compiles a resource script with korv-rc into a resource-only library (a .res file) named
# OUTPUT in the current binary folder, which a program loads with LoadLibraryA; `target` builds it.
function(korvana_resource_library target script)
  cmake_parse_arguments(R "" "OUTPUT" "INCLUDE_DIRS" ${ARGN})
  get_filename_component(script_path ${script} ABSOLUTE)
  set(library ${CMAKE_CURRENT_BINARY_DIR}/${R_OUTPUT})
  korvana_rc_include_options(options ${R_INCLUDE_DIRS})
  add_custom_command(
    OUTPUT ${library}
    COMMAND korv-rc ${options} --res --depfile ${library}.d -o ${library} ${script_path}
    DEPENDS korv-rc ${script_path}
    DEPFILE ${library}.d
    COMMENT "Compiling the resource library ${R_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${library})
endfunction()
