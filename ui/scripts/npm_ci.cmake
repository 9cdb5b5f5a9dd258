# Installs the page's pinned npm packages (ui/package-lock.json, with their
# integrity hashes) when the lock changed since the last install.
#   cmake -DUI=<ui folder> -DMARCA=<stamp file> -P npm_ci.cmake
file(LOCK "${UI}/.npm-ci.lock" GUARD PROCESS TIMEOUT 900)
file(SHA256 "${UI}/package-lock.json" hash)
set(instalado "${UI}/node_modules/.quorlane-lock-sha256")
set(anterior "")
if(EXISTS "${instalado}")
  file(READ "${instalado}" anterior)
endif()
if(NOT anterior STREQUAL hash)
  message(STATUS "npm ci --ignore-scripts in ${UI}")
  execute_process(COMMAND npm ci --ignore-scripts --no-audit --no-fund
                  WORKING_DIRECTORY "${UI}" RESULT_VARIABLE resultado)
  if(NOT resultado EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${resultado})")
  endif()
  file(WRITE "${instalado}" "${hash}")
endif()
file(TOUCH "${MARCA}")
