# Fails unless LIBRARY defines exactly CreatePluginModel and
# ReleasePluginModel as dynamic symbols.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${symbols}")
set(found "")
foreach(line IN LISTS names)
  string(STRIP "${line}" name)
  list(APPEND found ${name})
endforeach()
list(SORT found)
if(NOT found STREQUAL "CreatePluginModel;ReleasePluginModel")
  message(FATAL_ERROR "unexpected exports: ${found}")
endif()
