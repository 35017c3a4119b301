# Sourced by the fuzz/*/build.sh scripts: the compiler, its flags and the
# Windows stand-in every target links. ROOT and OUT are set by the caller.
FUZZ_CXX=${FUZZ_CXX:-clang++}
FUZZ_FLAGS=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I"$ROOT/fuzz/shim" -I"$ROOT" -Wno-unused-parameter)
FUZZ_SHIM=("$ROOT/fuzz/shim/windows_shim.cpp")
# Links one fuzz program: fuzz_build NAME SOURCES... [-lLIB...]
fuzz_build() {
  local name=$1
  shift
  "$FUZZ_CXX" "${FUZZ_FLAGS[@]}" -o "$OUT/$name" "$@" "${FUZZ_SHIM[@]}"
}
