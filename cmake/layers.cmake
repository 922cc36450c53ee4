# The layers, enforced by the build: a library's code includes only the
# folders of the libraries it links (itself, what it links and what those
# pass on through their public links). Includes are written from the tree's
# root ("masters/files/yucho.h") and every library has the whole tree as its
# include root, so the compiler alone takes any include; this check makes an
# include outside a library's links a build error that names the file, the
# include and the link it lacks.
#
# kelbrin_check_layers(EXCLUDE <folder>...) is called once every target is
# defined. Each library and program with sources in the tree (outside the
# excluded folders: tests, benchmarks, fuzz targets) gets a step
# <target>_layers that its build waits on: checklayers.cmake reads the
# includes of the target's sources and of the headers of its own folders they
# include, again whenever one of those files changes. A folder belongs to the
# library whose sources lie in it; a program has no folder of its own unless
# no library holds the folder of its sources.

set(KELBRIN_LAYERS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/checklayers.cmake)

# The targets of dir and of every directory below it.
function(_kelbrin_layers_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kelbrin_layers_targets(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The target's sources in the tree, relative to its root; generated sources
# and those in the excluded folders are left out.
function(_kelbrin_layers_sources target excluded out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(result)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE in_tree)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE in_build)
    if(NOT in_tree OR in_build)
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
    string(REGEX REPLACE "/.*" "" top "${rel}")
    if(top IN_LIST excluded)
      continue()
    endif()
    list(APPEND result ${rel})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The folders of a list of relative paths.
function(_kelbrin_layers_folders paths out)
  set(result)
  foreach(p IN LISTS paths)
    get_filename_component(folder ${p} DIRECTORY)
    list(APPEND result "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The entries of a link list that name checked targets (generator
# expressions such as the $<LINK_ONLY:...> of a private link are no link a
# header may use).
function(_kelbrin_layers_named links checked out)
  set(result)
  foreach(l IN LISTS links)
    if(l IN_LIST checked)
      list(APPEND result ${l})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(kelbrin_check_layers)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  _kelbrin_layers_targets(${CMAKE_SOURCE_DIR} all)

  # The targets to check, and the folders of the libraries among them.
  set(checked)
  set(owner_folders)
  set(owner_targets)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _kelbrin_layers_sources(${t} "${L_EXCLUDE}" sources)
    if(NOT sources)
      continue()
    endif()
    list(APPEND checked ${t})
    set(sources_${t} ${sources})
    if(type STREQUAL "EXECUTABLE")
      continue()
    endif()
    _kelbrin_layers_folders("${sources}" folders)
    foreach(folder IN LISTS folders)
      list(FIND owner_folders "${folder}" at)
      if(NOT at EQUAL -1)
        list(GET owner_targets ${at} other)
        message(FATAL_ERROR "The folder ${folder}/ holds sources of two libraries, ${other} and ${t}")
      endif()
      list(APPEND owner_folders "${folder}")
      list(APPEND owner_targets ${t})
    endforeach()
  endforeach()

  set(dir ${CMAKE_BINARY_DIR}/layers)
  foreach(t IN LISTS checked)
    # What the target may include: itself and its links, with what they pass on.
    get_target_property(direct ${t} LINK_LIBRARIES)
    if(NOT direct)
      set(direct)
    endif()
    _kelbrin_layers_named("${direct}" "${checked}" links)
    set(allowed)
    set(queue ${links})
    while(queue)
      list(POP_FRONT queue l)
      if(l IN_LIST allowed)
        continue()
      endif()
      list(APPEND allowed ${l})
      get_target_property(passed ${l} INTERFACE_LINK_LIBRARIES)
      if(passed)
        _kelbrin_layers_named("${passed}" "${checked}" more)
        list(APPEND queue ${more})
      endif()
    endwhile()
    # A program's own folders: those of its sources that no library holds.
    _kelbrin_layers_folders("${sources_${t}}" own)
    set(programs_own)
    foreach(folder IN LISTS own)
      if(NOT folder IN_LIST owner_folders)
        list(APPEND programs_own "${folder}")
      endif()
    endforeach()

    set(config ${dir}/${t}.cmake)
    set(stamp ${dir}/${t}.checked)
    set(depfile ${dir}/${t}.d)
    # Each folder of the program's own maps to the program.
    set(folders ${owner_folders})
    set(owners ${owner_targets})
    foreach(folder IN LISTS programs_own)
      list(APPEND folders "${folder}")
      list(APPEND owners ${t})
    endforeach()
    string(JOIN "\n" content
      "set(LAYERS_TARGET \"${t}\")"
      "set(LAYERS_ROOT \"${CMAKE_SOURCE_DIR}\")"
      "set(LAYERS_BUILD \"${CMAKE_BINARY_DIR}\")"
      "set(LAYERS_SOURCES \"${sources_${t}}\")"
      "set(LAYERS_LINKS \"${links}\")"
      "set(LAYERS_ALLOWED \"${allowed}\")"
      "set(LAYERS_FOLDERS \"${folders}\")"
      "set(LAYERS_OWNERS \"${owners}\")"
      "")
    # Written only when it changed, so that a new configuration alone does
    # not check again.
    file(CONFIGURE OUTPUT ${config} CONTENT "${content}" @ONLY)

    set(inputs)
    foreach(src IN LISTS sources_${t})
      list(APPEND inputs ${CMAKE_SOURCE_DIR}/${src})
    endforeach()
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DLAYERS_CONFIG=${config} -DLAYERS_STAMP=${stamp} -DLAYERS_DEPFILE=${depfile}
              -P ${KELBRIN_LAYERS_SCRIPT}
      DEPENDS ${KELBRIN_LAYERS_SCRIPT} ${config} ${inputs}
      DEPFILE ${depfile}
      COMMENT "Checking the includes of ${t} against its links"
      VERBATIM)
    add_custom_target(${t}_layers DEPENDS ${stamp})
    add_dependencies(${t} ${t}_layers)
  endforeach()
endfunction()
