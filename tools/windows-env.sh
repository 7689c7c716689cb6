# Shared by the scripts that build for 32-bit Windows and run the programs under Wine
# (tools/windows-test.sh, tools/package.sh); sourced, after `set -eu`:
#   . tools/windows-env.sh
#   install_windows_tools      installs what is missing (Debian; as root or through sudo):
#                              MinGW-w64, Wine, the ja_JP.UTF-8 locale, GoogleTest's source
#   start_wine FOLDER          one Wine server for the runs that follow, with the Japanese
#                              ANSI code page (932); the prefix is FOLDER unless WINEPREFIX is
#                              set. It lasts until the script exits.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_windows_tools() {
  missing=""
  command -v cmake >/dev/null || missing="$missing cmake"
  command -v make >/dev/null || missing="$missing make"
  command -v i686-w64-mingw32-g++-posix >/dev/null || missing="$missing g++-mingw-w64-i686"
  command -v wine >/dev/null || missing="$missing wine"
  dpkg -s wine32:i386 >/dev/null 2>&1 || missing="$missing wine32:i386"
  command -v locale-gen >/dev/null || missing="$missing locales"
  [ -d /usr/src/googletest ] || missing="$missing googletest"
  if [ -n "$missing" ]; then
    echo "installing:$missing"
    as_root dpkg --add-architecture i386
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
  fi
  # Wine takes its ANSI code page from the Unix locale: ja_JP.UTF-8 gives 932.
  if ! locale -a | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "generating the ja_JP.UTF-8 locale"
    as_root sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen ||
      echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen
  fi
}

start_wine() {
  export WINEPREFIX="${WINEPREFIX:-$1}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install Mono or Gecko
  unset DISPLAY                                # the programs open no window
  # Wine takes the ANSI code page from the locale at each start.
  export LC_ALL=ja_JP.UTF-8
  # One Wine server and its system processes for all runs, started here so that no run's
  # output stays open in them; wineboot creates the prefix the first time.
  # A new prefix starts its first programs in C:\windows\system32 before wineboot has made
  # that folder, and Wine says so once for each ("could not open working directory"): make it.
  mkdir -p "$WINEPREFIX/drive_c/windows/system32"
  wineserver --persistent
  trap 'wineserver --kill || true' EXIT
  wineboot --init
}
