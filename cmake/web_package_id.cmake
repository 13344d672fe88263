# cmake -DJS=riddle-castle.js -DDATA=riddle-castle.data -P web_package_id.cmake
# The data's loader names its package by a random id, which would make every build's page differ;
# it becomes one made from the data's SHA-256, which changes when the data do.
file(READ ${JS} js)
string(REGEX MATCHALL "\"package_uuid\":\"[0-9a-f-]+\"" ids "${js}")
list(LENGTH ids count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${JS}: ${count} package ids where one was expected")
endif()
file(SHA256 ${DATA} hash)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5"
       id ${hash})
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" js "${js}")
file(WRITE ${JS} "${js}")
