# Regenerates tiles.png and compares it with the committed one, byte for byte.
execute_process(COMMAND ${PYTHON} ${SOURCE}/tools/make_tiles.py ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tools/make_tiles.py failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SOURCE}/data/tiles.png
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "data/tiles.png differs from what tools/make_tiles.py draws")
endif()
