# Runs the packing step on a fixture tree and checks what it made.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
set(media "${WORK}/media")
set(program "${WORK}/game")
file(WRITE "${media}/XXX/A01/A01_P01.x" "xof 0302txt 0032\n")
file(WRITE "${media}/grp/S000.bmp" "BM picture")
file(WRITE "${media}/SYS/tx0101.txt" "script\n")
file(WRITE "${media}/BGM/BGM020.WAV" "RIFF music")
file(WRITE "${media}/recipes/notes.txt" "not a game folder")

function(pack)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DMEDIA_ROOTS=${media}" -DPROGRAM_DIR=${program}
                          -DSTAGE_DIR=${WORK}/stage -DDIGEST_SOURCE=${WORK}/archive_digest.cpp -DGCAB=${GCAB}
                          -P ${PACK_SCRIPT}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the packing step failed")
  endif()
endfunction()


pack()
execute_process(COMMAND ${GCAB} -t ${program}/VELMOR-RES.CAB OUTPUT_VARIABLE listing)
string(REPLACE "\n" ";" names "${listing}")
list(REMOVE_ITEM names "")
list(SORT names)
set(expected "GRP\\S000.bmp;SYS\\tx0101.txt;XXX\\A01\\A01_P01.x")
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "archive holds [${names}], expected [${expected}]")
endif()

file(SHA256 ${program}/VELMOR-RES.CAB digest)
file(READ ${WORK}/archive_digest.cpp source)
string(REGEX REPLACE "(..)" "0x\\1, " bytes "${digest}")
string(FIND "${source}" "{${bytes}}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the digest source does not hold the archive's digest")
endif()

file(SIZE ${program}/CDDRIVE.CHK marker)
if(NOT marker EQUAL 2)
  message(FATAL_ERROR "the media marker is not 2 bytes")
endif()
file(READ ${program}/BGM/BGM020.WAV music)
if(NOT music STREQUAL "RIFF music" OR EXISTS ${program}/recipes)
  message(FATAL_ERROR "the plain folders were not copied as they should be")
endif()

# An unchanged tree leaves the archive and the digest source as they are.
file(TIMESTAMP ${program}/VELMOR-RES.CAB before "%s%f")
file(TIMESTAMP ${WORK}/archive_digest.cpp source_before "%s%f")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
pack()
file(TIMESTAMP ${program}/VELMOR-RES.CAB after "%s%f")
file(TIMESTAMP ${WORK}/archive_digest.cpp source_after "%s%f")
if(NOT before STREQUAL after OR NOT source_before STREQUAL source_after)
  message(FATAL_ERROR "an unchanged tree was packed again")
endif()

# A name the mount would refuse stops the build.
file(WRITE "${media}/SYS/bad name.txt" "x")
execute_process(COMMAND ${CMAKE_COMMAND} "-DMEDIA_ROOTS=${media}" -DPROGRAM_DIR=${program}
                        -DSTAGE_DIR=${WORK}/stage -DDIGEST_SOURCE=${WORK}/archive_digest.cpp -DGCAB=${GCAB}
                        -P ${PACK_SCRIPT}
                RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET)
if(NOT refused)
  message(FATAL_ERROR "a file name the game cannot unpack was packed")
endif()
