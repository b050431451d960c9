# Plugins and programs built with their resources.
#
# A library carries its resources (binary forms keyed by class name, a version resource,
# icons, named bitmaps) in the ELF section ".kstres". The resource compiler kstrc
# (engine/tools/kstrc) turns the form files of the source tree (text or binary .dfm) into
# binary forms and writes a generated source that places the section in the object file;
# the file-information reader finds it again without loading the library.
#
#   kst_plugin(<target>
#     SOURCES <file>...                 the plugin's sources
#     OUTPUT_DIR <dir>                  where the library goes (root/Dx, root/Plugins/D7, a test folder)
#     [OUTPUT_NAME <name>]              file name without extension (default: <target>)
#     [SUFFIX <.ext>]                   extension (default: .kst; a model's plugin uses .ooP)
#     [LIBS <lib>...]                   further libraries (kstwidgets, Qt6::Widgets ...)
#     [FORMS <file.dfm>...]             form resources, each keyed by its root object's class
#     [ICONS [<NAME>=]<file>...]        PNG or ICO icons; the name defaults to the file's
#                                       base name in upper case
#     [BITMAPS <NAME>=<file>...]        named bitmaps (BMP or PNG), e.g. MENUBMP=menu.bmp
#     [VERSION <Name>=<Value>...]       version resource values; they replace the defaults
#                                       of KST_VERSION_DEFAULTS by name
#     [NO_VERSION]                      no version resource at all
#     [NO_ENGINE])                      not linked with the engine library
#
#   kst_resource_program(<target> SOURCES ... [LIBS ...] [FORMS ...] [ICONS ...]
#                        [BITMAPS ...] [VERSION ...] [NO_VERSION] [OUTPUT_DIR <dir>])
#     a program with its resources, in root/bin unless OUTPUT_DIR says otherwise.
#
#   kst_add_resources(<target> [FORMS ...] [ICONS ...] [BITMAPS ...] [VERSION ...]
#                     [NO_VERSION] [FILE_NAME <name>])
#     adds resources to any existing library or program target.

# Values every version resource starts from; a plugin's VERSION entries replace them.
set(KST_VERSION_DEFAULTS
    "FileVersion=${PROJECT_VERSION}"
    "ProductVersion=${PROJECT_VERSION}"
    "ProductName=Kestrel"
    "CompanyName=Veltrano"
    "LegalCopyright=Copyright (C) Veltrano"
    CACHE INTERNAL "Default values of the version resources")

function(kst_add_resources target)
  cmake_parse_arguments(ARG "NO_VERSION" "FILE_NAME" "FORMS;ICONS;BITMAPS;VERSION" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kst_add_resources(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/kstres/${target}_kstres.cpp)
  set(blob ${CMAKE_CURRENT_BINARY_DIR}/kstres/${target}.kstres)
  set(args -o ${gen} --blob ${blob})
  set(deps)

  foreach(f IN LISTS ARG_FORMS)
    get_filename_component(abs "${f}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args --form ${abs})
    list(APPEND deps ${abs})
  endforeach()

  foreach(kind ICONS BITMAPS)
    if(kind STREQUAL "ICONS")
      set(opt --icon)
    else()
      set(opt --bitmap)
    endif()
    foreach(entry IN LISTS ARG_${kind})
      if(entry MATCHES "^([^=]+)=(.+)$")
        set(name ${CMAKE_MATCH_1})
        set(file ${CMAKE_MATCH_2})
        get_filename_component(abs "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND args ${opt} "${name}=${abs}")
      else()
        if(kind STREQUAL "BITMAPS")
          message(FATAL_ERROR "kst_add_resources(${target}): a bitmap needs a name: NAME=file, got '${entry}'")
        endif()
        get_filename_component(abs "${entry}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND args ${opt} "${abs}")
      endif()
      list(APPEND deps ${abs})
    endforeach()
  endforeach()

  if(NOT ARG_NO_VERSION)
    if(ARG_FILE_NAME)
      list(APPEND args --version "OriginalFilename=${ARG_FILE_NAME}")
    endif()
    list(APPEND args --version "InternalName=${target}" --version "FileDescription=${target}")
    foreach(v IN LISTS KST_VERSION_DEFAULTS ARG_VERSION)
      if(NOT v MATCHES "^[^=]+=")
        message(FATAL_ERROR "kst_add_resources(${target}): a version value is Name=Value, got '${v}'")
      endif()
      list(APPEND args --version "${v}")
    endforeach()
  endif()

  add_custom_command(OUTPUT ${gen} ${blob}
    COMMAND kstrc ${args}
    DEPENDS kstrc ${deps}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${gen})
endfunction()

function(kst_plugin target)
  cmake_parse_arguments(ARG "NO_VERSION;NO_ENGINE" "OUTPUT_DIR;OUTPUT_NAME;SUFFIX"
                        "SOURCES;LIBS;FORMS;ICONS;BITMAPS;VERSION" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kst_plugin(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_OUTPUT_DIR)
    message(FATAL_ERROR "kst_plugin(${target}): OUTPUT_DIR is required (root/Dx, root/Plugins/D7, a test folder)")
  endif()
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${target})
  endif()
  if(NOT DEFINED ARG_SUFFIX)
    set(ARG_SUFFIX .kst)
  endif()

  add_library(${target} MODULE ${ARG_SOURCES})
  if(NOT ARG_NO_ENGINE)
    target_link_libraries(${target} PRIVATE kstengine)
    # "Built with the engine" is the engine among the plugin's DT_NEEDED entries. A linker
    # that drops unused libraries (--as-needed, the toolchain's default outside sanitizer
    # builds) would drop it from a plugin that calls nothing of it yet, so that the answer
    # depended on the build type; the engine is named as needed in every build.
    target_link_options(${target} PRIVATE
      "LINKER:--push-state,--no-as-needed" "$<TARGET_FILE:kstengine>" "LINKER:--pop-state")
  endif()
  if(ARG_LIBS)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  endif()

  # The engine and widget libraries live in root/lib; the plugin finds them relative to
  # its own folder, so the installation root can move.
  file(RELATIVE_PATH rel ${ARG_OUTPUT_DIR} ${KST_ROOT}/lib)
  if(rel STREQUAL "")
    set(rpath "\$ORIGIN")
  else()
    set(rpath "\$ORIGIN/${rel}")
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX "${ARG_SUFFIX}"
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    BUILD_RPATH "${rpath}"
    INSTALL_RPATH "${rpath}")

  set(version_args)
  if(ARG_NO_VERSION)
    set(version_args NO_VERSION)
  endif()
  kst_add_resources(${target}
    FILE_NAME "${ARG_OUTPUT_NAME}${ARG_SUFFIX}"
    FORMS ${ARG_FORMS} ICONS ${ARG_ICONS} BITMAPS ${ARG_BITMAPS} VERSION ${ARG_VERSION}
    ${version_args})
endfunction()

function(kst_resource_program target)
  cmake_parse_arguments(ARG "NO_VERSION" "OUTPUT_DIR" "SOURCES;LIBS;FORMS;ICONS;BITMAPS;VERSION"
                        ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kst_resource_program(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  kst_program(${target} SOURCES ${ARG_SOURCES} LIBS kstengine ${ARG_LIBS})
  if(ARG_OUTPUT_DIR)
    file(RELATIVE_PATH rel ${ARG_OUTPUT_DIR} ${KST_ROOT}/lib)
    set_target_properties(${target} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
      BUILD_RPATH "\$ORIGIN/${rel}")
  endif()
  set(version_args)
  if(ARG_NO_VERSION)
    set(version_args NO_VERSION)
  endif()
  kst_add_resources(${target}
    FILE_NAME ${target}
    FORMS ${ARG_FORMS} ICONS ${ARG_ICONS} BITMAPS ${ARG_BITMAPS} VERSION ${ARG_VERSION}
    ${version_args})
endfunction()
