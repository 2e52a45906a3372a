# Shared by scripts/demo and scripts/test: the Debian packages the builds and tests need, and the
# installer that fetches only what is missing.

FERROX_BUILD_PACKAGES=(
  cmake g++ make pkg-config git
  libsndfile1-dev libsoxr-dev libstb-dev libx11-dev libxext-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  lv2-dev sordi liblilv-dev
  librtaudio-dev libasound2-dev libjack-jackd2-dev
)
FERROX_TEST_PACKAGES=(
  xvfb xauth x11-apps x11-utils imagemagick sox clang-format locales
  clang libclang-rt-14-dev clang-19 libclang-rt-19-dev ardour
  lilv-utils jalv jackd2 xdotool openbox
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  wine wine64 wine32:i386
  python3 python3-cairo python3-mpmath python3-numpy python3-matplotlib fonts-liberation2
)

# What the skin generator (scripts/make_skin, tools/skin) needs.
FERROX_SKIN_PACKAGES=(python3 python3-cairo python3-numpy fonts-liberation2)

ferrox_missing_packages() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

# ferrox_install_packages PKG...: installs what is missing, as root or through sudo.
ferrox_install_packages() {
  local missing sudo=""
  missing=$(ferrox_missing_packages "$@")
  [ -z "$missing" ] && return 0
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if printf '%s\n' $missing | grep -q ':i386$'; then
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  fi
  echo "Installing: $missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=900 $missing
}

# ferrox_jobs: how many compilers and tests run at once; FERROX_JOBS (a whole number >= 1) bounds it,
# else one per core.
ferrox_jobs() {
  case ${FERROX_JOBS:-} in
    '' ) nproc 2>/dev/null || echo 2 ;;
    *[!0-9]* | 0 ) echo "FERROX_JOBS must be a whole number of at least 1, not '$FERROX_JOBS'" >&2; return 1 ;;
    * ) echo "$FERROX_JOBS" ;;
  esac
}
