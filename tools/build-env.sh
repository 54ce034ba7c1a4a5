# Sourced by the build, test and run scripts: where things are built and which build the tests run.
#   build_root   the i686 build: shipping binaries in build_root/bin (LUMAVEX_BUILD, default build/)
#   test_arch    i686 or x86_64 (tools/test-arch.sh)
#   test_build   the build the tests run against under Wine here, where undefined behaviour traps:
#                build_root/checked (i686) or build_root/x86_64, the 64-bit build of the same sources
#   run_build    the build whose programs tools/run.sh starts: build_root itself for i686 (what ships),
#                else build_root/x86_64
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${LUMAVEX_BUILD:-$top/build}
case "$build_root" in /*) ;; *) build_root="$top/$build_root" ;; esac
test_arch=$(bash "$top/tools/test-arch.sh")
if [ "$test_arch" = i686 ]; then
  test_build=$build_root/checked
  run_build=$build_root
else
  test_build=$build_root/x86_64
  run_build=$test_build
fi
