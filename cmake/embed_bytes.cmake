# Writes the bytes of INPUT to OUTPUT as a C++ initializer list, sixteen a
# line ("0x00,0x01,..."), for a file that includes it between braces: the way
# the game compiles its text face in, on every compiler and for wasm too.
#   cmake -DINPUT=file -DOUTPUT=file.inc -P embed_bytes.cmake
file(READ "${INPUT}" hex HEX)
# Sixteen bytes a line, then each byte as 0xNN.
string(REPEAT "[0-9a-f]" 32 sixteen)
string(REGEX REPLACE "(${sixteen})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
file(WRITE "${OUTPUT}.tmp" "${hex}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
