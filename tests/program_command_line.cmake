# Runs a window program where no display exists: --version and --help must answer before Qt looks
# for one, and an answer that cannot be written must not end as a success.
#   cmake -DPROGRAM=path -DVERSION=x.y.z -P program_command_line.cmake
get_filename_component(name "${PROGRAM}" NAME)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})

function(run_program)
    execute_process(COMMAND "${PROGRAM}" ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors TIMEOUT 30)
    set(status "${status}" PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
    set(errors "${errors}" PARENT_SCOPE)
endfunction()

run_program(--version)
if(NOT status STREQUAL "0" OR NOT output STREQUAL "${name} ${VERSION}\n")
    message(FATAL_ERROR "--version: status ${status}, output '${output}', errors '${errors}'")
endif()

run_program(--help)
string(FIND "${output}" "Usage: ${name} [OPTION]\n" usage)
if(NOT status STREQUAL "0" OR NOT usage EQUAL 0)
    message(FATAL_ERROR "--help: status ${status}, output '${output}', errors '${errors}'")
endif()

execute_process(COMMAND "${PROGRAM}" --version OUTPUT_FILE /dev/full RESULT_VARIABLE status
                ERROR_VARIABLE errors TIMEOUT 30)
if(NOT status STREQUAL "1" OR NOT errors MATCHES "cannot write to standard output")
    message(FATAL_ERROR "--version on a full device: status ${status}, errors '${errors}'")
endif()

# Without those options the program does look for a display, so the answers above did come first.
run_program()
if(status STREQUAL "0")
    message(FATAL_ERROR "started without a display: status ${status}, errors '${errors}'")
endif()
