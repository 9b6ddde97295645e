# Writes the build's stamp into the service worker beside the page (cmake -DDIR=folder -P this):
# a hash of the bundle's files, so each new build gets a cache of its own and the old one goes.
set(_hash "")
foreach(file driftholm.html driftholm.js driftholm.wasm driftholm.data manifest.webmanifest)
    file(SHA256 "${DIR}/${file}" _one)
    string(APPEND _hash "${_one}")
endforeach()
string(SHA256 _hash "${_hash}")
string(SUBSTRING "${_hash}" 0 16 _stamp)
file(READ "${DIR}/sw.js" _sw)
string(REGEX REPLACE "const BUILD = '[^']*';" "const BUILD = '${_stamp}';" _sw "${_sw}")
file(WRITE "${DIR}/sw.js" "${_sw}")
