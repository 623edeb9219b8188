# cmake -DBUILD=dir -DREACHES=lower:higher:header,... -P check_layering.cmake
# For each reach, the probe that links only the lower library must fail to
# compile, and fail on the higher header; the same probe linked with the
# higher library must compile, so a failure means the folder was out of
# reach, not that the probe is broken. The builds run one after another.
string(REPLACE "," ";" reaches "${REACHES}")
set(breaches "")
foreach(reach IN LISTS reaches)
  string(REPLACE ":" ";" reach "${reach}")
  list(GET reach 0 lower)
  list(GET reach 1 higher)
  list(GET reach 2 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD}
                          --target layering_${lower}_reaches_${higher}
                  RESULT_VARIABLE denied OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(denied EQUAL 0)
    list(APPEND breaches "${lower} includes ${header} of ${higher}")
  elseif(NOT out MATCHES "${header}")
    list(APPEND breaches "${lower}'s probe failed for another cause:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD}
                          --target layering_${lower}_linked_to_${higher}
                  RESULT_VARIABLE allowed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT allowed EQUAL 0)
    list(APPEND breaches
         "${lower} with ${higher} linked does not compile:\n${out}")
  endif()
endforeach()
if(breaches)
  list(JOIN breaches "\n" breaches)
  message(FATAL_ERROR "${breaches}")
endif()
message(STATUS "no lower library reaches up (${REACHES})")
