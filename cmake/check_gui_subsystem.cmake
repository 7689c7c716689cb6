# Fails unless PROGRAM is a 32-bit x86 Windows program of the GUI subsystem (no console
# window):  cmake -DPROGRAM=path/to/program.exe -P check_gui_subsystem.cmake

# The little-endian number of `size` bytes at `offset` of PROGRAM.
function(read_number offset size out)
  file(READ "${PROGRAM}" bytes OFFSET ${offset} LIMIT ${size} HEX)
  set(value 0)
  math(EXPR position "2 * ${size}")
  while(position GREATER 0)
    math(EXPR position "${position} - 2")
    string(SUBSTRING "${bytes}" ${position} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endwhile()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

file(READ "${PROGRAM}" magic LIMIT 2 HEX)
if(NOT magic STREQUAL "4d5a")  # "MZ"
  message(FATAL_ERROR "${PROGRAM}: not a Windows program")
endif()
read_number(60 4 header)  # e_lfanew: where the PE header starts
file(READ "${PROGRAM}" signature OFFSET ${header} LIMIT 4 HEX)
if(NOT signature STREQUAL "50450000")  # "PE\0\0"
  message(FATAL_ERROR "${PROGRAM}: no PE header")
endif()
math(EXPR machine_field "${header} + 4")
read_number(${machine_field} 2 machine)
if(NOT machine EQUAL 0x14C)
  message(FATAL_ERROR "${PROGRAM}: machine ${machine}, expected 332 (x86, 32-bit)")
endif()
# The optional header follows the 4-byte signature and the 20-byte file header; its
# Subsystem field sits at offset 68.
math(EXPR subsystem_field "${header} + 24 + 68")
read_number(${subsystem_field} 2 subsystem)
if(NOT subsystem EQUAL 2)
  message(FATAL_ERROR "${PROGRAM}: subsystem ${subsystem}, expected 2 (Windows GUI)")
endif()
