# Warnings, sanitizers and the helpers that add tests, benchmarks and fuzz targets with them.

set(QUARVEL_WARNINGS -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)

if(QUARVEL_ASSERTIONS)
  add_compile_definitions(QUARVEL_ASSERTIONS=1)
endif()

# The distribution's hardening, for what is installed and packaged: what dpkg-buildflags gives
# with every hardening feature it knows, its optimisation and debugging flags left to the build
# type (on Debian 12: fortified functions, the stack protector, format-string checks, RELRO with
# BIND_NOW), or that set where there is no dpkg-buildflags. Debian 12's set has neither stack
# clash protection nor control-flow protection, which later ones have: both are added where the
# set lacks them and the compiler has them (-fstack-clash-protection, probes that keep a large
# stack frame from jumping over the guard page; on x86-64 -fcf-protection, the branch targets and
# shadow-stack marking of Intel's CET, which the linker marks the program with only where the C
# library's start files carry it too: Debian 12's do not). The program is a position-independent
# executable either way.
if(QUARVEL_HARDENING)
  find_program(QUARVEL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(QUARVEL_DPKG_BUILDFLAGS)
    set(hardening_flags)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${QUARVEL_DPKG_BUILDFLAGS} --get ${kind}
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
      set(hardening_${kind} ${flags})
    endforeach()
  else()
    set(hardening_CPPFLAGS -D_FORTIFY_SOURCE=2)
    set(hardening_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
    set(hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
  endif()
  set(further_hardening -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    list(APPEND further_hardening -fcf-protection)
  endif()
  include(CheckCXXCompilerFlag)
  foreach(flag IN LISTS further_hardening)
    string(MAKE_C_IDENTIFIER "QUARVEL_COMPILER_HAS${flag}" has_flag)
    if(NOT "${hardening_CXXFLAGS}" MATCHES "(^|;)${flag}(=[^;]*)?(;|$)")
      check_cxx_compiler_flag(${flag} ${has_flag})
      if(${has_flag})
        list(APPEND hardening_CXXFLAGS ${flag})
      endif()
    endif()
  endforeach()
  add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
  add_link_options(${hardening_LDFLAGS})
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()

if(QUARVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Long randomised sweeps shrink under the sanitizers, which run them many times slower.
  add_compile_definitions(QUARVEL_SANITIZED=1)
endif()

# A fuzzing build instruments every library, so that coverage guides the fuzzer through them.
if(QUARVEL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(quarvel_target_options target)
  target_compile_options(${target} PRIVATE ${QUARVEL_WARNINGS})
  if(QUARVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# quarvel_add_test(NAME name SOURCES ... LIBS ... [LABELS label] [ENVIRONMENT NAME=value])
# A GoogleTest executable registered with CTest, built with the project's warnings; its tests run
# with the one variable given set on top of the caller's environment.
function(quarvel_add_test)
  cmake_parse_arguments(T "" "NAME;ENVIRONMENT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Helpers shared by the tests of several layers live under tests/support.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  quarvel_target_options(${T_NAME})
  include(GoogleTest)
  # The discovered tests take one label of their own here (a list would reach them split); the
  # label of their layer comes from the folder, whose LABELS every test in it takes.
  if(T_ENVIRONMENT)
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${T_ENVIRONMENT}")
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# quarvel_add_layer(name [DEPS ...]): the library of one folder of src/, made of every .cpp file
# below that folder, with src/ as its include root.
function(quarvel_add_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    quarvel_target_options(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()
