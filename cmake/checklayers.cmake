# Checks one target's includes against its links (see layers.cmake):
#   cmake -DLAYERS_CONFIG=<target>.cmake -DLAYERS_STAMP=<file> -DLAYERS_DEPFILE=<file> -P checklayers.cmake
# The configuration names the target, the tree, its sources, the libraries it
# may include (LAYERS_ALLOWED) and which library holds which folder. An
# include is looked for as the compiler does: a quoted one beside the file
# that includes it first, then from the tree's root; one in angle brackets
# from the root only. An include found in neither place is not the tree's
# (the system's, Qt's, a generated file) and is not checked. A header of the
# target's own folders is read in turn; another library's headers are that
# library's to check. Every include outside the target's links is reported;
# the stamp is written only when there is none, the dependency file (every
# file read) always.
cmake_minimum_required(VERSION 3.25)
include(${LAYERS_CONFIG})

set(queue ${LAYERS_SOURCES})
set(read)
set(problems)

# The line of text in file rel, for the message.
function(_layers_line rel text out)
  file(READ ${LAYERS_ROOT}/${rel} content)
  string(FIND "${content}" "${text}" at)
  set(number 0)
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks number)
  endif()
  math(EXPR number "${number} + 1")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

while(queue)
  list(POP_FRONT queue rel)
  if(rel IN_LIST read)
    continue()
  endif()
  list(APPEND read ${rel})
  get_filename_component(here ${rel} DIRECTORY)
  file(STRINGS ${LAYERS_ROOT}/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^\">]+)[\">]")
      continue()
    endif()
    set(quoted ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(found)
    if(quoted STREQUAL "\"" AND EXISTS ${LAYERS_ROOT}/${here}/${name})
      set(found ${LAYERS_ROOT}/${here}/${name})
    elseif(EXISTS ${LAYERS_ROOT}/${name})
      set(found ${LAYERS_ROOT}/${name})
    endif()
    if(NOT found OR IS_DIRECTORY ${found})
      continue()
    endif()
    cmake_path(SET found NORMALIZE ${found})
    cmake_path(IS_PREFIX LAYERS_ROOT ${found} NORMALIZE in_tree)
    cmake_path(IS_PREFIX LAYERS_BUILD ${found} NORMALIZE in_build)
    if(NOT in_tree OR in_build)
      continue()
    endif()
    file(RELATIVE_PATH target_rel ${LAYERS_ROOT} ${found})
    get_filename_component(folder ${target_rel} DIRECTORY)
    list(FIND LAYERS_FOLDERS "${folder}" at)
    if(at EQUAL -1)
      _layers_line(${rel} "${line}" number)
      list(APPEND problems
           "${rel}:${number}: includes \"${name}\" (${target_rel}), which no library holds")
      continue()
    endif()
    list(GET LAYERS_OWNERS ${at} owner)
    if(owner STREQUAL LAYERS_TARGET)
      list(APPEND queue ${target_rel})
    elseif(NOT owner IN_LIST LAYERS_ALLOWED)
      _layers_line(${rel} "${line}" number)
      if(LAYERS_LINKS)
        string(JOIN ", " links ${LAYERS_LINKS})
      else()
        set(links "none of the tree's libraries")
      endif()
      list(APPEND problems
           "${rel}:${number}: includes \"${name}\" of ${owner}, which ${LAYERS_TARGET} does not link (it links ${links})")
    endif()
  endforeach()
endwhile()

# The files read: the check runs again when one of them changes.
set(deps)
foreach(rel IN LISTS read)
  string(REPLACE " " "\\ " path "${LAYERS_ROOT}/${rel}")
  string(APPEND deps " \\\n  ${path}")
endforeach()
string(REPLACE " " "\\ " stamp "${LAYERS_STAMP}")
file(WRITE ${LAYERS_DEPFILE} "${stamp}:${deps}\n")

if(problems)
  list(LENGTH problems count)
  list(TRANSFORM problems PREPEND " ")
  string(JOIN "\n" text ${problems})
  message(FATAL_ERROR "${LAYERS_TARGET} includes outside its links (${count}):\n${text}\n"
                      "Link the library that holds the header, or move the code to a folder both may include.")
endif()
file(TOUCH ${LAYERS_STAMP})
