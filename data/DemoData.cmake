# Builds the demo data set (run with cmake -P by the demo_data target and by the determinism test):
#   SOURCE   the data/ folder          GAME     the loose folder (<build>/bin/game)
#   STAGE    a folder for generated files, emptied first
#   ARCHIVE  the archive to write (<build>/bin/game.dat)
#   GUI      the drawn GUI skin (imageset pages and imagesets) with its fonts
#   ARTGEN, SOUNDGEN, VASKPACK, MKOBJECT  the tools;  FONT  the TTF for picture captions
#   LSAN_SUPP  optional: LeakSanitizer suppressions for the tools of a sanitizer build
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE GAME STAGE ARCHIVE GUI ARTGEN SOUNDGEN VASKPACK MKOBJECT FONT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DemoData.cmake needs -D${var}=...")
  endif()
endforeach()
if(LSAN_SUPP)
  set(ENV{LSAN_OPTIONS} "suppressions=${LSAN_SUPP}")
endif()

# Generated pictures and sounds: staged in a folder of their own, then packed under flat names.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(GLOB recipes ${SOURCE}/art/*.txt)
list(SORT recipes)
execute_process(COMMAND ${ARTGEN} --font ${FONT} --out ${STAGE} ${recipes} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${SOUNDGEN} --list ${SOURCE}/sounds.txt ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
# The GUI skin's pages, their imagesets and the fonts the skin's font files name.
file(GLOB gui_made ${GUI}/*.png ${GUI}/*.imageset ${GUI}/*.ttf)
if(NOT gui_made)
  message(FATAL_ERROR "DemoData.cmake: no drawn GUI skin in ${GUI}")
endif()
file(COPY ${gui_made} DESTINATION ${STAGE})
get_filename_component(archive_dir ${ARCHIVE} DIRECTORY)
file(MAKE_DIRECTORY ${archive_dir})
execute_process(COMMAND ${VASKPACK} ${STAGE} ${ARCHIVE}.part COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${ARCHIVE}.part ${ARCHIVE})

# Text sources and models: copied flat into the loose folder. Files this script wrote before and
# whose source is gone are removed; whatever else lives in the folder is left alone.
file(GLOB texts ${SOURCE}/game.gam ${SOURCE}/locale.xml ${SOURCE}/init.lua ${SOURCE}/levels/*.xml
     ${SOURCE}/scenes/*.xml ${SOURCE}/effects/*.fx ${SOURCE}/lists/*.ifl ${SOURCE}/sheets/*.map
     ${SOURCE}/gui/*.scheme ${SOURCE}/gui/*.looknfeel ${SOURCE}/gui/*.font)
list(SORT texts)
file(GLOB models ${SOURCE}/models/*.txt)
list(SORT models)
file(MAKE_DIRECTORY ${GAME})
set(copied_list ${STAGE}/../copied-texts.txt)
if(EXISTS ${copied_list})
  file(STRINGS ${copied_list} before)
else()
  set(before "")
endif()
set(now "")
foreach(path ${texts})
  get_filename_component(name ${path} NAME)
  list(APPEND now ${name})
  file(COPY_FILE ${path} ${GAME}/${name} ONLY_IF_DIFFERENT)
endforeach()
# Models: each source becomes an ".object" of the same name, written aside and copied like a text.
set(objects ${STAGE}/../objects)
file(REMOVE_RECURSE ${objects})
file(MAKE_DIRECTORY ${objects})
foreach(path ${models})
  get_filename_component(base ${path} NAME_WLE)
  list(APPEND now ${base}.object)
  execute_process(COMMAND ${MKOBJECT} ${path} ${objects}/${base}.object COMMAND_ERROR_IS_FATAL ANY)
  file(COPY_FILE ${objects}/${base}.object ${GAME}/${base}.object ONLY_IF_DIFFERENT)
endforeach()
# What earlier builds laid out here outside this script: the turtle's pack, which only tests read.
list(APPEND before turtle.ani turtle_dive.object)
foreach(name ${before})
  if(NOT name IN_LIST now)
    file(REMOVE ${GAME}/${name})
  endif()
endforeach()
list(JOIN now "\n" text)
file(WRITE ${copied_list} "${text}\n")
