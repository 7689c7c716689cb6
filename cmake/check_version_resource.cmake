# Fails unless the Windows program PROGRAM carries a version resource of VERSION (the file
# properties Windows shows), and prints what it holds:
#   cmake -DPROGRAM=path/to/program.exe -DVERSION=1.1.0 -P check_version_resource.cmake
#
# The resource is a VS_VERSIONINFO block: the key "VS_VERSION_INFO", a VS_FIXEDFILEINFO with
# the version as numbers, then strings such as "FileVersion" with their values, all UTF-16LE.

cmake_minimum_required(VERSION 3.25)

get_filename_component(file_name "${PROGRAM}" NAME)

# The little-endian number of `size` bytes at `offset` of PROGRAM.
function(read_number offset size out)
  file(READ "${PROGRAM}" hex OFFSET ${offset} LIMIT ${size} HEX)
  string(REGEX MATCHALL ".." digits "${hex}")
  list(REVERSE digits)
  string(JOIN "" hex ${digits})
  math(EXPR value "0x0${hex}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# Only the resource section (.rsrc) is read: its place is in the section table, which
# follows the PE header's file header (20 bytes) and optional header.
read_number(60 4 header)  # e_lfanew: where the PE header starts
math(EXPR count_field "${header} + 6")
read_number(${count_field} 2 section_count)
math(EXPR optional_size_field "${header} + 20")
read_number(${optional_size_field} 2 optional_size)
math(EXPR section "${header} + 24 + ${optional_size}")
set(bytes "")
foreach(index RANGE 1 ${section_count})
  file(READ "${PROGRAM}" name OFFSET ${section} LIMIT 8 HEX)
  if(name STREQUAL "2e72737263000000")  # ".rsrc"
    math(EXPR size_field "${section} + 16")
    math(EXPR start_field "${section} + 20")
    read_number(${size_field} 4 size)
    read_number(${start_field} 4 start)
    file(READ "${PROGRAM}" bytes OFFSET ${start} LIMIT ${size} HEX)
    break()
  endif()
  math(EXPR section "${section} + 40")
endforeach()
if(bytes STREQUAL "")
  message(FATAL_ERROR "${PROGRAM}: no resource section")
endif()

# The hex digits of TEXT (ASCII) as UTF-16LE, without the terminating zero.
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Where the hex digits PATTERN start in `bytes` at a whole byte at or after byte FROM
# (-1 when nowhere).
function(find_bytes pattern from out)
  math(EXPR position "2 * ${from}")
  while(TRUE)
    string(SUBSTRING "${bytes}" ${position} -1 rest)
    string(FIND "${rest}" "${pattern}" found)
    if(found EQUAL -1)
      set(${out} -1 PARENT_SCOPE)
      return()
    endif()
    math(EXPR position "${position} + ${found}")
    math(EXPR odd "${position} % 2")
    if(NOT odd)
      math(EXPR byte "${position} / 2")
      set(${out} ${byte} PARENT_SCOPE)
      return()
    endif()
    math(EXPR position "${position} + 1")
  endwhile()
endfunction()

# The little-endian 32-bit number at byte OFFSET.
function(read_dword offset out)
  math(EXPR position "2 * ${offset}")
  string(SUBSTRING "${bytes}" ${position} 8 hex)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" hex "${hex}")
  math(EXPR value "0x${hex}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The value of the version string KEY: UTF-16LE text after the key's terminating zero and
# the padding to a 4-byte boundary, up to its own zero.
function(read_string key start out)
  utf16_hex("${key}" pattern)
  find_bytes("${pattern}0000" ${start} found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${PROGRAM}: no \"${key}\" in the version resource")
  endif()
  string(LENGTH "${key}" length)
  math(EXPR position "2 * (${found} + 2 * ${length} + 2)")
  string(SUBSTRING "${bytes}" ${position} 4 unit)
  if(unit STREQUAL "0000")
    math(EXPR position "${position} + 4")
  endif()
  set(value "")
  while(TRUE)
    string(SUBSTRING "${bytes}" ${position} 4 unit)
    if(unit STREQUAL "0000" OR unit STREQUAL "")
      break()
    endif()
    string(SUBSTRING "${unit}" 2 2 high)
    if(NOT high STREQUAL "00")
      message(FATAL_ERROR "${PROGRAM}: \"${key}\" holds a character beyond ASCII")
    endif()
    string(SUBSTRING "${unit}" 0 2 low)
    math(EXPR code "0x${low}")
    string(ASCII ${code} character)
    string(APPEND value "${character}")
    math(EXPR position "${position} + 4")
  endwhile()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

utf16_hex("VS_VERSION_INFO" pattern)
find_bytes("${pattern}0000" 0 info)
if(info EQUAL -1)
  message(FATAL_ERROR "${PROGRAM}: no version resource (VS_VERSION_INFO)")
endif()

find_bytes("bd04effe" ${info} fixed)  # VS_FIXEDFILEINFO's signature, 0xFEEF04BD
math(EXPR fixed_latest "${info} + 40")  # right after the key and its padding
if(fixed EQUAL -1 OR fixed GREATER fixed_latest)
  message(FATAL_ERROR "${PROGRAM}: no VS_FIXEDFILEINFO after VS_VERSION_INFO")
endif()
# dwFileVersionMS, dwFileVersionLS, dwProductVersionMS, dwProductVersionLS follow the
# signature and the structure version; each holds two 16-bit parts.
foreach(field file product)
  if(field STREQUAL "file")
    math(EXPR high_offset "${fixed} + 8")
  else()
    math(EXPR high_offset "${fixed} + 16")
  endif()
  math(EXPR low_offset "${high_offset} + 4")
  read_dword(${high_offset} high)
  read_dword(${low_offset} low)
  math(EXPR major "${high} >> 16")
  math(EXPR minor "${high} & 0xFFFF")
  math(EXPR patch "${low} >> 16")
  math(EXPR build "${low} & 0xFFFF")
  set(${field}_number "${major}.${minor}.${patch}.${build}")
endforeach()

read_string(FileVersion ${fixed} file_version)
read_string(ProductVersion ${fixed} product_version)
read_string(OriginalFilename ${fixed} original_name)
read_string(FileDescription ${fixed} description)

set(problems "")
foreach(number ${file_number} ${product_number})
  if(NOT number STREQUAL "${VERSION}.0")
    string(APPEND problems "\n  version number ${number}, expected ${VERSION}.0")
  endif()
endforeach()
foreach(text "${file_version}" "${product_version}")
  if(NOT text STREQUAL "${VERSION}")
    string(APPEND problems "\n  version text \"${text}\", expected \"${VERSION}\"")
  endif()
endforeach()
if(NOT original_name STREQUAL "${file_name}")
  string(APPEND problems "\n  OriginalFilename \"${original_name}\", expected \"${file_name}\"")
endif()
if(problems)
  message(FATAL_ERROR "${PROGRAM}:${problems}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo
                "${file_name}: FileVersion ${file_version} (${file_number}), ${description}")
