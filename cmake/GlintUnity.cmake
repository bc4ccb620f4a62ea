# Unity builds (CMAKE_UNITY_BUILD=ON, as scripts/test, scripts/build-web and
# fuzz/run configure) compile the files of each source folder of a target
# as one, so that the headers they share are read and instantiated once.
# The files of a folder then see each other's anonymous namespaces: a file
# whose helpers share a name with another file's in the same folder is
# compiled on its own (below), so that no name clashes or, worse, becomes
# a second overload that a call silently picks.
set(GLINT_UNITY_APART
  src/engine/images/image_tga.cpp
  src/engine/video/video.cpp
  src/game/inventory/inventory_pointer.cpp
  src/game/inventory/inventory_slide.cpp
  src/game/inventory/inventory_update.cpp
  src/game/save/save_state_scope.cpp
  src/scene/loading/scene_load.cpp
  src/scene/loading/scene_prepare.cpp
  src/scene/particles/particle_instance_draw.cpp
  tools/glint-tool/atlas.cpp
  tools/glint-tool/cfg.cpp
  tools/glint-tool/font.cpp
  tools/glint-tool/image.cpp
  tools/glint-tool/pak.cpp
  tools/glint-tool/pak_create.cpp
  tools/glint-tool/save.cpp
  tools/glint-tool/scene.cpp
  tools/glint-tool/ship.cpp
  tests/app/check/check_test.cpp
  tests/app/demo_german_test.cpp
  tests/app/walkthrough_test.cpp
  tests/engine/cursor_file_test.cpp
  tests/game/pointer/touch_play_test.cpp
  tests/images/gif_test.cpp
  tests/images/tga_test.cpp
  tests/resource/config/game_settings_test.cpp
  tests/scene/letter/scene_letter_test.cpp
  tests/sound/sound_play_test.cpp
  tests/video/gl_video_player_test.cpp
  tests/video/movie_play_test.cpp
  tests/window/gl_finger_poll_test.cpp
  # A platform file that defines a macro its headers read.
  src/engine/render/gl_web.cpp
  src/engine/render/gl_pixels_web.cpp)
get_filename_component(GLINT_UNITY_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# Groups the target's sources by folder for a unity build (no change to any
# other build).
function(glint_unity_by_folder target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${GLINT_UNITY_ROOT} ${path})
    get_filename_component(folder ${relative} DIRECTORY)
    # A file in no group is compiled on its own.
    if(NOT relative IN_LIST GLINT_UNITY_APART)
      set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP ${folder})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  # GCC takes the files as headers of the unity file, and warns of every
  # class with a base in a file's anonymous namespace (a test's fixture).
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
