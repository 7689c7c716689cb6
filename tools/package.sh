#!/bin/sh
# Builds the release packages of both systems, lists what they hold and runs them:
#   build-package/packages/        keypress-converters-VERSION-Linux.tar.gz and
#                                  keypress-converters_VERSION_ARCH.deb
#   build-win-package/packages/    keypress-converters-VERSION-win32.zip
# From the unpacked .tar.gz and .deb, a converter runs on its example and keyfit prints its
# version; from the unpacked zip the same runs under Wine and must give the same answer, and
# every .exe must carry the version resource. Installs what it needs when it is missing
# (Debian; as root or through sudo). JOBS sets the parallel build jobs (default 2).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
linux=$repo/build-package
windows=$repo/build-win-package
jobs=${JOBS:-2}

. "$repo/tools/windows-env.sh"
missing=""
command -v g++ >/dev/null || missing="$missing g++"
command -v dpkg-shlibdeps >/dev/null || missing="$missing dpkg-dev"  # the .deb's Depends
command -v file >/dev/null || missing="$missing file"
if [ -n "$missing" ]; then
  echo "installing:$missing"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
install_windows_tools

# Builds the programs in FOLDER (with the cmake options that follow) and packs them.
build_packages() {
  folder=$1
  shift
  cmake -S "$repo" -B "$folder" -DBUILD_TESTING=OFF -DWERROR=ON "$@" >/dev/null
  cmake --build "$folder" -j "$jobs"
  rm -rf "$folder/packages" "$folder/unpacked"
  (cd "$folder" && cpack)
}
build_packages "$linux"
build_packages "$windows" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-i686.cmake"

version=$(sed -n 's/.*kProjectVersion = "\(.*\)";/\1/p' "$linux/generated/project_version.h")
tgz=$(ls "$linux"/packages/*.tar.gz)
deb=$(ls "$linux"/packages/*.deb)
zip=$(ls "$windows"/packages/*.zip)

echo
echo "== $tgz"
tar -tzvf "$tgz" | sort -k 6
echo
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb" | sort -k 6
echo
echo "== $zip"
cmake -E tar tvf "$zip" | sort -k 9

echo
echo "== Running the packages"
smoke() {
  cmake -DVERSION="$version" "$@" -P "$repo/cmake/install_smoke.cmake"
}
mkdir -p "$linux/unpacked/tgz" "$linux/unpacked/deb" "$windows/unpacked/zip"
(cd "$linux/unpacked/tgz" && tar -xzf "$tgz")
dpkg-deb --extract "$deb" "$linux/unpacked/deb"
(cd "$windows/unpacked/zip" && cmake -E tar xf "$zip")
smoke -DROOT="$(ls -d "$linux"/unpacked/tgz/*)" -DWORK="$linux/unpacked/work-tgz"
smoke -DROOT="$linux/unpacked/deb/usr" -DWORK="$linux/unpacked/work-deb" \
  -DANSWER="$linux/unpacked/work-tgz/job.txt"

for program in "$windows"/unpacked/zip/*.exe; do
  file "$program" | sed "s|^$windows/unpacked/zip/||"
  cmake -DPROGRAM="$program" -DVERSION="$version" -P "$repo/cmake/check_version_resource.cmake"
done
start_wine "$windows/wine-prefix"
smoke -DROOT="$windows/unpacked/zip" -DWORK="$windows/unpacked/work-zip" -DWINDOWS=ON \
  -DEMULATOR=wine -DANSWER="$linux/unpacked/work-tgz/job.txt"
echo
echo "Packages of version $version:"
LC_ALL=C ls -l "$tgz" "$deb" "$zip"
