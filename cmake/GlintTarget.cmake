include(${CMAKE_CURRENT_LIST_DIR}/GlintUnity.cmake)

# Applies the project's compile settings to one of our own targets, once its
# sources are in.
function(glint_target_settings target)
  target_compile_options(${target} PRIVATE ${GLINT_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  glint_unity_by_folder(${target})
endfunction()

# Collects the sources of a folder tree; new files join the build when CMake re-runs.
# A file named "NAME_desktop.cpp" is a platform driver of the desktop build
# alone, "NAME_web.cpp" one of the web build alone; every other file is in
# both. What the platforms share of an interface stays in "NAME.cpp".
function(glint_sources out)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARGN})
  if(GLINT_WEB)
    list(FILTER files EXCLUDE REGEX "_desktop\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_web\\.cpp$")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
