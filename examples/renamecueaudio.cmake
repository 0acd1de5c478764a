# cmake -DIN=<cue> -DOUT=<cue> -DAUDIO=<file name> -P renamecueaudio.cmake
# Copies a one-FILE cue sheet, naming AUDIO on its FILE line in place of the file it named. The
# sheet's bytes (encoding, line ends) are kept otherwise.
file(READ "${IN}" text)
string(REGEX REPLACE "FILE \"[^\"]*\" WAVE" "FILE \"${AUDIO}\" WAVE" text "${text}")
if(NOT text MATCHES "FILE \"${AUDIO}\" WAVE")
  message(FATAL_ERROR "${IN}: no FILE \"...\" WAVE line to rename")
endif()
file(WRITE "${OUT}" "${text}")
