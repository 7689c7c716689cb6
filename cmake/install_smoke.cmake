# Runs the installed programs as a user would: cellkeys_a on its installed example, and keyfit.
#   cmake -DROOT=FOLDER -DWORK=FOLDER -DVERSION=1.1.0 [-DINSTALL_FROM=BUILD] [-DWINDOWS=ON]
#         [-DEMULATOR=wine] [-DANSWER=FILE] -P install_smoke.cmake
#
# ROOT is the installed tree or an unpacked package: programs in bin/ and documents in
# share/doc/keypress-converters/, or with WINDOWS both at its top. INSTALL_FROM first installs
# that build folder into a fresh ROOT. EMULATOR starts the programs (Wine for the Windows
# build); ANSWER is a file the converter's answer must equal byte for byte.

cmake_minimum_required(VERSION 3.25)

if(INSTALL_FROM)
  file(REMOVE_RECURSE "${ROOT}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${INSTALL_FROM}" --prefix "${ROOT}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${INSTALL_FROM} failed: ${status}")
  endif()
endif()

if(WINDOWS)
  set(programs "${ROOT}")
  set(docs "${ROOT}")
  set(suffix .exe)
  set(documents README.txt CHANGELOG.txt LICENSE.txt)
else()
  set(programs "${ROOT}/bin")
  set(docs "${ROOT}/share/doc/keypress-converters")
  set(suffix "")
  set(documents README.md CHANGELOG.md LICENSE)
endif()
foreach(document ${documents} examples/cellkeys_a/phone.ini examples/cellkeys_a/job.txt)
  if(NOT EXISTS "${docs}/${document}")
    message(FATAL_ERROR "not installed: ${docs}/${document}")
  endif()
endforeach()

# The example job names its phone definition file as @DIR@/phone.ini; the converter gets
# the path the way the host editor gives it on each system.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${docs}/examples/cellkeys_a/phone.ini" DESTINATION "${WORK}")
if(WINDOWS)
  string(REPLACE "/" "\\" folder "Z:${WORK}")
  set(job "${folder}\\job.txt")
else()
  set(folder "${WORK}")
  set(job "${WORK}/job.txt")
endif()
set(DIR "${folder}")
configure_file("${docs}/examples/cellkeys_a/job.txt" "${WORK}/job.txt" @ONLY NEWLINE_STYLE CRLF)

# Runs PROGRAM with the arguments that follow; sets `status`, `output` and `errors`.
function(run program)
  execute_process(COMMAND ${EMULATOR} "${programs}/${program}${suffix}" ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r\n" "\n" output "${output}")  # a Windows console program writes CR LF
  set(status "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

run(keyfit --version)
if(NOT status EQUAL 0 OR NOT output STREQUAL "keyfit ${VERSION}\n")
  message(FATAL_ERROR "keyfit --version: exit ${status}, printed \"${output}\" ${errors}")
endif()
run(keyfit melody cellkeys_a "${job}")
if(NOT status EQUAL 0 OR NOT output MATCHES "cellkeys_a converts this melody")
  message(FATAL_ERROR "keyfit melody: exit ${status}\n${output}${errors}")
endif()

run(cellkeys_a "${job}")
file(READ "${WORK}/job.txt" answer LIMIT 11 HEX)
if(NOT status EQUAL 0 OR NOT answer STREQUAL "22547275650d0a220d0a22")  # "True CR LF " CR LF "
  message(FATAL_ERROR "cellkeys_a: exit ${status}, no success record in ${WORK}/job.txt")
endif()
if(ANSWER)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${ANSWER}" "${WORK}/job.txt"
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "cellkeys_a: ${WORK}/job.txt differs from ${ANSWER}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "installed programs in ${programs} work")
