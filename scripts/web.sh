#!/usr/bin/env bash
# Builds Shiftbot for the browser (WebAssembly, WebGL2) with Debian's emscripten.
#
#   scripts/web.sh           install what is missing, build, then serve on 127.0.0.1
#   scripts/web.sh --build   the same without serving
#   scripts/web.sh --libs    only the third-party libraries (into the cache)
#   scripts/web.sh --e2e [NAME...]
#                            build, then run tests/e2e scripts (all, or the named ones)
#                            against the wasm under node; those that render need WebGL and
#                            are left out (node has none)
#   scripts/web.sh --e2e-only NAME...   the same on the wasm already built
# SHIFTBOT_JOBS sets the build's parallel jobs (default: every core).
#
# Everything is built offline: emscripten's prebuilt system libraries come with the Debian
# package, and SDL2, Bullet and pugixml are built from Debian's source packages of the very
# versions the desktop build links. Emscripten's own ports (-sUSE_SDL=2 and friends) and the
# sdl2-config it ships would download at build time, so they are never used.
#
# The third-party libraries take minutes (SDL's configure alone about four), so they are
# built once into a cache outside the clone, one folder per combination of versions and
# flags; every later build on the machine reuses it:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/shiftbot-web/libs-<key>/
set -euo pipefail

mode=serve
case "${1:-}" in
  "") ;;
  --build) mode=build ;;
  --libs) mode=libs ;;
  --e2e) mode=e2e; shift ;;
  --e2e-only) mode=e2e-only; shift ;;
  *) echo "usage: $0 [--build|--libs|--e2e [NAME...]|--e2e-only NAME...]" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/shiftbot-web
port=${SHIFTBOT_WEB_PORT:-8080}
jobs=${SHIFTBOT_JOBS:-$(nproc)}
# emcc at -O2 and above runs its JavaScript optimiser under node, which needs Debian's
# node modules (acorn and friends).
export NODE_PATH=/usr/share/nodejs
# Flags every third-party library is compiled with; they are part of the cache key.
lib_cflags="-O2"

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

log() { printf '[web] %s\n' "$*" >&2; }

# Runs tests/e2e scripts (all that need no WebGL, or the named ones) on the wasm under node.
run_e2e() {
  local names=("$@") n work failed=()
  if [ ${#names[@]} -eq 0 ]; then
    for f in "$root"/tests/e2e/*.script; do
      grep -q -- '--offscreen' "$f" || names+=("$(basename "$f" .script)")
    done
  fi
  mkdir -p "$root/build/web/e2e"
  for n in "${names[@]}"; do
    work=$root/build/web/e2e/$n
    if cmake -DSHIFTBOT="$root/build/web/shiftbot-node" -DSCRIPT="$root/tests/e2e/$n.script" \
         -DWORK="$work" -P "$root/tests/e2e/run_script.cmake" >"$work.log" 2>&1; then
      log "pass $n"
    else
      log "FAIL $n (see $work.log)"
      tail -n 30 "$work.log" >&2
      failed+=("$n")
    fi
  done
  log "$(( ${#names[@]} - ${#failed[@]} )) of ${#names[@]} passed under node"
  [ ${#failed[@]} -eq 0 ]
}

if [ "$mode" = e2e-only ]; then
  run_e2e "$@"
  exit
fi

# --- Debian packages --------------------------------------------------------------------
# The desktop packages too: the web build uses the same header-only libraries, and the
# sprites, sounds and city scenes are made by the desktop tools. Chromium (without its
# recommends) is the headless browser of the browser test.
need=()
for p in emscripten dpkg-dev chromium libsdl2-dev libbullet-dev libpugixml-dev libfmt-dev \
         nlohmann-json3-dev libglm-dev libcli11-dev libstb-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  if [[ " ${need[*]} " =~ " lib" ]]; then "$root/scripts/install-deps.sh"; fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends emscripten dpkg-dev chromium
fi

# Version of the source package behind an installed binary package: the web libraries are
# the same release as the desktop ones.
src_version() { dpkg-query -W -f='${source:Version}' "$1"; }
sdl_ver=$(src_version libsdl2-dev)
bullet_ver=$(src_version libbullet-dev)
pugixml_ver=$(src_version libpugixml-dev)
ems_ver=$(cat /usr/share/emscripten/emscripten-version.txt | tr -d '"')
headers_ver="fmt=$(src_version libfmt-dev) json=$(src_version nlohmann-json3-dev)"
headers_ver+=" glm=$(src_version libglm-dev) cli11=$(src_version libcli11-dev) stb=$(src_version libstb-dev)"
# Bump the recipe number whenever build_libs below changes what it produces.
recipe=1
key=$(printf '%s\n' "recipe=$recipe" "emscripten=$ems_ver" "sdl2=$sdl_ver" "bullet=$bullet_ver" \
        "pugixml=$pugixml_ver" "$headers_ver" "cflags=$lib_cflags" | sha256sum | cut -c1-16)
prefix=$cache/libs-$key

# --- Source packages --------------------------------------------------------------------
# apt-get source needs deb-src entries; they are made from the existing Debian entries
# (same archive, suites and components), so the sources match the installed binaries.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  log "adding deb-src entries beside the Debian ones"
  local made=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    grep -q 'debian' "$f" || continue
    sed -E 's/^Types:[[:space:]]*deb$/Types: deb-src/' "$f" |
      "${sudo[@]}" tee "/etc/apt/sources.list.d/shiftbot-src-$(basename "$f")" >/dev/null
    made=1
  done
  if [ -e /etc/apt/sources.list ] && grep -qE '^deb .*debian' /etc/apt/sources.list; then
    grep -E '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo[@]}" tee /etc/apt/sources.list.d/shiftbot-src.list >/dev/null
    made=1
  fi
  [ "$made" = 1 ] || { echo "web.sh: no Debian apt entry to derive deb-src from" >&2; exit 1; }
  "${sudo[@]}" apt-get update
}

# Unpacks source package $1 at version $2 into the work folder; prints its directory.
fetch_source() {
  local pkg=$1 ver=$2
  (cd "$work" && apt-get source -q --only-source "$pkg=$ver" >&2)
  find "$work" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n1
}

build_libs() {
  ensure_deb_src
  work=$cache/work-$key
  rm -rf "$work" "$prefix.partial"
  mkdir -p "$work" "$prefix.partial/include" "$prefix.partial/lib"
  local t0=$SECONDS

  local sdl_src bullet_src pugi_src
  sdl_src=$(fetch_source libsdl2 "$sdl_ver")
  bullet_src=$(fetch_source bullet "$bullet_ver")
  pugi_src=$(fetch_source pugixml "$pugixml_ver")

  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix.partial"
                -DCMAKE_C_FLAGS="$lib_cflags" -DCMAKE_CXX_FLAGS="$lib_cflags"
                -DCMAKE_POLICY_DEFAULT_CMP0069=NEW -DBUILD_SHARED_LIBS=OFF)

  log "SDL2 $sdl_ver (its configure takes a few minutes)"
  emcmake cmake -S "$sdl_src" -B "$work/sdl-build" "${common[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON >"$work/sdl.log" 2>&1 ||
    { tail -n 40 "$work/sdl.log" >&2; exit 1; }
  cmake --build "$work/sdl-build" >>"$work/sdl.log" 2>&1 && cmake --install "$work/sdl-build" >>"$work/sdl.log" 2>&1 ||
    { tail -n 40 "$work/sdl.log" >&2; exit 1; }

  log "Bullet $bullet_ver"
  emcmake cmake -S "$bullet_src" -B "$work/bullet-build" "${common[@]}" \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF \
    >"$work/bullet.log" 2>&1 || { tail -n 40 "$work/bullet.log" >&2; exit 1; }
  cmake --build "$work/bullet-build" --target BulletDynamics BulletCollision LinearMath \
    >>"$work/bullet.log" 2>&1 || { tail -n 40 "$work/bullet.log" >&2; exit 1; }
  mkdir -p "$prefix.partial/include/bullet"
  (cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$prefix.partial/include/bullet/" \;)
  find "$work/bullet-build" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' \
    -o -name 'libLinearMath.a' | xargs -I{} cp {} "$prefix.partial/lib/"

  log "pugixml $pugixml_ver"
  emcmake cmake -S "$pugi_src" -B "$work/pugixml-build" "${common[@]}" -DPUGIXML_BUILD_TESTS=OFF \
    >"$work/pugixml.log" 2>&1 || { tail -n 40 "$work/pugixml.log" >&2; exit 1; }
  cmake --build "$work/pugixml-build" >>"$work/pugixml.log" 2>&1 &&
    cmake --install "$work/pugixml-build" >>"$work/pugixml.log" 2>&1 ||
    { tail -n 40 "$work/pugixml.log" >&2; exit 1; }

  # The header-only libraries, copied so that the web build never looks into /usr/include
  # (whose C library headers are the desktop's, not emscripten's).
  for d in fmt nlohmann glm CLI stb; do cp -rL "/usr/include/$d" "$prefix.partial/include/"; done

  printf '%s\n' "emscripten $ems_ver" "libsdl2 $sdl_ver" "bullet $bullet_ver" "pugixml $pugixml_ver" \
    "$headers_ver" "cflags $lib_cflags" >"$prefix.partial/VERSIONS"
  mv "$prefix.partial" "$prefix"
  rm -rf "$work"
  log "third-party libraries built in $((SECONDS - t0)) s into $prefix"
}

if [ -e "$prefix/VERSIONS" ]; then
  log "third-party libraries from the cache: $prefix"
else
  build_libs
fi
[ "$mode" = libs ] && exit 0

# --- The game ---------------------------------------------------------------------------
# Sprites, sounds and city scenes are drawn by the desktop build's tools into its own tree
# (build/default/content); the web build packs that folder beside content/.
log "content (desktop tools)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target shiftbot_generated_content shiftbot_city_scenes

log "the game for the web"
t0=$SECONDS
cmake --preset web -DSHIFTBOT_WEB_PREFIX="$prefix" \
  -DSHIFTBOT_WEB_GENERATED_CONTENT="$root/build/default/content" >/dev/null
cmake --build --preset web -j "$jobs"
log "built in $((SECONDS - t0)) s: $root/build/web"
# What a browser downloads, as served and compressed (gzip, as a web server would).
raw=0; packed=0
for f in "$root"/build/web/shiftbot.{html,js,wasm,data}; do
  raw=$((raw + $(stat -c %s "$f"))); packed=$((packed + $(gzip -9c "$f" | wc -c)))
done
log "download: $((raw / 1024)) KiB, $((packed / 1024)) KiB compressed"

[ "$mode" = build ] && exit 0
if [ "$mode" = e2e ]; then
  run_e2e "$@"
  exit
fi

log "serving on http://127.0.0.1:$port/shiftbot.html"
cd "$root/build/web"
exec python3 -m http.server "$port" --bind 127.0.0.1
