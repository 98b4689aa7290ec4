# Writes SITE/files.json: the size and SHA-256 of each file of the build,
# so that the page can tell a download cut short or damaged on the way from
# a whole one, and the service worker keeps exactly these files, checked.
# The program and the packed assets come first; FILES names the page's own
# (separated by commas).
#   cmake -DSITE=dir -DFILES=index.html,page.js,... -P web_manifest.cmake
string(REPLACE "," ";" files "${FILES}")
set(json "{")
set(sep "")
foreach(name shardfall.data shardfall.wasm shardfall.js ${files})
  file(SIZE "${SITE}/${name}" size)
  file(SHA256 "${SITE}/${name}" sum)
  string(APPEND json "${sep}\n  \"${name}\": {\"size\": ${size}, \"sha256\": \"${sum}\"}")
  set(sep ",")
endforeach()
string(APPEND json "\n}\n")
file(WRITE "${SITE}/files.json.tmp" "${json}")
file(RENAME "${SITE}/files.json.tmp" "${SITE}/files.json")
