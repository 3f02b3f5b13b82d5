# Included from vga_/CMakeLists.txt, whose variables it reads (program_link_options,
# sdl_module_needs and sdl_module_exports).
if(NOT EMSCRIPTEN)
  # How tools/dos-cc builds a program written for the DOS compilers of the time,
  # for it to read from dos-cc/settings.sh in the build folder. Such a program is
  # built once: the cycle-counting pass puts its own code on the emulated clock
  # (dos_compilers/compiled_code.h), and it and the platform's calls keep the set speed with
  # a single comparison when nothing waits, so a second, paced copy would gain nothing.
  # clang compiles it, as the one compiler that takes Microsoft's inline
  # assembly blocks (-fasm-blocks); the project's compiler links it to the platform.
  find_program(DOS_CC_C_COMPILER NAMES clang clang-14 REQUIRED)
  find_program(DOS_CC_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)
  set(dos_cc_compile_options
    -include ${CMAKE_CURRENT_SOURCE_DIR}/dos_compilers/include/vga_dos/builtins.h
    -fasm-blocks
    -fPIE
    # Locals start at zero, so that a program that reads one before setting it reads the same each run.
    -ftrivial-auto-var-init=zero
    -enable-trivial-auto-var-init-zero-knowing-it-will-be-removed-from-clang
    # Code of the time relied on 16-bit integers that wrap, pointers of any type to any memory,
    # and loops that wait on memory the program does not change.
    -fwrapv
    -fno-strict-aliasing
    -fno-finite-loops
    -fpass-plugin=$<TARGET_FILE:dos_cycle_counting>
  )
  # The dialects that take the most of that time's code: C that still takes
  # C89's implicit int and declarations (warned of, for a 64-bit pointer does not
  # fit an int), and C++ before C++11, with register and without the later keywords.
  # A C program's main stays main to the compiler (tools/dos_cc/dos_source.cpp), and takes the
  # forms of the time without a word: void, one parameter.
  set(dos_cc_c_options -std=gnu99 -Wno-main -Wno-main-return-type)
  set(dos_cc_cxx_options -std=gnu++98)
  # Without an -O of the program's, -O0. The emulated time is the same at every
  # level (the pass costs the code as clang first writes it) and a wait through
  # a plain pointer reads at each turn at -O2 too (its loop calls the platform's
  # look), but -O0 also runs what leans on behaviour the options above leave
  # undefined (a read past an array's end) as the compilers of the time did.
  set(dos_cc_default_optimisation -O0)

  # The files and flags that link target: its libraries and theirs, in any order
  # (the link groups them).
  function(collect_link_libraries target result)
    set(pending ${target})
    set(seen)
    set(libraries)
    while(pending)
      list(POP_FRONT pending item)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(item IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${item})
      if(NOT TARGET ${item})
        list(APPEND libraries ${item})
        continue()
      endif()
      get_target_property(type ${item} TYPE)
      get_target_property(imported ${item} IMPORTED)
      if(imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
        # By its file: an imported target is known only where it was found.
        get_target_property(location ${item} IMPORTED_LOCATION)
        if(NOT location)
          # Found for a configuration only, as FindZLIB does.
          get_target_property(configurations ${item} IMPORTED_CONFIGURATIONS)
          list(GET configurations 0 configuration)
          get_target_property(location ${item} IMPORTED_LOCATION_${configuration})
        endif()
        list(APPEND libraries ${location})
      elseif(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND libraries $<TARGET_FILE:${item}>)
      endif()
      get_target_property(dependencies ${item} INTERFACE_LINK_LIBRARIES)
      if(dependencies)
        list(APPEND pending ${dependencies})
      endif()
    endwhile()
    set(${result} ${libraries} PARENT_SCOPE)
  endfunction()

  collect_link_libraries(vga_startup_dos_compiled dos_cc_libraries)
  get_directory_property(dos_cc_link_options LINK_OPTIONS)
  list(APPEND dos_cc_link_options ${program_link_options})
  # A bash array of the list's items, quoted.
  function(bash_array name list result)
    set(line "${name}=(")
    foreach(item IN LISTS list)
      string(APPEND line " '${item}'")
    endforeach()
    set(${result} "${line} )\n" PARENT_SCOPE)
  endfunction()
  # The settings file, given where the source preparer, the headers, the list
  # of the file calls that take DOS's names and the libraries are, and how a
  # program links.
  function(write_dos_cc_settings file preparer headers symbols compile_options link_options libraries)
    bash_array(compile_options "${compile_options}" compile_options_line)
    bash_array(c_options "${dos_cc_c_options}" c_options_line)
    bash_array(cxx_options "${dos_cc_cxx_options}" cxx_options_line)
    bash_array(link_options "${link_options}" link_options_line)
    bash_array(platform_libraries "${libraries}" libraries_line)
    file(GENERATE OUTPUT ${file} CONTENT
      "# Written by the build for tools/dos-cc.\n\
dos_source='${preparer}'\n\
c_compiler='${DOS_CC_C_COMPILER}'\n\
cxx_compiler='${DOS_CC_CXX_COMPILER}'\n\
dos_headers='${headers}'\n\
default_optimisation='${dos_cc_default_optimisation}'\n\
linker='${CMAKE_CXX_COMPILER}'\n\
objcopy='${CMAKE_OBJCOPY}'\n\
file_name_symbols='${symbols}'\n\
${compile_options_line}${c_options_line}${cxx_options_line}${link_options_line}${libraries_line}")
  endfunction()
  set(dos_headers ${CMAKE_CURRENT_SOURCE_DIR}/dos_compilers/include)
  set(file_name_symbols ${CMAKE_CURRENT_SOURCE_DIR}/dos_compilers/file_names.symbols)
  write_dos_cc_settings(${CMAKE_BINARY_DIR}/dos-cc/settings.sh $<TARGET_FILE:dos_source> ${dos_headers} ${file_name_symbols}
                        "${dos_cc_compile_options}" "${dos_cc_link_options}" "${dos_cc_libraries}")

  # tools/dos-cc installed (cmake --install) beside the rest: the programs in
  # bin, the platform's libraries, the SDL module and the source preparer in
  # lib/vga_programs, the headers in include/vga_programs. The installed
  # tools/dos-cc finds them from its own folder, the prefix ($dos_cc_root in its
  # settings, which end each quoted path and start it again around it), and the
  # programs it links find the module there, as our programs do (RUNPATH).
  set(installed_libraries_folder lib/vga_programs)
  set(installed_root [['"$dos_cc_root"']])
  set(installed_libraries "${installed_root}/${installed_libraries_folder}")
  set(installed_headers "${installed_root}/include/vga_programs")
  list(TRANSFORM dos_cc_compile_options REPLACE "^${dos_headers}" "${installed_headers}"
       OUTPUT_VARIABLE installed_compile_options)
  list(TRANSFORM installed_compile_options REPLACE "^-fpass-plugin=.*"
       "-fpass-plugin=${installed_libraries}/$<TARGET_FILE_NAME:dos_cycle_counting>")
  list(TRANSFORM dos_cc_link_options REPLACE "${CMAKE_CURRENT_BINARY_DIR}" "${installed_libraries}"
       OUTPUT_VARIABLE installed_link_options)
  list(APPEND installed_link_options -Wl,-rpath,${installed_libraries})
  set(platform_archives ${dos_cc_libraries})
  list(FILTER platform_archives INCLUDE REGEX "^\\$<TARGET_FILE:")
  list(TRANSFORM dos_cc_libraries REPLACE "^\\$<TARGET_FILE:" "${installed_libraries}/$<TARGET_FILE_NAME:"
       OUTPUT_VARIABLE installed_platform_libraries)
  set(installed_settings ${CMAKE_BINARY_DIR}/dos-cc/installed-settings.sh)
  write_dos_cc_settings(${installed_settings} ${installed_libraries}/$<TARGET_FILE_NAME:dos_source> ${installed_headers}
                        ${installed_libraries}/file_names.symbols
                        "${installed_compile_options}" "${installed_link_options}" "${installed_platform_libraries}")
  install(FILES ${platform_archives} ${sdl_module_needs} ${sdl_module_exports} DESTINATION ${installed_libraries_folder})
  install(FILES ${installed_settings} DESTINATION ${installed_libraries_folder} RENAME dos-cc-settings.sh)
  install(FILES ${file_name_symbols} DESTINATION ${installed_libraries_folder})
  install(TARGETS vga_sdl LIBRARY DESTINATION ${installed_libraries_folder})
  install(TARGETS dos_source RUNTIME DESTINATION ${installed_libraries_folder})
  install(TARGETS dos_cycle_counting LIBRARY DESTINATION ${installed_libraries_folder})
  install(DIRECTORY dos_compilers/include/ DESTINATION include/vga_programs)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/dos-cc DESTINATION bin)
  set_property(GLOBAL PROPERTY VGA_INSTALLED_RUNPATH "$ORIGIN/../${installed_libraries_folder}")

  # What a program that tools/dos-cc builds depends on, wherever it is added:
  # the platform's libraries, the compilers' headers and the driver itself.
  file(GLOB dos_compiler_headers CONFIGURE_DEPENDS dos_compilers/include/*.h dos_compilers/include/vga_dos/*.h)
  set_property(GLOBAL PROPERTY VGA_DOS_CC_DEPENDENCIES ${dos_cc_libraries} ${dos_compiler_headers}
               ${PROJECT_SOURCE_DIR}/tools/dos-cc ${CMAKE_BINARY_DIR}/dos-cc/settings.sh dos_source dos_cycle_counting
               ${file_name_symbols}
               ${sdl_module_needs} ${sdl_module_exports})
endif()

# A DOS program. Ours (C++ with the vga_ header): its main becomes dos_main,
# which the platform's start-up calls, and it is built twice, as written and
# to keep a set processor speed; it sees the vga_ header and the DOS services,
# nothing else of ours. One written for the DOS compilers (any C source, or
# DOS_CC among the arguments): built by tools/dos-cc, as a person would build it.
function(add_dos_program name)
  set(sources ${ARGN})
  list(FILTER sources EXCLUDE REGEX "^DOS_CC$")
  set(c_sources ${sources})
  list(FILTER c_sources INCLUDE REGEX "\\.[cC]$")
  if(NOT sources STREQUAL ARGN OR c_sources)
    add_dos_compiled_program(${name} ${sources})
    return()
  endif()
  add_executable(${name} ${ARGN})
  if(NOT EMSCRIPTEN)
    # Holding and exporting what the SDL module takes from it (program_link_options).
    get_property(link_options GLOBAL PROPERTY VGA_PROGRAM_LINK_OPTIONS)
    get_property(link_depends GLOBAL PROPERTY VGA_PROGRAM_LINK_DEPENDS)
    target_link_options(${name} PRIVATE ${link_options})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${link_depends})
    add_dependencies(${name} vga_sdl_needs)
  endif()
  target_compile_definitions(${name} PRIVATE main=dos_main)
  # The same sources again, built to keep a set processor speed.
  add_library(${name}_paced OBJECT ${ARGN})
  target_compile_definitions(${name}_paced PRIVATE main=dos_main_paced VGA_PACED_PROGRAM)
  target_include_directories(${name}_paced PRIVATE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  target_link_libraries(${name}_paced PRIVATE vga_dos)
  target_link_libraries(${name} PRIVATE vga_startup ${name}_paced)
  # One after the other, so that a generated source is made once.
  add_dependencies(${name} ${name}_paced)
  set_property(GLOBAL APPEND PROPERTY VGA_PROGRAMS ${name})
  if(EMSCRIPTEN)
    add_web_page(${name})
  endif()
endfunction()

# The program, in the programs' folder, made by tools/dos-cc from the sources on this build's platform.
function(add_dos_compiled_program name)
  set(executable ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]" OUTPUT_VARIABLE sources)
  get_property(dependencies GLOBAL PROPERTY VGA_DOS_CC_DEPENDENCIES)
  add_custom_command(
    OUTPUT ${executable}
    COMMAND ${CMAKE_COMMAND} -E env DOS_CC_BUILD=${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/tools/dos-cc -o ${executable} ${sources}
    DEPENDS ${sources} ${dependencies}
    COMMENT "Building ${name} with tools/dos-cc"
  )
  add_custom_target(${name} ALL DEPENDS ${executable})
  # The libraries, the source preparer and what the SDL module takes are made first.
  add_dependencies(${name} vga_startup_dos_compiled dos_source vga_sdl_needs)
  set_property(GLOBAL APPEND PROPERTY VGA_PROGRAMS ${name})
endfunction()
