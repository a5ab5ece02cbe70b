# Runs `kwroots --check` on a fixed input and compares its output byte for byte.
execute_process(COMMAND ${KWROOTS} --check --custom ${DATA}/check_custom.txt
                INPUT_FILE ${DATA}/check_input.txt
                OUTPUT_VARIABLE output
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kwroots --check ended with ${status}")
endif()
file(READ ${DATA}/check_expected.txt expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "kwroots --check printed:\n${output}\nexpected:\n${expected}")
endif()
