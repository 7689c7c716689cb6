# What a release holds: the programs a user runs, their file properties on Windows, where
# `cmake --install` puts them with the documents, and the packages `cpack` makes (a ZIP from
# the Windows build, a .tar.gz and a .deb from the Linux build).
include(GNUInstallDirs)

# Every program a user gets, in one place; a name without a target yet is skipped. Tests and
# the developer tools (show_answer, bench_baseline) stay out.
set(release_programs cellkeys_a cellkeys_b cellkeys_c cellkeys_d cellkeys_e phskeys_a phskeys_b
                     phskeys_c phskeys_d keyfit melodykeys)
# Each program's file description in Windows (default: the product and the program's name).
foreach(converter cellkeys_a cellkeys_b cellkeys_c cellkeys_d cellkeys_e phskeys_a phskeys_b
                  phskeys_c phskeys_d)
  set(release_description_${converter}
      "${converter}: a melody as the key presses of one handset's ringtone composer")
endforeach()
set(release_description_keyfit "keyfit: checks phone definition files and melodies")
set(release_description_melodykeys "melodykeys: a melody file through a converter, and back")

set(release_package keypress-converters)
set(release_product "Keypress converters")
set(release_authors "the keypress converters authors")
set(release_year 2026)

if(WIN32)
  # The host editor starts a converter from its own folder: the programs sit at the top,
  # beside the documents as text files a Windows user opens.
  set(release_program_dir .)
  set(release_doc_dir .)
else()
  set(release_program_dir ${CMAKE_INSTALL_BINDIR})
  set(release_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${release_package})
endif()

# The properties page of PROGRAM.exe shows the version: a resource compiled into it.
function(add_version_resource program)
  set(description "${release_description_${program}}")
  if(NOT description)
    set(description "${release_product}: ${program}")
  endif()
  set(resource ${CMAKE_BINARY_DIR}/generated/${program}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
  target_sources(${program} PRIVATE ${resource})
  if(BUILD_TESTING)
    add_test(NAME version_resource.${program}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
                     -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/check_version_resource.cmake)
  endif()
endfunction()

foreach(program ${release_programs})
  if(TARGET ${program})
    if(WIN32)
      add_version_resource(${program})
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${release_program_dir})
  endif()
endforeach()

# A document as a Windows user opens it: NAME.txt, CR LF line ends, and a UTF-8 byte order
# mark so that Notepad does not take the Japanese text for the ANSI code page.
function(install_windows_text source name)
  file(READ ${PROJECT_SOURCE_DIR}/${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 byte_order_mark)
  file(WRITE ${CMAKE_BINARY_DIR}/release/${name}.txt "${byte_order_mark}${text}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                              ${PROJECT_SOURCE_DIR}/${source})
  install(FILES ${CMAKE_BINARY_DIR}/release/${name}.txt DESTINATION ${release_doc_dir})
endfunction()

if(WIN32)
  install_windows_text(README.md README)
  install_windows_text(CHANGELOG.md CHANGELOG)
  install_windows_text(LICENSE LICENSE)
else()
  install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${release_doc_dir})
endif()
# Each converter's example: a phone definition file and a job naming it as @DIR@/phone.ini.
install(DIRECTORY examples DESTINATION ${release_doc_dir})

if(BUILD_TESTING)
  # Installs into a fresh folder of the build and runs a converter and keyfit from there.
  add_test(NAME install_smoke
           COMMAND ${CMAKE_COMMAND} -DINSTALL_FROM=${CMAKE_BINARY_DIR}
                   -DROOT=${CMAKE_BINARY_DIR}/install-smoke/root
                   -DWORK=${CMAKE_BINARY_DIR}/install-smoke/work -DWINDOWS=${WIN32}
                   "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DVERSION=${PROJECT_VERSION}
                   -P ${PROJECT_SOURCE_DIR}/cmake/install_smoke.cmake)
endif()

set(CPACK_PACKAGE_NAME ${release_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${release_authors}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Turn melodies into the key presses of handsets' ringtone composers")
set(CPACK_PACKAGE_DESCRIPTION
    "Nine small programs, each of which turns a melody into the exact key presses a person
types into one handset's built-in ringtone composer. A melody editor writes an exchange
file, starts a converter with its path and reads the answer back from the same file. keyfit
checks phone definition files and melodies against a converter and reports every problem.")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # Opened in Explorer, the zip shows the programs at once, ready to copy beside the editor.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${release_authors}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the Depends field from the libraries linked
  else()
    message(STATUS "No dpkg-shlibdeps (Debian: dpkg-dev): the .deb will name no dependencies")
  endif()
endif()
include(CPack)
