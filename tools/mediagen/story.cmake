# The story: scripts and voices from media/story, the program's texts from media/text
# (tools/mediagen/story_*.cpp, docs/media.md). Scripts are written as game text with the
# user-area table of platform_text, the same one the game decodes with.
velmor_library(mediagen_story SOURCES story_scripts.cpp story_media.cpp DEPS mediagen_lib l10n Threads::Threads)
target_link_libraries(mediagen PRIVATE mediagen_story)
file(GLOB media_story_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/media/story/*.txt ${PROJECT_SOURCE_DIR}/media/text/*.txt)
set(media_story_args
  --story ${PROJECT_SOURCE_DIR}/media/story
  --voice-cache ${CMAKE_BINARY_DIR}/voice-cache
  --story-names ${CMAKE_BINARY_DIR}/media-story-names.txt)

# The program texts header, for the core library (core/CMakeLists.txt runs this step).
add_executable(story_texts_gen story_texts_main.cpp)
target_link_libraries(story_texts_gen PRIVATE mediagen_story)
velmor_warnings(story_texts_gen)
