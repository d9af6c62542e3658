# Libraries with code that programs of the machine load with LoadLibraryA (in-process servers),
# and the programs that load them.

# korvana_code_library(target FILE_NAME name SOURCES src... [RESOURCES script.rc] [INCLUDE_DIRS dir...])
#
# A shared object named FILE_NAME ("KorvTestHandler.dll"). Its calls into the platform resolve
# against the loading program (see korvana_loads_code_libraries), so it links no part of the
# platform itself: a copy of its own would be a second registry, window model and resource
# table. Its resources register under FILE_NAME as it loads.
function(korvana_code_library target)
  cmake_parse_arguments(L "" "FILE_NAME;RESOURCES" "SOURCES;INCLUDE_DIRS" ${ARGN})
  add_library(${target} MODULE ${L_SOURCES})
  korvana_warnings(${target})
  target_link_libraries(${target} PRIVATE korv_sdk)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${L_FILE_NAME}
    CXX_VISIBILITY_PRESET hidden)
  # Its own names stay its own, whatever the loading program exports.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  if(L_RESOURCES)
    get_filename_component(script_path ${L_RESOURCES} ABSOLUTE)
    get_filename_component(script_stem ${L_RESOURCES} NAME_WE)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_stem}_resources.cpp)
    korvana_rc_include_options(options ${L_INCLUDE_DIRS})
    add_custom_command(
      OUTPUT ${source}
      COMMAND korv-rc ${options} --module ${L_FILE_NAME} --depfile ${source}.d -o ${source} ${script_path}
      DEPENDS korv-rc ${script_path}
      DEPFILE ${source}.d
      COMMENT "Compiling the resources of ${L_RESOURCES}"
      VERBATIM)
    target_sources(${target} PRIVATE ${source})
  endif()
endfunction()

# korvana_loads_code_libraries(target)
#
# A program that loads code libraries exports the whole user-mode platform to them, every call
# of it linked in whether or not the program itself makes it.
function(korvana_loads_code_libraries target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_options(${target} PRIVATE
    LINKER:--whole-archive $<TARGET_FILE:korv_win32> $<TARGET_FILE:korv_gdi32> LINKER:--no-whole-archive)
  target_link_libraries(${target} PRIVATE korv_win32)
endfunction()
