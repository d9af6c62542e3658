# Warnings are errors in the project's own code; third-party headers come in as SYSTEM includes.
function(korvana_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()

# A GoogleTest executable for one folder's tests. QT: its tests paint with Qt's offscreen
# plugin, with a runtime folder of their own so that Qt does not warn of a missing one.
function(korvana_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  korvana_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(T_QT)
    set(runtime ${CMAKE_BINARY_DIR}/xdg-runtime)
    file(MAKE_DIRECTORY ${runtime})
    file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    # The discovered tests take their environment from the launcher: gtest_discover_tests
    # hands a list-valued ENVIRONMENT property on as two properties.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "env;QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# A libFuzzer target (KORVANA_FUZZ builds only): libFuzzer supplies main.
function(korvana_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  korvana_warnings(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
