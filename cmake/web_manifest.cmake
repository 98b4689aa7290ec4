# Writes SITE/files.json: the size and SHA-256 of each file the page
# downloads itself, so that it can tell a file cut short or damaged on the
# way from a whole one.
#   cmake -DSITE=dir -P web_manifest.cmake
set(json "{")
set(sep "")
foreach(name shardfall.data shardfall.wasm shardfall.js)
  file(SIZE "${SITE}/${name}" size)
  file(SHA256 "${SITE}/${name}" sum)
  string(APPEND json "${sep}\n  \"${name}\": {\"size\": ${size}, \"sha256\": \"${sum}\"}")
  set(sep ",")
endforeach()
string(APPEND json "\n}\n")
file(WRITE "${SITE}/files.json.tmp" "${json}")
file(RENAME "${SITE}/files.json.tmp" "${SITE}/files.json")
