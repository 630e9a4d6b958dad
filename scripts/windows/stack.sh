# The Windows libraries of demo-win32.exe, cross-built with MinGW-w64 from
# Debian's source packages. Sourced by scripts/windows.sh, which sets top,
# here, host, jobs, logs and win (the cache's tree) and sources
# scripts/windows/cache.sh (steps, waves), and runs build_stack when the cache
# holds no build for the key ($win/.key) of this file, the cache's machinery,
# the patches, the ATK stand-in and the compilers.
#
# The libraries are configured for the fixed prefix /mingw64 and installed
# under $win/root (as DESTDIR): what they hold of their prefix (GTK's and
# gettext's folders, glib's locale folder) names no one's cache, and
# -ffile-prefix-map does the same for the source paths the compiler writes.
# Every step unpacks its source afresh and takes its time stamps
# (SOURCE_DATE_EPOCH) from it, so the same sources give the same DLLs
# wherever the cache is. Downloads and build trees are in $win.build,
# removed when all is built.

# The Debian source packages of the stack, name=version (bookworm).
sources=(
  libffi=3.4.4-1
  libpng1.6=1.6.39-2+deb12u5
  pcre2=10.42-1
  libsdl1.2=1.2.15+dfsg2-8
  libmikmod=3.3.11.1-7
  sdl-mixer1.2=1.2.12-17
  gettext=0.21-12
  glib2.0=2.74.6-2+deb12u9
  pixman=0.42.2-1
  fribidi=1.0.8-2.1
  harfbuzz=6.0.0+dfsg-3
  cairo=1.16.0-7
  pango1.0=1.50.12+ds-1
  gdk-pixbuf=2.42.10+dfsg-1+deb12u4
  gtk+2.0=2.24.33-2+deb12u1
)

# --- Debian's source packages -----------------------------------------------

# deb-src twins of the machine's Debian archive entries: the same mirrors,
# suites and components, for the release the machine runs, signed by the
# Debian archive keyring. Nothing beside what the machine already trusts.
debsrc_list=/etc/apt/sources.list.d/lindoria-deb-src.sources
debsrc_entries() {
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$debsrc_list" ] && cat "$f" && echo
    done
    # One-line entries become stanzas of their own.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -n 's/^[ \t]*deb[ \t]\+\(\[[^]]*\][ \t]\+\)\?\([^ \t]\+\)[ \t]\+\([^ \t]\+\)[ \t]\+\(.*\)$/Types: deb\nURIs: \2\nSuites: \3\nComponents: \4\nSigned-By: '"${keyring//\//\\/}"'\n/p' "$f"
    done
  } | awk -v key="$keyring" -v codename="$codename" '
    function flush(   n, i, s, keep) {
      n = split(suites, s, " "); keep = ""
      for (i = 1; i <= n; i++) if (s[i] == codename || index(s[i], codename "-") == 1) keep = keep (keep == "" ? "" : " ") s[i]
      if (types ~ /(^| )deb( |$)/ && uris != "" && keep != "" && comps ~ /(^| )main( |$)/ && (signed == key || signed == ""))
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n", uris, keep, key
      types = uris = suites = comps = signed = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    { k = $1; sub(/:$/, "", k); v = $0; sub(/^[^:]*:[ \t]*/, "", v)
      if (k == "Types") types = v; else if (k == "URIs") uris = v
      else if (k == "Suites") suites = v; else if (k == "Components") comps = v
      else if (k == "Signed-By") signed = v }
    END { flush() }'
}

ensure_debsrc() {
  local want
  want=$(debsrc_entries)
  if [ -z "$want" ]; then
    echo "windows.sh: no Debian archive entry in /etc/apt/sources.list(.d) to take the sources from" >&2
    exit 1
  fi
  if [ "$want" != "$(cat "$debsrc_list" 2>/dev/null)" ]; then
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Adding deb-src entries ($debsrc_list)"
    printf '%s\n' "$want" | "${sudo[@]}" tee "$debsrc_list" >/dev/null
    "${sudo[@]}" apt-get update -qq
  fi
}

prefix=/mingw64
sysroot=$win/root
work=$win.build

# fetch NAME=VERSION: the source package's files (apt checks them against
# the .dsc), in the current directory; unpack does the rest. pixman's Debian
# diff is not always served: its upstream tarball is enough, and a file
# NAME.upstream says so.
fetch() {
  local pkg=${1%%=*} ver=${1#*=}
  if apt-get source -q --download-only "$1"; then
    return 0
  fi
  if [ "$pkg" != pixman ] || ! compgen -G "${pkg}_${ver%-*}.orig.tar.*" >/dev/null; then
    return 1
  fi
  echo "no Debian diff served for $1: building its upstream source"
  touch "$pkg.upstream"
}

# unpack NAME=VERSION: a fresh tree of the source, with Debian's patches, in
# its folder, whatever an earlier run left there; then in that folder, with
# SOURCE_DATE_EPOCH from the source (its Debian changelog, else its newest
# file).
unpack() {
  local pkg=${1%%=*} ver=${1#*=} dir
  dir=$(src_dir "$1")
  rm -rf "$dir"
  if [ -f "$work/$pkg.upstream" ]; then
    mkdir "$dir"
    tar xf "$work/${pkg}_${ver%-*}".orig.tar.* -C "$dir" --strip-components=1
  else
    dpkg-source -x "$work/${pkg}_${ver}.dsc" "$dir"
  fi
  cd "$dir"
  if [ -f debian/changelog ]; then
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -STimestamp)
  else
    SOURCE_DATE_EPOCH=$(find . -type f -printf '%Ts\n' | sort -n | tail -n1)
  fi
  export SOURCE_DATE_EPOCH
}

# Debian's patches leave configure.ac and Makefile.am newer than the files
# made from them, so make would run autoconf and automake again: put the
# generated files' times back in the order they were made.
order_autotools_times() {
  local t=200001010000
  # Every input first (cairo's configure.ac includes build/configure.ac.*).
  find . -type f -exec touch -t "${t}.00" {} +
  find . -name aclocal.m4 -exec touch -t "${t}.10" {} +
  find . \( -name configure -o -name 'config.h.in' \) -exec touch -t "${t}.20" {} +
  find . -name 'Makefile.in' -exec touch -t "${t}.30" {} +
}

fetch_all() {
  cd "$work"
  local s
  for s in "${sources[@]}"; do
    fetch "$s"
  done
}

apply_patch() {
  patch -p1 --no-backup-if-mismatch <"$here/patches/$1"
}

# The libraries' builds find each other under $sysroot, and nothing of the
# build machine. Set by build_stack only, which windows.sh runs in a
# subshell: the native build of the pictures and the music must not see them.
mapped_flags="-ffile-prefix-map=$sysroot/=/ -ffile-prefix-map=$work/=/build/"
stack_environment() {
  export PKG_CONFIG_LIBDIR=$sysroot$prefix/lib/pkgconfig:$sysroot$prefix/share/pkgconfig
  export PKG_CONFIG_PATH=
  export PKG_CONFIG_SYSROOT_DIR=$sysroot
  export CPPFLAGS="-I$sysroot$prefix/include"
  export LDFLAGS="-L$sysroot$prefix/lib"
  export CFLAGS="-O2 $mapped_flags"
  export CXXFLAGS="-O2 $mapped_flags"
}

configure() {
  ./configure --host=$host --prefix="$prefix" --disable-static "$@"
}

# make_install [MAKE ARGUMENTS...]: make install into $sysroot. libtool's
# .la files name the prefix without $sysroot, so a later libtool link would
# look for them in /mingw64: they go (pkg-config finds the libraries).
make_install() {
  make "$@" DESTDIR="$sysroot"
  find "$sysroot$prefix/lib" -maxdepth 1 -name '*.la' -delete
}

# A meson cross file for the compilers and the prefix.
crossfile=$work/cross.ini
write_crossfile() {
  cat >"$crossfile" <<EOF
[binaries]
c = '$host-gcc'
cpp = '$host-g++'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[properties]
sys_root = '$sysroot'
pkg_config_libdir = ['$sysroot$prefix/lib/pkgconfig', '$sysroot$prefix/share/pkgconfig']
needs_exe_wrapper = true

[built-in options]
c_args = ['-I$sysroot$prefix/include', '-ffile-prefix-map=$sysroot/=/', '-ffile-prefix-map=$work/=/build/']
cpp_args = ['-I$sysroot$prefix/include', '-ffile-prefix-map=$sysroot/=/', '-ffile-prefix-map=$work/=/build/']
c_link_args = ['-L$sysroot$prefix/lib']
cpp_link_args = ['-L$sysroot$prefix/lib']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
}

meson_build() {
  meson setup _build --cross-file "$crossfile" --prefix "$prefix" --buildtype release \
    --default-library shared --wrap-mode nodownload "$@"
  ninja -C _build -j"$jobs"
  DESTDIR="$sysroot" ninja -C _build install
}

src_dir() {
  local pkg=${1%%=*} ver=${1#*=}
  ver=${ver%-*}; ver=${ver#*:}
  echo "$work/${pkg}-${ver}"
}

# --- The libraries, in the order they need each other ------------------------
# Each builds in a fresh tree (unpack), one command per line: a step's shell
# stops at the first that fails (see step in cache.sh).

build_libffi() {
  unpack libffi=3.4.4-1
  configure --disable-docs
  make -j"$jobs"
  make_install install
}

build_libpng() {
  unpack libpng1.6=1.6.39-2+deb12u5
  order_autotools_times
  configure
  make -j"$jobs"
  make_install install
}

build_pcre2() {
  unpack pcre2=10.42-1
  order_autotools_times
  configure
  make -j"$jobs"
  make_install install
}

build_sdl() {
  unpack libsdl1.2=1.2.15+dfsg2-8
  configure --disable-nasm
  make -j"$jobs"
  make_install install
}

build_mikmod() {
  unpack libmikmod=3.3.11.1-7
  order_autotools_times
  configure --disable-doc --disable-dl --enable-win --enable-ds
  make -j"$jobs"
  make_install install
}

# SDL_mixer plays the demo's module through libmikmod, linked in; nothing
# else. Its sample players do not link here (sdl-config leaves out SDLmain),
# so only the library is built. sdl-config and libmikmod-config name
# /mingw64: both are told where the tree is.
build_mixer() {
  unpack sdl-mixer1.2=1.2.12-17
  configure --with-sdl-prefix="$sysroot$prefix" --enable-music-mod --disable-music-mod-shared \
    --disable-music-mod-modplug --disable-music-midi --disable-music-ogg --disable-music-flac \
    --disable-music-mp3 --disable-music-cmd \
    LIBMIKMOD_CONFIG="$sysroot$prefix/bin/libmikmod-config --prefix=$sysroot$prefix"
  # windres writes build/version.o into a folder that only the libtool rules
  # make: at a high -j it can run before them.
  mkdir -p build
  make -j"$jobs" build/libSDL_mixer.la
  make_install install-hdrs install-lib
}

# libintl only: gettext's runtime, without iconv (glib brings its own).
build_libintl() {
  unpack gettext=0.21-12
  order_autotools_times
  cd gettext-runtime
  configure --disable-java --disable-csharp --disable-libasprintf --disable-openmp am_cv_func_iconv=no
  make -C intl -j"$jobs"
  make_install -C intl install
}

build_glib() {
  unpack glib2.0=2.74.6-2+deb12u9
  meson_build -Dtests=false -Dman=false -Dgtk_doc=false -Dnls=enabled -Dinstalled_tests=false
}

build_pixman() {
  unpack pixman=0.42.2-1
  meson_build -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled
}

build_fribidi() {
  unpack fribidi=1.0.8-2.1
  meson_build -Ddocs=false
}

build_harfbuzz() {
  unpack harfbuzz=6.0.0+dfsg-3
  meson_build -Dglib=enabled -Dgobject=disabled -Dcairo=disabled -Dchafa=disabled -Dicu=disabled \
    -Dfreetype=disabled -Dgdi=enabled -Dtests=disabled -Dintrospection=disabled -Ddocs=disabled
}

# The win32 surface and fonts, PNG, and PDF (GTK's configure wants
# cairo-pdf.h); only the library (src/).
build_cairo() {
  unpack cairo=1.16.0-7
  apply_patch cairo-no-fortify.patch
  order_autotools_times
  configure --enable-win32 --enable-win32-font --enable-png --enable-pdf --disable-ft --disable-fc \
    --disable-xlib --disable-xcb --disable-ps --disable-svg --disable-script --disable-interpreter \
    --disable-trace --disable-gobject --disable-gtk-doc --disable-valgrind
  make -C src -j"$jobs"
  make_install -C src install
}

build_pango() {
  unpack pango1.0=1.50.12+ds-1
  meson_build -Dfontconfig=disabled -Dfreetype=disabled -Dxft=disabled -Dlibthai=disabled \
    -Dcairo=enabled -Dintrospection=disabled -Dgtk_doc=false -Dinstall-tests=false
}

build_gdkpixbuf() {
  unpack gdk-pixbuf=2.42.10+dfsg-1+deb12u4
  meson_build -Dbuiltin_loaders=png -Dpng=enabled -Djpeg=disabled -Dtiff=disabled \
    -Dgio_sniffing=false -Dintrospection=disabled -Dman=false -Dgtk_doc=false -Dinstalled_tests=false \
    -Dtests=false
}

# ATK: our stand-in (scripts/windows/atk), against Debian's ATK headers.
build_atk() {
  local ver cflags libs lib=$sysroot$prefix
  ver=$(dpkg-query -W -f='${Version}' libatk1.0-dev)
  ver=${ver%-*}
  rm -rf "$work/atk"
  mkdir -p "$work/atk/include"
  cd "$work/atk"
  # Only the ATK headers of /usr/include, and the cross glib's.
  ln -s /usr/include/atk-1.0 include/atk-1.0
  cflags=$(pkg-config --cflags gobject-2.0)
  libs=$(pkg-config --libs gobject-2.0)
  # No time in its header: its source is this project's, not a package's.
  # shellcheck disable=SC2086
  "$host-gcc" -O2 $mapped_flags -Wall -Werror -shared -o libatk-1.0-0.dll "$here/atk/atk.c" \
    -Iinclude/atk-1.0 $cflags $libs -Wl,--out-implib,libatk-1.0.dll.a -Wl,--no-insert-timestamp
  install -D -m644 libatk-1.0.dll.a "$lib/lib/libatk-1.0.dll.a"
  install -D -m755 libatk-1.0-0.dll "$lib/bin/libatk-1.0-0.dll"
  mkdir -p "$lib/include"
  cp -rL /usr/include/atk-1.0 "$lib/include/"
  sed -e "s|@prefix@|$prefix|" -e "s|@version@|$ver|" "$here/atk/atk.pc.in" >"$lib/lib/pkgconfig/atk.pc"
}

# The win32 target; the libraries (gdk, gtk) only, with the native tools for
# what the build makes from pictures.
build_gtk() {
  local pc=$sysroot$prefix/lib/pkgconfig
  unpack gtk+2.0=2.24.33-2+deb12u1
  apply_patch gtk-filesel-no-symlink.patch
  order_autotools_times
  configure --with-gdktarget=win32 --disable-cups --disable-papi --disable-introspection \
    --disable-gtk-doc --disable-glibtest --disable-modules --with-included-immodules \
    GTK_UPDATE_ICON_CACHE=/usr/bin/gtk-update-icon-cache GDK_PIXBUF_CSOURCE=/usr/bin/gdk-pixbuf-csource \
    GLIB_GENMARSHAL=/usr/bin/glib-genmarshal GLIB_MKENUMS=/usr/bin/glib-mkenums \
    GLIB_COMPILE_RESOURCES=/usr/bin/glib-compile-resources
  make -C gdk -j"$jobs"
  make_install -C gdk install
  # gtk/tests needs more of ATK than the stand-in has.
  make -C gtk -j"$jobs" SUBDIRS=theme-bits
  make_install -C gtk install SUBDIRS=theme-bits
  make_install install-pkgconfigDATA
  cp "$pc/gtk+-win32-2.0.pc" "$pc/gtk+-2.0.pc"
  cp "$pc/gdk-win32-2.0.pc" "$pc/gdk-2.0.pc"
}

build_stack() {
  echo "Building the Windows libraries into $win"
  # A build of this key that stopped half-way goes on from the first step
  # that did not finish ($work/.done-NAME); anything else starts from
  # nothing.
  if [ "$(cat "$work/.key" 2>/dev/null || true)" != "$key" ]; then
    rm -rf "$win" "$work"
  fi
  rm -f "$win/.key"
  mkdir -p "$sysroot$prefix/lib/pkgconfig" "$work"
  echo "$key" >"$work/.key"
  stack_environment
  write_crossfile
  ensure_debsrc
  # zlib is Debian's own Windows build: its .pc file joins the others, and
  # its folders appear where pkg-config puts them, under $sysroot.
  cp "/usr/$host/lib/pkgconfig/zlib.pc" "$sysroot$prefix/lib/pkgconfig/"
  mkdir -p "$sysroot/usr"
  ln -sfn "/usr/$host" "$sysroot/usr/$host"
  stack_step sources fetch_all
  # In waves: the libraries of a wave need only those of the waves before
  # it, and build side by side (their configure scripts are serial).
  wave libffi:build_libffi libpng:build_libpng pcre2:build_pcre2 sdl:build_sdl \
    libmikmod:build_mikmod libintl:build_libintl pixman:build_pixman fribidi:build_fribidi
  wave sdl-mixer:build_mixer glib:build_glib
  wave harfbuzz:build_harfbuzz cairo:build_cairo gdk-pixbuf:build_gdkpixbuf atk:build_atk
  wave pango:build_pango
  wave gtk:build_gtk
  # What the licences file names: every source package and its version.
  printf '%s\n' "${sources[@]}" >"$win/sources.txt"
  # The licence texts of the sources, for the zip.
  collect_licences
  rm -rf "$work"
  echo "$key" >"$win/.key"
}

# Each source package's debian/copyright (licences and holders) and its
# upstream licence files.
collect_licences() {
  local s pkg dir
  for s in "${sources[@]}"; do
    pkg=${s%%=*}; dir=$(src_dir "$s")
    mkdir -p "$win/licenses/$pkg"
    if [ -f "$dir/debian/copyright" ]; then cp "$dir/debian/copyright" "$win/licenses/$pkg/copyright"; fi
    find "$dir" -maxdepth 1 -type f \( -iname 'COPYING*' -o -iname 'LICENSE*' -o -iname 'LICENCE*' \) \
      -exec cp {} "$win/licenses/$pkg/" \;
  done
}

