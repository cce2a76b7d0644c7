# Shared compile settings for every target of the project.
add_library(kzw_settings INTERFACE)
target_compile_features(kzw_settings INTERFACE cxx_std_20)
target_compile_definitions(kzw_settings INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER)
target_compile_options(kzw_settings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# The module interface's digest: the headers both sides of the module boundary compile against.
set(KZW_MODULE_INTERFACE_HEADERS
  ${CMAKE_SOURCE_DIR}/common/modules.h
  ${CMAKE_SOURCE_DIR}/net/httpfetch.h
  ${CMAKE_SOURCE_DIR}/learning/barchart.h
  ${CMAKE_SOURCE_DIR}/speech/speechengine.h
  ${CMAKE_SOURCE_DIR}/dictionary/wordforms.h
  ${CMAKE_SOURCE_DIR}/sync/passwordstore.h
  ${CMAKE_SOURCE_DIR}/web/webparts.h
  ${CMAKE_SOURCE_DIR}/speech/speaker.h
  ${CMAKE_SOURCE_DIR}/web/browserhost.h
  ${CMAKE_SOURCE_DIR}/vocabulary/wordentry.h)
set(kzw_interface_text "")
foreach(header IN LISTS KZW_MODULE_INTERFACE_HEADERS)
  file(SHA256 ${header} header_digest)
  string(APPEND kzw_interface_text "${header_digest}")
endforeach()
string(SHA256 kzw_interface_digest "${kzw_interface_text}")
string(SUBSTRING "${kzw_interface_digest}" 0 16 KZW_MODULE_INTERFACE)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KZW_MODULE_INTERFACE_HEADERS})

configure_file(${CMAKE_SOURCE_DIR}/cmake/buildsettings.h.in ${CMAKE_BINARY_DIR}/generated/buildsettings.h @ONLY)
target_include_directories(kzw_settings INTERFACE ${CMAKE_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR})

# Every test that does not load the web engine, and what they load: the sanitizers' build makes these.
add_custom_target(kzw_sanitized_tests)

# kzw_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per area, run offscreen with a private runtime folder.
function(kzw_add_test name)
  if(NOT KZW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE kzw_settings Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    KZW_BIN_DIR="${KZW_BIN_DIR}"
    KZW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KZW_SETTINGS_PASSWORD_FOR_TESTS="${KZW_SETTINGS_PASSWORD}")
  add_test(NAME ${name} COMMAND ${name})
  # The web engine's tests are left out of the sanitizers' build (label "web").
  set(labels qtest)
  if("kzw_webengine" IN_LIST ARG_LIBS OR "kzw_testsupport_gui" IN_LIST ARG_LIBS)
    list(APPEND labels web)
  else()
    add_dependencies(kzw_sanitized_tests ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "KZW_MODULE_DIR=${KZW_BIN_DIR}/modules;QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testsupport/lsan.supp:print_suppressions=0"
    LABELS "${labels}"
    TIMEOUT 300)
endfunction()

# kzw_add_module(<name> SOURCES <files...> LIBS <targets...>)
# A module the program loads at the first use of its feature (see common/modules.h), with the
# interface it was built for (common/moduleinterface.cpp): built into
# modules/ beside the program and installed there with it. (Not straight beside it: a library right
# under /usr/lib would make the package run ldconfig for a folder the loader never searches.)
function(kzw_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/common/moduleinterface.cpp)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KZW_BIN_DIR}/modules)
  target_link_libraries(${name} PRIVATE kzw_settings ${ARG_LIBS})
  # Whatever it uses from the program's own code must come with it; and it names the C library even
  # when it calls nothing in it directly, as every shared object in a package must.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--push-state,--no-as-needed,-lc,--pop-state)
  install(TARGETS ${name} LIBRARY DESTINATION ${KZW_INSTALL_DIR}/modules)
  set_property(GLOBAL APPEND PROPERTY KZW_MODULES ${name})
endfunction()
