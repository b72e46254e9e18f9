# Sourced by tests/windows/run.sh and tests/arm64/run.sh.
#
# install_missing PACKAGE...: installs the named packages, as root; as
# another user it names them and ends the run. Does nothing when none is named.
install_missing() {
  [ "$#" -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages (install them, or run this as root): $*" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "$@"
}

# The CMake options that put ccache before the compiler, where it is installed.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
