# Sourced by test.sh and run.sh: installs what is missing, then configures and builds into build/.
# Packages come from Debian; apt-get runs only when something is missing.

POS_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config mold
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins
  libsqlite3-dev libpq-dev postgresql libgtest-dev libgmock-dev libbenchmark-dev
  libsodium-dev libcups2-dev fonts-liberation poppler-utils libzint-dev zbar-tools zlib1g-dev
  cups-daemon cups-client cups-filters
  clang
)

pos_install_packages() {
  local missing=()
  local p
  for p in "${POS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "Missing packages (${missing[*]}) and no way to install them: run as root or install sudo." >&2
      return 1
    fi
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

pos_build() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  local type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ "${CI:-}" = true ]; then
    # CI's build: the same optimisation as the developers' build, without the debug information that no
    # one reads there (it costs a good part of the compile and the link).
    type=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
  fi
  cmake -S . -B build -G Ninja "${type[@]}" >/dev/null
  cmake --build build --parallel "$jobs"
}
