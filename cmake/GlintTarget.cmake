include(${CMAKE_CURRENT_LIST_DIR}/GlintUnity.cmake)

# Applies the project's compile settings to one of our own targets, once its
# sources are in.
function(glint_target_settings target)
  target_compile_options(${target} PRIVATE ${GLINT_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  glint_unity_by_folder(${target})
endfunction()

# Collects the sources of a folder tree; new files join the build when CMake re-runs.
# A platform file "NAME_web.cpp" stands in for "NAME.cpp" in the web build and
# is left out of the desktop build; files that only the desktop has are named
# (below src/) in GLINT_DESKTOP_ONLY.
function(glint_sources out)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARGN})
  set(kept)
  foreach(file IN LISTS files)
    string(REGEX MATCH "_web\\.cpp$" is_web "${file}")
    string(REGEX REPLACE "\\.cpp$" "_web.cpp" web_twin "${file}")
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${file})
    if(NOT GLINT_WEB)
      if(NOT is_web)
        list(APPEND kept ${file})
      endif()
    elseif(is_web OR (NOT EXISTS ${web_twin} AND NOT relative IN_LIST GLINT_DESKTOP_ONLY))
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()
