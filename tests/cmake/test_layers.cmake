# The include check of the layers over a tree of its own:
#
#   base      (links nothing)
#   middle    links base (public)
#   hidden    (links nothing)
#   top       links middle (public) and hidden (private)
#   program   a program linking top
#   tests/    a folder no library holds
#
# The tree as written builds. Each case adds one include to one file and
# builds: a case with a message must fail the build with it (the file and
# line, the include, the library it belongs to, what the target links); a
# case without one must build. After each case the file is put back and the
# tree builds again, so the check runs again when a file changes.
#
#   cmake -DKELBRIN_SOURCE_DIR=<tree> -DWORK=<folder> -DGENERATOR=<g> -DMAKE_PROGRAM=<p> -DCXX=<c++>
#         -P test_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(src ${WORK}/src)
set(bin ${WORK}/build)
file(REMOVE_RECURSE ${WORK})

# Writes a file of the tree, one argument a line ('@' for ';', which would
# part the arguments).
function(put path)
  string(JOIN "\n" text ${ARGN})
  string(REPLACE "@" ";" text "${text}")
  file(WRITE ${src}/${path} "${text}\n")
endfunction()

put(CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)"
    "project(layers LANGUAGES CXX)"
    "include(${KELBRIN_SOURCE_DIR}/cmake/layers.cmake)"
    "add_library(base STATIC base/base.cpp)"
    "add_library(middle STATIC middle/middle.cpp)"
    "target_link_libraries(middle PUBLIC base)"
    "add_library(hidden STATIC hidden/hidden.cpp)"
    "add_library(top STATIC top/top.cpp top/top.h)"
    "target_link_libraries(top PUBLIC middle PRIVATE hidden)"
    "foreach(t base middle hidden top)"
    "  target_include_directories(\${t} PUBLIC \${CMAKE_SOURCE_DIR})"
    "endforeach()"
    "add_executable(program program/main.cpp)"
    "target_link_libraries(program PRIVATE top)"
    "kelbrin_check_layers(EXCLUDE tests)")
put(base/base.h "#pragma once" "#include <vector>" "int base()@")
put(base/base.cpp "#include \"base/base.h\"" "int base() { return 1@ }")
put(middle/middle.h "#pragma once" "#include \"base/base.h\"" "int middle()@")
put(middle/middle.cpp "#include \"middle.h\"" "int middle() { return base() + 1@ }")
put(hidden/hidden.h "#pragma once" "int hidden()@")
put(hidden/hidden.cpp "#include \"hidden/hidden.h\"" "int hidden() { return 2@ }")
put(top/top.h "#pragma once" "#include \"middle/middle.h\"" "int top()@")
put(top/top.cpp "#include \"top/top.h\"" "#include \"base/base.h\"" "#include \"hidden/hidden.h\""
    "int top() { return middle() + hidden() + base()@ }")
put(program/main.cpp "#include \"top/top.h\"" "int main() { return top() == 5 ? 0 : 1@ }")
put(tests/helper.h "#pragma once")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${bin} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
                        -DCMAKE_CXX_COMPILER=${CXX}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The tree does not configure:\n${out}")
endif()

set(failures 0)
function(build expect what)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # The message's lines as one, whatever the width it was wrapped at.
  string(REGEX REPLACE "[ \t]*\n[ \t]*" " " flat "${out}")
  if(expect STREQUAL "")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${what}: the build failed:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${what}: the build passed; expected it to fail with\n  ${expect}\n${out}")
  else()
    string(FIND "${flat}" "${expect}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${what}: the build failed without\n  ${expect}\n${out}")
    endif()
  endif()
endfunction()

build("" "the tree as written")

# file | the include added as its last line | the message ("" for none)
set(cases
  "base/base.h|#include \"top/top.h\"|base/base.h:4: includes \"top/top.h\" of top, which base does not link (it links none of the tree's libraries)"
  "base/base.cpp|#include \"../middle/middle.h\"|base/base.cpp:3: includes \"../middle/middle.h\" of middle, which base does not link"
  "base/base.cpp|#include <middle/middle.h>|base/base.cpp:3: includes \"middle/middle.h\" of middle, which base does not link"
  "middle/middle.cpp|#include \"top/top.h\"|middle/middle.cpp:3: includes \"top/top.h\" of top, which middle does not link (it links base)"
  "program/main.cpp|#include \"hidden/hidden.h\"|program/main.cpp:3: includes \"hidden/hidden.h\" of hidden, which program does not link (it links top)"
  "middle/middle.cpp|#include \"tests/helper.h\"|middle/middle.cpp:3: includes \"tests/helper.h\" (tests/helper.h), which no library holds"
  "program/main.cpp|#include \"base/base.h\"|"
  "middle/middle.cpp|#include \"base/base.h\"|"
  "middle/middle.cpp|#include <string>|")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 path)
  list(GET parts 1 line)
  list(LENGTH parts n)
  set(expect "")
  if(n GREATER 2)
    list(GET parts 2 expect)
  endif()
  file(READ ${src}/${path} kept)
  file(APPEND ${src}/${path} "${line}\n")
  build("${expect}" "${path} with ${line}")
  file(WRITE ${src}/${path} "${kept}")
  build("" "${path} put back after ${line}")
endforeach()
