# Writes DIR/cpu-plugins.sha256: the SHA-256 of each of the CPU plug-ins
# named in PLUGINS (file names, separated by commas) as they lie in DIR, one
# "<digest>  <name>" line each (sha256sum's format, so `sha256sum -c` checks
# a folder by hand). The program loads only a plug-in whose digest matches.
# Run by the build on build/lib and by `cmake --install` on the installed
# lib/ folder (whatever the install did to the files, stripping included).
#   cmake -DDIR=... -DPLUGINS=a.so,b.so -P CpuPluginDigests.cmake
# or include()d with DIR and PLUGINS set.
if(NOT DIR OR NOT PLUGINS)
  message(FATAL_ERROR "CpuPluginDigests.cmake: DIR and PLUGINS are required")
endif()
string(REPLACE "," ";" quorlane_plugins "${PLUGINS}")
list(SORT quorlane_plugins)
set(quorlane_digests "")
foreach(quorlane_plugin IN LISTS quorlane_plugins)
  if(NOT EXISTS "${DIR}/${quorlane_plugin}" OR IS_SYMLINK "${DIR}/${quorlane_plugin}")
    message(FATAL_ERROR "CpuPluginDigests.cmake: ${DIR}/${quorlane_plugin} is missing")
  endif()
  file(SHA256 "${DIR}/${quorlane_plugin}" quorlane_digest)
  string(APPEND quorlane_digests "${quorlane_digest}  ${quorlane_plugin}\n")
endforeach()
# Written beside, then renamed over: a reader meets the old list or the new.
file(WRITE "${DIR}/cpu-plugins.sha256.novo" "${quorlane_digests}")
file(RENAME "${DIR}/cpu-plugins.sha256.novo" "${DIR}/cpu-plugins.sha256")
