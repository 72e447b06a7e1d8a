# The program folder (build/game): the game, VELMOR-RES.so, the archive VELMOR-RES.CAB packed
# from the media folders GRP, SYS, XXX and XXZ, the media marker CDDRIVE.CHK and the plain
# media folders (PCM, SE, BGM, ...). The archive's SHA-256 is compiled into the game.
find_program(VELMOR_GCAB gcab REQUIRED)

# Where media trees are looked for; later roots win for a file both have.
set(VELMOR_MEDIA_ROOTS "${PROJECT_SOURCE_DIR}/media;${CMAKE_BINARY_DIR}/media" CACHE STRING
    "Media trees packed into the program folder")

set(VELMOR_ARCHIVE_DIGEST_SOURCE ${CMAKE_BINARY_DIR}/generated/archive_digest.cpp)
add_custom_target(velmor-resources ALL
  COMMAND ${CMAKE_COMMAND}
    "-DMEDIA_ROOTS=${VELMOR_MEDIA_ROOTS}"
    -DPROGRAM_DIR=${VELMOR_PROGRAM_DIR}
    -DSTAGE_DIR=${CMAKE_BINARY_DIR}/resource-stage
    -DDIGEST_SOURCE=${VELMOR_ARCHIVE_DIGEST_SOURCE}
    -DGCAB=${VELMOR_GCAB}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/pack_resources.cmake
  BYPRODUCTS ${VELMOR_ARCHIVE_DIGEST_SOURCE} ${VELMOR_PROGRAM_DIR}/VELMOR-RES.CAB ${VELMOR_PROGRAM_DIR}/CDDRIVE.CHK
  COMMENT "Packing the resource archive and laying out the program folder"
  VERBATIM)

if(TARGET velmor)
  set_source_files_properties(${VELMOR_ARCHIVE_DIGEST_SOURCE} PROPERTIES GENERATED ON)
  target_sources(velmor PRIVATE ${VELMOR_ARCHIVE_DIGEST_SOURCE})
  add_dependencies(velmor velmor-resources velmor_res)
endif()
if(TARGET velmor-game)
  add_dependencies(velmor-game velmor-resources velmor_res)
endif()
