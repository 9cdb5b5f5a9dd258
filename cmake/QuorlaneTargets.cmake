# Shared options and helpers of our own targets. Third-party code (whisper.cpp,
# ggml) never goes through these, so our warnings and sanitizers stay ours.
#
# One folder is one unit of the build: a folder with a CMakeLists.txt of its
# own is a unit, and the sources of its parent's unit stop at it.

# Warnings as errors and, with QUORLANE_SANITIZE, ASan and UBSan.
function(quorlane_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(QUORLANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "EXECUTABLE")
    # The platform library carries GTK, WebKit, PulseAudio and libsecret;
    # a program only keeps the shared libraries it really calls.
    target_link_options(${target} PRIVATE LINKER:--as-needed)
  endif()
endfunction()

# Every .cpp below DIR, leaving out the subfolders that are units of their own.
function(quorlane_unit_sources out dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  set(kept)
  foreach(source ${sources})
    set(own TRUE)
    foreach(list ${lists})
      get_filename_component(unit ${list} DIRECTORY)
      string(FIND "${source}" "${unit}/" at)
      if(at EQUAL 0)
        set(own FALSE)
      endif()
    endforeach()
    if(own)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# The static library of the current folder's unit, seen from the source root.
function(quorlane_unit_library target)
  quorlane_unit_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  quorlane_target_options(${target})
endfunction()

# A program we ship finds the speech libraries in ../lib beside its own
# folder, in the build tree (build/bin, build/lib) and installed alike.
function(quorlane_shipped_program target)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN/../lib" INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT quorlane)
endfunction()

# One GoogleTest program from the *_test.cpp files of the current folder's
# unit; its tests carry LABEL. Programs needing a private server (*_itest.cpp)
# are added one by one with quorlane_itest.
function(quorlane_test_program target label)
  quorlane_unit_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
  list(FILTER sources INCLUDE REGEX "_test\\.cpp$")
  add_executable(${target} ${sources})
  quorlane_test_target(${target})
  target_link_libraries(${target} PRIVATE ${ARGN})
  gtest_discover_tests(${target} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()

function(quorlane_test_target target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE QUORLANE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
                                               QUORLANE_SILERO_VAD="${QUORLANE_SILERO_VAD}")
  quorlane_target_options(${target})
endfunction()
