# Pictures with words: the text helper, the menu sheets and scene pictures (in mediagen), and
# the two bitmaps built into the program ("BMPX", "BMP1"), generated at build time into
# generated/media and compiled into the library the game's story and render code link.
velmor_library(mediagen_labels SOURCES label_text.cpp program_pictures.cpp DEPS mediagen_lib l10n platform_surface)
target_sources(mediagen_render PRIVATE menu_sheets.cpp)
target_link_libraries(mediagen_render PUBLIC mediagen_labels)

add_executable(program_pictures_gen program_pictures_gen.cpp)
target_link_libraries(program_pictures_gen PRIVATE mediagen_labels)
velmor_warnings(program_pictures_gen)

set(program_pictures_dir ${CMAKE_BINARY_DIR}/generated/media)
add_custom_command(
  OUTPUT ${program_pictures_dir}/program_pictures.cpp ${program_pictures_dir}/program_pictures.h
         ${program_pictures_dir}/BMPX.bmp ${program_pictures_dir}/BMP1.bmp
  COMMAND program_pictures_gen ${program_pictures_dir}
  DEPENDS program_pictures_gen
  COMMENT "Generating the program's bitmaps BMPX and BMP1"
  VERBATIM)
add_library(velmor_program_pictures STATIC ${program_pictures_dir}/program_pictures.cpp)
target_include_directories(velmor_program_pictures PUBLIC ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(story PUBLIC velmor_program_pictures)
target_link_libraries(render PUBLIC velmor_program_pictures)
