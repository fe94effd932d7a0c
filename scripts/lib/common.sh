# Shared by the scripts: the packages, the build and the Wine prefix. Sourced, not run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
preset=${PRESET:-release}
build_dir=$root/build/$preset
cd "$root"

# A package named with an architecture ("wine32:i386") is found only once dpkg has that architecture, before the
# update of the package lists.
install_packages() {
    local package missing=() architectures=() as_root=()
    while read -r package; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] && continue
        missing+=("$package")
        [[ $package != *:* ]] || architectures+=("${package##*:}")
    done <scripts/lib/packages.txt
    ((${#missing[@]})) || return 0

    ((EUID == 0)) || as_root=(sudo)
    local architecture
    for architecture in "${architectures[@]}"; do
        dpkg --print-foreign-architectures | grep -xF "$architecture" >/dev/null ||
            "${as_root[@]}" dpkg --add-architecture "$architecture"
    done
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

configure() {
    install_packages
    [[ -f $build_dir/build.ninja ]] || cmake --preset "$preset"
}

# build TARGET...
build() {
    configure
    CCACHE_BASEDIR=$root cmake --build --preset "$preset" --target "$@" -- -k 8
}

# Runs Wine, or a command that starts it.
unprivileged() {
    local wrappers=()
    # Wine needs one fixed address, and one start in several thousand finds a randomly placed heap there.
    if setarch --addr-no-randomize true 2>/dev/null; then
        wrappers+=(setarch --addr-no-randomize)
    fi
    # File permissions must hold for the tests as they do for everyone but root.
    if ((EUID == 0)); then
        wrappers+=(setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-dac_override,-dac_read_search)
    fi
    "${wrappers[@]}" "$@"
}

stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w
}

# The 32-bit host of rundll32 entries, which runs the library's late-deletion module. A prefix made before 32-bit Wine
# was installed lacks it, and once it is installed, no program starts there.
wow64_host() {
    echo "$WINEPREFIX/drive_c/windows/syswow64/rundll32.exe"
}

make_wine_prefix() {
    rm -rf "$WINEPREFIX"
    unprivileged wineboot -i
    unprivileged wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    stop_wine
    [[ ! -f $(wow64_host) ]] || touch "$WINEPREFIX/.complete"
}

# Brings up the project's own Wine prefix, without a display, until the calling script ends.
start_wine() {
    local log=$root/build/wine.log
    export WINEPREFIX=$root/build/wine WINEDEBUG=${WINEDEBUG:--all} LC_ALL=C.UTF-8
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=;winedbg.exe="
    unset DISPLAY WAYLAND_DISPLAY

    # One script at a time, since each stops the server when it ends.
    exec 9>"$root/build/wine.lock"
    flock 9
    trap stop_wine EXIT

    if [[ -f $WINEPREFIX/.complete && ! -f $(wow64_host) ]]; then
        echo "The Wine prefix ${WINEPREFIX#"$root"/} has no 32-bit support: making it anew" >&2
        rm -f "$WINEPREFIX/.complete"
    fi
    # The server must inherit neither the lock nor a pipe: it would hold them open.
    {
        [[ -f $WINEPREFIX/.complete ]] || make_wine_prefix
        stop_wine
        unprivileged wineserver -p
        unprivileged wineboot
    } </dev/null >"$log" 2>&1 9>&-
    if [[ ! -f $WINEPREFIX/.complete ]]; then
        echo "Wine made the prefix ${WINEPREFIX#"$root"/} without 32-bit support; see $log" >&2
        exit 1
    fi

    # Wine starts the desktop from the first program that needs it, and the desktop keeps that program's output open
    # for as long as anyone uses it: a test's, when a test was first. So it comes up here, with the log for its output,
    # and a process stays on it until the server's shutdown ends them both.
    local holder=$root/build/hold-desktop.exe source=$root/scripts/lib/hold-desktop.c
    [[ $holder -nt $source ]] ||
        x86_64-w64-mingw32-gcc-posix -std=c17 -O2 -Wall -Wextra -Werror -municode -o "$holder" "$source"
    if ! unprivileged wine "$holder" </dev/null >>"$log" 2>&1 9>&-; then
        echo "Wine's desktop did not come up; see $log" >&2
        exit 1
    fi
}
